#pragma once
// The document's commands: save and save as, the test commands, the exports,
// the Options sheet and the colour-tolerance standard. They ask for file
// names through one chooser, which tests replace.
#include <QString>
#include <functional>
#include <string>

class CMainFrame;
class QWidget;

struct FileAsk {
    bool save = true;         // a save dialog (asks before overwriting), else an open dialog
    std::string initial;      // the name offered
    QString filter;           // "Excel Files(*.xls)"
    std::string extension;    // added to a name typed without one (".xls")
};
// The chosen path, or "" when cancelled.
using FileChooser = std::function<std::string(const FileAsk& ask, QWidget* parent)>;
FileChooser& DocumentFileChooser();

// Save and save as: false when cancelled or failed (the failure said, the
// previous file kept).
bool SaveDocument(CMainFrame& frame);
bool SaveDocumentAs(CMainFrame& frame);
// The Options sheet; true when closed with OK.
bool RunOptionsSheet(CMainFrame& frame);
