/*
 * Carries out the document's commands: saving, exporting results and spectra, starting and
 * stopping tests, and editing the options and the SDCM standard. kDocCommands ties command ids to
 * handlers and, where needed, to a rule for the enabled and checked state. File names are asked
 * for through Choose, and an empty path ends the command quietly as a cancel. The two settings
 * dialogs change the document's options only after OK, and then post an event so that the rest of
 * the program can follow.
 */
#include "DocCommands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "AppGlobals.h"
#include "CommandTable.h"
#include "DatabaseExport.h"
#include "Exports.h"
#include "MainFrame.h"
#include "Option1.h"
#include "Option2.h"
#include "Option3.h"
#include "OptionsEdit.h"
#include "ReportSettings.h"
#include "SdcmStdDlg.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "VesmarDoc.h"
#include "platform/events.h"
#include "platform/message.h"
#include "ui/MySheet.h"
#include "ui/UiLanguage.h"

using orva::UiText;

// Returns a reference, so a caller can install another chooser in place of Qt's file dialogs.
FileChooser& DocumentFileChooser() {
    static FileChooser chooser = [](const FileAsk& ask, QWidget* parent) {
        const QString initial = QString::fromStdString(ask.initial);
        QString path = ask.save ? QFileDialog::getSaveFileName(parent, QString(), initial, ask.filter)
                                : QFileDialog::getOpenFileName(parent, QString(), initial, ask.filter);
        // The extension is added only to a name without one: "run" becomes "run.xls", while
        // "run.txt" stays. A cancelled dialog's empty path must stay empty, because callers read
        // it as cancel.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QString::fromStdString(ask.extension);
        return path.toStdString();
    };
    return chooser;
}

