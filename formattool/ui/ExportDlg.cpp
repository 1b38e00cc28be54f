/*
 * The export dialog: it edits the settings, starts a batch and reports its end. TakeSettings and
 * ShowSettings carry values between the widgets and m_settings, which is loaded in the constructor
 * and saved when the dialog closes. StartBatch locks the controls and runs the export on a worker
 * thread; the result comes back as a queued call to FinishBatch, which joins the thread and
 * unlocks the controls. Closing is refused while a batch runs.
 */
#include "ExportDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <AppGlobals.h>
#include <platform/appdir.h>
#include <platform/message.h>
#include <platform/profile.h>

namespace {
// Picks the language at the moment of the call, so texts set in the constructor keep the language
// in force then.
QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

// The folder rows: group 0 "ORVA-2000", group 1 "ZEL-50".
struct FolderRow {
    int group;
    const char *zh, *en;
    const char *edit, *button;
    std::string ExportSettings::*field;
};
// The row number is shared: it also indexes m_pFolder and is what OnChooseFolder receives.
const FolderRow kFolderRows[4] = {
    {0, "ORVA-2000测试文件(*.orva)路径:", "ORVA-2000 test files (*.orva) folder:", "1001", "1004",
     &ExportSettings::m_strOrvaPath},
    {0, "ORVA文件导出数据存储路径:", "Export folder for the ORVA reports:", "1213", "1247",
     &ExportSettings::m_strExOrvaPath},
    {1, "ZEL-50测试文件(*.ZELB)路径:", "ZEL-50 test files (*.ZELB) folder:", "1003", "1005",
     &ExportSettings::m_strZelPath},
    {1, "ZEL文件导出数据存储路径:", "Export folder for the ZEL reports:", "1214", "1248",
     &ExportSettings::m_strExZelPath},
};

struct SectionBox {
    const char *id, *zh, *en;
    int ExportSettings::*field;
};
// Same order as m_pSection; ShowSettings and TakeSettings pair the two by index.
const SectionBox kSections[3] = {
    {"1196", "测试信息", "Test information", &ExportSettings::m_bInfo},
    {"1197", "CDI", "CDI", &ExportSettings::m_bCDI},
    {"1198", "光谱功率分布", "Spectral power distribution", &ExportSettings::m_bSpect},
};

QString DefaultChooser(QWidget* parent, const QString& start) {
    // The caption stays Chinese in both languages, as the program always had it.
    return QFileDialog::getExistingDirectory(parent, QString::fromUtf8("请选择路径:"), start,
                                             QFileDialog::ShowDirsOnly);
}
}  // namespace

CExportDlg::CExportDlg(QWidget* parent) : QDialog(parent), m_chooser(DefaultChooser) {
    setObjectName("102");
    setWindowTitle(T("FormatTool _TALMO定制导出数据软件", "FormatTool _TALMO custom data export"));
    {
        const platform::Profile profile = FormatToolProfile();
        m_settings.Load(profile);
    }

    auto* lay = new QVBoxLayout(this);
    QGroupBox* groups[2] = {new QGroupBox("ORVA-2000", this), new QGroupBox("ZEL-50", this)};
    QGridLayout* grids[2] = {new QGridLayout(groups[0]), new QGridLayout(groups[1])};
    for (int i = 0; i < 4; ++i) {
        const FolderRow& row = kFolderRows[i];
        QGridLayout* g = grids[row.group];
        // A folder takes two grid rows, the label at r and the field with its button at r + 1.
        // Asking the grid for its row count puts the next folder below the last one in either
        // group.
        const int r = g->rowCount();
        g->addWidget(new QLabel(T(row.zh, row.en), groups[row.group]), r, 0, 1, 2);
        m_pFolder[i] = new QLineEdit(groups[row.group]);
        m_pFolder[i]->setObjectName(row.edit);
        m_pFolder[i]->setMinimumWidth(360);
        auto* choose = new QPushButton(T("选择", "Choose"), groups[row.group]);
        choose->setObjectName(row.button);
        g->addWidget(m_pFolder[i], r + 1, 0);
        g->addWidget(choose, r + 1, 1);
        // The row is captured by value, since the loop variable is gone when the button is
        // clicked.
        connect(choose, &QPushButton::clicked, this, [this, i] { OnChooseFolder(i); });
    }
    const char* exportIds[2] = {"1000", "1002"};
    for (int k = 0; k < 2; ++k) {
        auto* run = new QPushButton(T("读取并导出数据", "Read and export"), groups[k]);
        run->setObjectName(exportIds[k]);
        grids[k]->addWidget(run, grids[k]->rowCount(), 0, 1, 2, Qt::AlignRight);
        lay->addWidget(groups[k]);
    }
    // The buttons are looked up by the object names given just above, so those names have to be
    // set first and stay unique in the dialog.
    connect(findChild<QPushButton*>("1000"), &QPushButton::clicked, this, &CExportDlg::ExportOrva);
    connect(findChild<QPushButton*>("1002"), &QPushButton::clicked, this, &CExportDlg::ExportZelb);

    auto* sections = new QGroupBox(T("导出数据选择", "Report sections"), this);
    auto* boxes = new QHBoxLayout(sections);
    for (int k = 0; k < 3; ++k) {
        m_pSection[k] = new QCheckBox(T(kSections[k].zh, kSections[k].en), sections);
        m_pSection[k]->setObjectName(kSections[k].id);
        boxes->addWidget(m_pSection[k]);
    }
    lay->addWidget(sections);

    auto* bottom = new QHBoxLayout;
    auto* exit = new QPushButton(T("退出", "Exit"), this);
    exit->setObjectName("2");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then pick
    // Exit.
    exit->setAutoDefault(false);
    m_pOk = new QPushButton("OK", this);  // Enter anywhere else closes the dialog as OK
    m_pOk->setObjectName("1");
    // Hidden, yet still clickable from code, which is how keyPressEvent uses it.
    m_pOk->hide();
    bottom->addStretch();
    bottom->addWidget(exit);
    lay->addLayout(bottom);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* about = new QAction(T("关于 FormatTool(&A)...", "&About FormatTool..."), this);
    about->setObjectName("16");
    connect(about, &QAction::triggered, this, &CExportDlg::ShowAbout);
    addAction(about);
    // Makes the actions added to the dialog appear in its right-click menu, which is where the
    // about entry is reached.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    ShowSettings();
    // The tables are loaded once for the dialog's life, and the answer is passed on to the batches
    // it starts.
    m_bColourReady = InitColourTables(platform::ProgramDir());
}

