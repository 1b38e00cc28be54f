#pragma once
// Pieces the grading editors share: rows of buttons built from a table, the
// program's file dialogs, the Enter key that never closes an editor, and the
// in-place type-in field of their grids.
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <initializer_list>
#include <string>

class QHBoxLayout;
class QPushButton;
class QTableWidget;

namespace editors {

struct ButtonDef {
    const char* id;  // the control id (object name); "1" accepts, "2" rejects
    const char* zh;
    const char* en;
};
// A row of buttons; "1" and "2" call the dialog's accept() and reject(), the
// others are connected by the caller (find them by id). None is a default
// button, so Enter clicks none of them.
QWidget* MakeButtonRow(QDialog* dialog, std::initializer_list<ButtonDef> buttons);
QPushButton* MakeButton(QWidget* parent, const ButtonDef& def);

// An open or save dialog through the program's chooser; "" when cancelled.
std::string ChooseFile(QWidget* parent, bool save, const std::string& initial, const char* filter,
                       const char* extension);

// True for the Enter and Return keys.
bool IsEnterKey(int key);

// An editor window: Enter (typed anywhere in it) neither closes it nor
// discards what was typed; reject() is its Exit.
class EditorDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void accept() override {}

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The type-in field of a grid: shown over the cell being typed into, with
// its whole text selected. Setting its text from code does not count as
// typing (Typed() is emitted for the operator's changes only).
class GridTypeIn : public QLineEdit {
    Q_OBJECT
public:
    GridTypeIn(QTableWidget* grid, const char* id);
    // Shows `text` over the cell and takes the focus.
    void Begin(int row, int column, const QString& text);
    void End();

signals:
    void Typed(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTableWidget* m_pGrid;
};

}  // namespace editors
