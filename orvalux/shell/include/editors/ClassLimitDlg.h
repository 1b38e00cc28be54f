#pragma once
// One class of a class set: its name, its colour (a swatch that opens the
// colour chooser) and a range for each channel of the set. Modify stores the
// two values of the selected channel, the smaller as the lower bound.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

// Asks for a colour starting from `colour` (red in the low byte); false when
// cancelled. Tests replace it.
using ClassColourChooser = std::function<bool(QWidget* parent, uint32_t* colour)>;
ClassColourChooser& ClassColourChoice();

// The swatch: the class colour with its "RGB=(r,g,b)" in the inverted colour.
class CClassSwatch : public QWidget {
    Q_OBJECT
public:
    explicit CClassSwatch(QWidget* parent = nullptr);
    void SetColour(uint32_t colour);
    QString Text() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    uint32_t m_colour = 0;
};

class CClassLimitDlg : public QDialog {
    Q_OBJECT
public:
    CClassLimitDlg(const std::vector<int>& channels, QWidget* parent = nullptr);

    std::vector<int> m_channels;
    std::vector<float> m_fLower, m_fUpper;  // one per channel
    std::string m_strName = "New Class";
    uint32_t m_crColor = 0;
    bool m_bModified = false;

    // Shows the members (the caller sets them first).
    void InitDialog();
    QListWidget* List() const { return m_pList; }

    void accept() override;
    void reject() override;

private:
    void Refill();
    void OnSelect();
    void OnModify();
    void OnSwatch();

    QListWidget* m_pList;
    QLineEdit *m_pName, *m_pLower, *m_pUpper;
    QPushButton* m_pModify;
    CClassSwatch* m_pSwatch;
    bool m_bShowing = false;
};
