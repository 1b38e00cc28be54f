#pragma once
// One page of a property sheet. The page keeps its edited values to itself
// until the sheet is closed with OK: the sheet first has every page check its
// values, and only when all pass does it tell each page to apply them. Cancel
// applies nothing.
#include <QString>
#include <QWidget>

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);
    QString Caption() const { return m_strCaption; }

    // The page has become the sheet's current page.
    virtual void OnSetActive() {}
    // The page is left, or the sheet is about to close with OK: take and check
    // the values. False keeps the page (and the sheet) open; the page has told
    // the operator why.
    virtual bool OnKillActive() { return true; }
    // Every page passed its check: apply the values.
    virtual void OnOK() {}
    // The sheet closes without OK.
    virtual void OnCancel() {}

private:
    QString m_strCaption;
};