namespace {

std::string Choose(CMainFrame& f, bool save, std::string initial, const char* filter, const char* extension) {
    // An empty chooser counts as a cancelled dialog.
    if (!DocumentFileChooser()) return {};
    return DocumentFileChooser()({save, std::move(initial), QString::fromLatin1(filter), extension}, &f);
}

// The document's path cut at the first '.' of its file name ("" untitled).
std::string PathStem(const CVesmarDoc& doc) {
    const std::string& path = doc.GetPathName();
    const size_t slash = path.find_last_of('/');
    // The search starts after the last slash, so a dot in a folder name does not cut the path:
    // "/a.b/run.v2.orva" gives "/a.b/run".
    const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// Last step of both Save and Save As. The title is refreshed only after a successful save, and
// false tells the caller that the document was not saved.
bool SaveTo(CMainFrame& f, const std::string& path) {
    if (f.Document().OnSaveDocument(path)) {
        f.UpdateTitle();
        return true;
    }
    platform::ShowMessage2(g_bEnglish, "保存文档失败。\n" + path, "Failed to save document.\n" + path,
                           platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
}

void ExportList(CMainFrame& f) {
    const std::string path = Choose(f, true, PathStem(f.Document()), "Excel Files(*.xls)", ".xls");
    if (path.empty()) return;
    if (!ExportXls(f.Document().m_List, path))
        platform::ShowMessage2(g_bEnglish, "导出文件失败!", "Export fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
}

void ExportDatabaseCommand(CMainFrame& f) {
    // This one asks with the open dialog (save is false), so the user picks an existing database,
    // unlike the other exports.
    const std::string path =
        Choose(f, false, PathStem(f.Document()), "Database Files(*.db)", kDatabaseExtension);
    if (!path.empty()) ExportDatabase(f.Document().m_List, path);
}

void ExportFailed() {
    platform::ShowMessage2(g_bEnglish, "导出数据文件失败!", "Export fail!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Info);
}

void ExportAllSpectra(CMainFrame& f) {
    CVesmarDoc& doc = f.Document();
    const std::string path = Choose(f, true, PathStem(doc), "Excel Files(*.CSV)", ".CSV");
    if (path.empty()) return;
    if (!ExportSpectraCsv(doc.m_List, path, doc.m_List.m_Option.m_fExportStep)) ExportFailed();
}

void ExportCurrentSpectrum(CMainFrame& f) {
    CVesmarDoc& doc = f.Document();
    // The record's number is joined to the suggested name: "/data/run.orva" with number "12"
    // suggests "/data/run_12".
    const std::string initial = PathStem(doc) + "_" + doc.m_CurItem.m_Data.m_strNumber;
    const std::string path = Choose(f, true, initial, "Excel Files(*.xls)", ".xls");
    if (path.empty()) return;
    if (!ExportSpectrum(doc.m_CurItem.m_Data, path, doc.m_List.m_Option.m_fExportStep)) ExportFailed();
}

void ColourToleranceStandard(CMainFrame& f) {
    // A reference to the live options: the dialog gets copies of the three values, and leaving
    // before the assignments below keeps the document as it was.
    COptionData& o = f.Document().m_List.m_Option;
    CSdcmStdDlg dlg(&f);
    dlg.m_iStd = o.m_iSdcmStd;
    dlg.m_iStep1 = o.m_iSdcm1;
    dlg.m_iStep2 = o.m_iSdcm2;
    if (dlg.exec() != QDialog::Accepted) return;
    o.m_iSdcmStd = dlg.m_iStd;
    o.m_iSdcm1 = dlg.m_iStep1;
    o.m_iSdcm2 = dlg.m_iStep2;
    // The list's SDCM column follows the new standard.
    f.Document().m_bRebuildList = 1;
    platform::PostEvent({kMsgSelectRecord, 0, 0, {}});
}

bool HasResults(CMainFrame& f) { return f.Document().m_List.GetCount() > 0; }

// These entries give only behaviour; Merge takes texts, menu places and keys from the layout entry
// with the same id. An entry without an update rule shows the default CommandUi state.
const CommandRegistration kDocCommands({
    {.id = 57603, .handler = [](CMainFrame& f) { SaveDocument(f); }},
    {.id = 57604, .handler = [](CMainFrame& f) { SaveDocumentAs(f); }},
    {.id = 32772,
     .checkable = true,
     .handler = [](CMainFrame& f) { f.Document().OnTestSingle(); },
     .update = [](CMainFrame&, CommandUi& ui) { ui.checked = g_bTesting && !g_bContinuous; }},
    {.id = 32773,
     .checkable = true,
     .handler = [](CMainFrame& f) { f.Document().OnTestContinuous(); },
     .update = [](CMainFrame&, CommandUi& ui) { ui.checked = g_bTesting && g_bContinuous; }},
    {.id = 32792,
     .handler = [](CMainFrame& f) { f.Document().OnTestStop(); },
     .update = [](CMainFrame& f, CommandUi& ui) {
         // Stop must also work during a timed wait, when no test may be running but the series is
         // not over.
         ui.enabled = (g_bTesting && g_bContinuous) || f.Document().m_bTimedWait;
     }},
    {.id = 32808,
     .checkable = true,
     .handler = [](CMainFrame& f) { f.Document().OnTestTrigger(); },
     .update = [](CMainFrame&, CommandUi& ui) {
         // A trigger test can start only while no test runs and the engine's m_bTrig is set; once
         // a test runs, the entry is disabled.
         ui.enabled = !g_bTesting && g_SpecEngine.m_bTrig;
         ui.checked = g_bTesting && !g_bContinuous;
     }},
    {.id = 32771, .handler = ExportList, .update = [](CMainFrame& f, CommandUi& ui) { ui.enabled = HasResults(f); }},
    {.id = 32818,
     .handler = ExportDatabaseCommand,
     .update = [](CMainFrame& f, CommandUi& ui) { ui.enabled = HasResults(f); }},
    {.id = 32841,
     .handler = ExportAllSpectra,
     .update = [](CMainFrame& f, CommandUi& ui) { ui.enabled = HasResults(f); }},
    {.id = 32781,
     .handler = ExportCurrentSpectrum,
     .update = [](CMainFrame& f, CommandUi& ui) { ui.enabled = f.Document().m_CurItem.m_Data.m_bSpecValid != 0; }},
    {.id = 32782, .handler = [](CMainFrame& f) { RunOptionsSheet(f); }},
    {.id = 32783, .handler = ColourToleranceStandard},
});

}  // namespace

// A document without a path has nowhere to be saved yet, so it goes through Save As; the result is
// then that of Save As, false on cancel.
bool SaveDocument(CMainFrame& f) {
    const std::string& path = f.Document().GetPathName();
    return path.empty() ? SaveDocumentAs(f) : SaveTo(f, path);
}

bool SaveDocumentAs(CMainFrame& f) {
    CVesmarDoc& doc = f.Document();
    // The dialog starts at the document's own path, or in the program's folder when it is
    // untitled.
    const std::string initial = doc.GetPathName().empty() ? g_strAppPath : doc.GetPathName();
    const std::string path = Choose(f, true, initial, "Orvalux Files (*.orva)", ".orva");
    return !path.empty() && SaveTo(f, path);
}

bool RunOptionsSheet(CMainFrame& f) {
    CVesmarDoc& doc = f.Document();
    // The pages are built on this edit object instead of the options themselves, so Cancel needs
    // no undo.
    OptionsEdit edit = OptionsEdit::FromProgram(doc.m_List.m_Option);
    CMySheet sheet(UiText("选项", "Option"), &f);
    sheet.setObjectName(QStringLiteral("OptionSheet"));
    sheet.AddPage(new COption1(edit));
    sheet.AddPage(new COption2(edit));
    sheet.AddPage(new COption3(edit));
    if (sheet.DoModal() != platform::kIdOk) return false;
    // The new options must be in the document before the pictures are loaded and the event goes
    // out, so that whatever reads them afterwards sees the new values.
    edit.Apply(doc.m_List.m_Option);
    LoadReportPictures(g_strAppPath, true);
    platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
    return true;
}
