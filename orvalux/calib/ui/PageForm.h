#pragma once
// What the service pages and calibration dialogs share to build and drive
// their controls: a table of controls (id, kind, texts, place) turned into
// widgets whose object names are the control ids, lookup by id, the texts of
// the interface language, the wait cursor, the file dialogs (which tests
// replace) and the spin buttons that move a cursor by one.
#include <QString>
#include <QWidget>

#include <functional>
#include <span>
#include <string>

class QGridLayout;
class QLineEdit;
class QSpinBox;

namespace calib {

enum class Ctl {
    Group,     // a group box placed in the page's grid; the entries after it go into its own grid
    Label,     // static text
    Edit,      // a number or text field
    ReadOnly,  // a field the page fills
    Button,
    Check,
    Radio,     // radios in one group box are one choice
    Combo,
    Spin,      // up and down arrows (see ConnectSpin)
    Static,    // a text the page writes, with an id
    Chart,     // a CChartStatic
    Color,     // a CColorLabel
    List,      // a QTableWidget of whole rows
};

struct CtlSpec {
    Ctl kind;
    const char* id;  // object name; "" for static texts
    const char* zh;
    const char* en;
    int row, col;
    int rowSpan = 1, colSpan = 1;
};

// Builds the table into `page`, whose layout is `grid`. Texts follow the
// interface language at this moment.
void BuildControls(QWidget* page, QGridLayout* grid, std::span<const CtlSpec> specs);

// The control of that id (null when there is none).
template <class T>
T* Find(const QWidget* page, const char* id) {
    return page->findChild<T*>(QString::fromLatin1(id));
}

// The (Chinese, English) text in the interface language.
QString Text(const char* zh, const char* en);
QString Text(const std::string& zh, const std::string& en);

// Sets a field's text; a control that does not exist is passed over.
void SetField(const QWidget* page, const char* id, const QString& text);
void SetField(const QWidget* page, const char* id, const std::string& text);
void Enable(const QWidget* page, const char* id, bool on);
bool Checked(const QWidget* page, const char* id);
void SetChecked(const QWidget* page, const char* id, bool on);

// The spin arrows report a step the way the pages expect it: -1 for the up
// arrow, +1 for the down arrow.
void ConnectSpin(QSpinBox* spin, std::function<void(int delta)> onDelta);

// The wait cursor while the object lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A file dialog: save or open, the initial path, the filter ("Excel
// Files(*.xls)") and the default extension (".xls"). The chooser answers the
// chosen path, or empty for Cancel.
struct FileAsk {
    bool save = false;
    QString initial;
    QString filter;
    QString defaultExt;
};
using FileChooser = std::function<QString(QWidget* parent, const FileAsk& ask)>;
// Installs a chooser for every page (an empty one restores the dialogs); returns the previous one.
FileChooser SetFileChooser(FileChooser chooser);
QString ChooseFile(QWidget* parent, const FileAsk& ask);

}  // namespace calib
