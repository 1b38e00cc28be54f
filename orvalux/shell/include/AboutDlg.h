#pragma once
// The About box: five lines (title, version, two notices, the instrument
// number and driver), in the language it is given, shown modally.
#include <QDialog>
#include <QString>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLines = 5;
    explicit CAboutDlg(QWidget* parent = nullptr);

    void SetLanguage(int english);
    void SetLine(int index, const QString& text);  // 0 .. 4; others are ignored
    QString Line(int index) const;

private:
    QLabel* m_pLines[kLines];
};
