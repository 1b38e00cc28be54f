#pragma once
// The class-file editor: the classes of a class set in a list with check
// boxes, and the buttons that make a new file (choosing its channels), add,
// delete and modify classes, open, save and export. It edits its own copy of
// the set; the run takes the set from the file that g_strLEDClassType names
// once the editor closes. Enter never closes it.
#include <QDialog>

#include "editors/EditorSupport.h"
#include <string>

#include "NewLEDClass.h"

class QTableWidget;

// The editing operations behind the editor's buttons, each running its dialog on `parent`.
namespace class_edits {
int AddClass(QWidget* parent, CNewLEDClass& set);
int EditClass(QWidget* parent, CNewLEDClass& set, int index);
int NewFile(QWidget* parent, CNewLEDClass& set);
// The list presentation: " SN.", the name, then a column per channel.
void FillList(const CNewLEDClass& set, QTableWidget* list);
}  // namespace class_edits

class CClassFileDlg : public editors::EditorDialog {
    Q_OBJECT
public:
    explicit CClassFileDlg(QWidget* parent = nullptr);

    CNewLEDClass& Set() { return m_set; }
    const std::string& Path() const { return m_strPath; }
    QTableWidget* List() const { return m_pList; }
    bool Modified() const { return m_bModified; }
    void Refill();

    void reject() override;  // Exit and the close box

private:
    void OnNew();
    void OnOpen();
    void OnSave();
    void OnAdd();
    void OnDelete();
    void OnModify();
    void OnExport();
    void OnDblClick(int row);
    bool Ticked(int row) const;

    CNewLEDClass m_set;
    std::string m_strPath;
    QTableWidget* m_pList;
    int m_iLastItem = -1;
    bool m_bModified = false;
};
