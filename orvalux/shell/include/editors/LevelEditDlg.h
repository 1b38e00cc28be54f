#pragma once
// The level-table editor: a grid of the table's parameters (two columns each,
// MIN and MAX) and their bins (one row each), a legend that explains the
// level code, and the buttons that add, modify, delete, open and save. It
// edits its own copy of the table; the run takes the table from the file
// that g_strLevel names once the editor closes.
//
// A double click on a bound starts typing into it: the type-in field shows
// over the cell and every change goes straight into the table. Enter ends the
// typing and never closes the editor; Exit (and the close box) keeps a
// scratch copy in "def1.TEMP" and remembers the path in the profile.
#include <QDialog>

#include "editors/EditorSupport.h"
#include <string>

#include "LevelTable.h"

class QLabel;
class QTableWidget;
namespace editors {
class GridTypeIn;
}

// The editing operations behind the editor's buttons; each runs the small
// dialogs on `parent`. An index of -1 asks the operator which parameter.
namespace level_edits {
int PickLimit(QWidget* parent, const CLevelTable& table);  // -1 when cancelled
int AddLimit(QWidget* parent, CLevelTable& table);         // 1 when a parameter was appended
int EditLimit(QWidget* parent, CLevelTable& table, int index);
int RemoveLimit(QWidget* parent, CLevelTable& table, int index);
}  // namespace level_edits

class CLevelEditDlg : public editors::EditorDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 21;
    static constexpr int kColumns = 37;

    explicit CLevelEditDlg(QWidget* parent = nullptr);

    CLevelTable& Table() { return m_table; }
    const std::string& Path() const { return m_strPath; }
    QTableWidget* Grid() const { return m_pGrid; }
    QString Legend() const;
    // A double click on grid cell (row, column).
    void OnGridDblClick(int row, int column);
    bool Editing() const { return m_bEditing; }

    void FillGrid();
    void SetLegend();

    void reject() override;  // Exit and the close box

private:
    void OnTyped(const QString& text);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnOpen();
    void OnSave();
    void SetCell(int row, int column, const QString& text);
    float& Bound();

    std::string m_strPath;
    CLevelTable m_table;
    QTableWidget* m_pGrid;
    editors::GridTypeIn* m_pEdit;
    QLabel* m_pLegend;
    bool m_bEditing = false;
    int m_iLimit = 0, m_iBin = 0;
    bool m_bUpper = false;
    int m_iRow = 0, m_iColumn = 0;
};