CExportDlg::~CExportDlg() {
    // Destroying a thread that is still joinable ends the program, and the worker uses this object
    // until it has posted its result.
    if (m_worker.joinable()) m_worker.join();
}

void CExportDlg::ShowSettings() {
    for (int i = 0; i < 4; ++i) m_pFolder[i]->setText(QString::fromStdString(m_settings.*kFolderRows[i].field));
    for (int k = 0; k < 3; ++k) m_pSection[k]->setChecked(m_settings.*kSections[k].field != 0);
}

void CExportDlg::TakeSettings() {
    for (int i = 0; i < 4; ++i) m_settings.*kFolderRows[i].field = m_pFolder[i]->text().toStdString();
    for (int k = 0; k < 3; ++k) m_settings.*kSections[k].field = m_pSection[k]->isChecked() ? 1 : 0;
}

void CExportDlg::OnChooseFolder(int row) {
    TakeSettings();  // what was typed in the other fields stays
    // A cancelled choice leaves the fields as they are; TakeSettings has already stored their
    // text.
    if (BrowseFolder(m_settings.*kFolderRows[row].field)) ShowSettings();
}

bool CExportDlg::BrowseFolder(std::string& folder) {
    QString start = QString::fromStdString(folder);
    // The chooser starts from the folder without its final slash; the root "/" is left whole.
    if (start.size() > 1 && start.endsWith('/')) start.chop(1);
    const QString chosen = m_chooser ? m_chooser(this, start) : QString();
    // Cancelling and having no chooser both end here, with the caller's folder untouched.
    if (chosen.isEmpty()) return false;
    folder = WithTrailingSlash(chosen.toStdString());
    return true;
}

void CExportDlg::ExportOrva() { StartBatch(true); }
void CExportDlg::ExportZelb() { StartBatch(false); }

void CExportDlg::StartBatch(bool orva) {
    // One batch at a time: assigning to m_worker while it still holds a thread would end the
    // program.
    if (IsRunning()) return;
    TakeSettings();
    ReportOptions opt;
    opt.bInfo = m_settings.m_bInfo;
    opt.bCDI = m_settings.m_bCDI;
    opt.bSpect = m_settings.m_bSpect;
    opt.bColourReady = m_bColourReady;
    // Disabling a group box disables what is in it, so the folder fields, export buttons and
    // section boxes are locked together. The Exit button lies outside the groups and needs its own
    // line.
    for (QGroupBox* g : findChildren<QGroupBox*>()) g->setEnabled(false);
    findChild<QPushButton*>("2")->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker gets its own copy of the settings; it hands its result back
    // to this thread and touches no widget.
    m_worker = std::thread([this, s = m_settings, opt, orva] {
        // The leading :: is needed, because the dialog has members of the same names.
        BatchResult r = orva ? ::ExportOrva(s, opt) : ::ExportZelb(s, opt);
        // The queued call runs in the event loop of the dialog's thread, where widgets may be
        // touched. The result moves into the call, so it outlives the worker.
        QMetaObject::invokeMethod(this, [this, r = std::move(r)] { FinishBatch(r); }, Qt::QueuedConnection);
    });
}

void CExportDlg::FinishBatch(const BatchResult& r) {
    // The worker has posted this call as its last step, so the wait is short. The join also
    // empties m_worker, which lets the next batch be started.
    if (m_worker.joinable()) m_worker.join();
    QApplication::restoreOverrideCursor();
    for (QGroupBox* g : findChildren<QGroupBox*>()) g->setEnabled(true);
    findChild<QPushButton*>("2")->setEnabled(true);
    platform::ShowMessage(BatchMessage(r, g_bEnglish));
    emit batchFinished();
}

// Accepting and rejecting both arrive here, so leaving by Exit or Escape saves the settings just
// as OK does.
void CExportDlg::done(int result) {
    if (IsRunning()) return;
    TakeSettings();
    platform::Profile profile = FormatToolProfile();
    m_settings.Save(profile);
    QDialog::done(result);
}

void CExportDlg::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && e->modifiers() == Qt::NoModifier && !IsRunning()) {
        // Enter presses the visible push button that has the focus. From a text field or a check
        // box it goes to the hidden OK button, which saves and closes.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused && focused->isVisible() ? focused : m_pOk)->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CExportDlg::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps the window open. Otherwise the base class rejects the dialog, which
    // leads to done and so to saving.
    if (IsRunning()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void CExportDlg::ShowAbout() {
    QMessageBox::about(this, T("关于 FormatTool", "About FormatTool"), T("FormatTool 1.0 版", "FormatTool Version 1.0"));
}
