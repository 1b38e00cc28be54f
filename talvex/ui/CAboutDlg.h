#pragma once
// The About box: program name, version and build date, a line about the
// program and a notice, in the interface language.
#include <QDialog>
#include <QStringList>

namespace talvex {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The five lines as shown (line 4 is empty).
    static QStringList Lines(int english);
};

}  // namespace talvex
