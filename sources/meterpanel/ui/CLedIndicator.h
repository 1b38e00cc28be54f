#pragma once
// A small drawn indicator lamp: a round light, lit or dark.
#include <QColor>
#include <QWidget>

class CLedIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CLedIndicator(QWidget* parent = nullptr);
    void SetLit(bool lit);
    bool IsLit() const { return m_bLit; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_bLit = false;
    QColor m_crOn{0, 200, 0}, m_crOff{0, 70, 0};
};
