/*
 * Builds a curve test dialog and runs its measuring job on one worker thread, with the
 * user-interface thread owning the controls and the displayed record. OnTest asks the derived
 * dialog for a job, locks the controls and starts the thread; progress and the final result come
 * back through RunOnUiThread, and Finish joins the thread before it unlocks anything. m_bRunning
 * guards the commands and closing, while m_pStopFlag is the one thing the dialog changes in a
 * running job. Redraw and FillList rebuild the two pages from the record whenever it has changed
 * as a whole.
 */
#include "CurveTestDlg.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "AppGlobals.h"
#include "CurveChartPage.h"
#include "CurveDataPage.h"
#include "DataSheet.h"
#include "TestInfoDlg.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/UiThread.h"

QString CCurveTestDlg::Tr(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }
// Six significant digits without trailing zeros: 20.0 shows as "20" and 0.5 as "0.5".
QString CCurveTestDlg::Num(float v) { return QString::fromStdString(platform::FormatC("%g", v)); }

CCurveTestDlg::CCurveTestDlg(const char* captionZh, const char* captionEn, const int* curves, int curveCount,
                             QWidget* parent)
    : QDialog(parent), m_iCurves(curves), m_nCurves(curveCount), m_pSheet(new CDataSheet(this)) {
    orva::PrepareUiThread();
    setWindowTitle(Tr(captionZh, captionEn));
    auto* top = new QVBoxLayout(this);
    m_pSettings = new QGridLayout;
    top->addLayout(m_pSettings);
    // The frame only reserves room: the layout stretches it, and PlaceSheet finds it by its object
    // name and lays the sheet over it. The sheet itself is in no layout.
    auto* placeholder = new QFrame(this);
    placeholder->setObjectName("1173");
    placeholder->setMinimumSize(640, 360);
    top->addWidget(placeholder, 1);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("1181");
    m_pProgress->setValue(0);
    top->addWidget(m_pProgress);
    auto* buttons = new QHBoxLayout;
    // Creates one button, stores it in the member passed by reference and adds it to the row. A
    // null slot leaves the connection to the code below.
    auto button = [&](QPushButton*& b, const char* id, const char* zh, const char* en, void (CCurveTestDlg::*slot)()) {
        b = new QPushButton(Tr(zh, en), this);
        b->setObjectName(id);
        // In a dialog a push button is auto-default, and a focused one would take Enter itself
        // before keyPressEvent could swallow it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (slot) connect(b, &QPushButton::clicked, this, slot);
    };
    button(m_pTest, "1018", "测试(&T)", "&Test", &CCurveTestDlg::OnTest);
    button(m_pStop, "1020", "停止(&S)", "&Stop", &CCurveTestDlg::OnStop);
    button(m_pOpen, "1048", "打开文件...", "Open...", &CCurveTestDlg::OnOpen);
    button(m_pSave, "1098", "保存文件...", "Save...", &CCurveTestDlg::OnSave);
    button(m_pInfo, "1182", "测试信息...", "Test Info...", &CCurveTestDlg::OnTestInfo);
    button(m_pExport, "1180", "导出数据...", "Export...", &CCurveTestDlg::OnExport);
    button(m_pPrint, "57607", "打印...", "Print...", nullptr);
    button(m_pExit, "2", "退出(&E)", "&Exit", nullptr);
    // onPrint is looked up at the click, so it may be set, changed or cleared after construction.
    connect(m_pPrint, &QPushButton::clicked, this, [this] {
        if (onPrint && !m_bRunning) onPrint();
    });
    connect(m_pExit, &QPushButton::clicked, this, &CCurveTestDlg::reject);
    top->addLayout(buttons);
    m_pStop->setEnabled(false);
    CreateChildSheet(this, m_pSheet);
    // The pages carry their Chinese captions; the tabs speak the interface language.
    m_pSheet->setTabText(0, Tr(" 变化曲线 ", " Curves "));
    m_pSheet->setTabText(1, Tr(" 数据列表 ", " Data List "));
    connect(m_pSheet->CurvePage(), &CCurveChartPage::curveSelected, this, &CCurveTestDlg::OnCurveSelected);
}

CCurveTestDlg::~CCurveTestDlg() { StopWorker(); }

void CCurveTestDlg::StopWorker() {
    // The flag goes up before the join; otherwise the join would wait for the whole remaining run.
    if (m_pStopFlag) *m_pStopFlag = 1;
    if (m_worker.joinable()) m_worker.join();
}

std::string CCurveTestDlg::ExportProposal(const std::string& path) {
    // "run1.vsl" gives "run1", which the dialog's default suffix then completes to "run1.xls".
    const size_t dot = path.find('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

void CCurveTestDlg::FillCurveList(const std::function<std::string(int)>& label) {
    QListWidget* list = m_pSheet->CurvePage()->List();
    // Clearing and refilling can move the list's current row; with its signals held back this is
    // not taken for a choice by the user.
    const QSignalBlocker block(list);
    list->clear();
    // Row i stands for m_iCurves[i]; OnCurveSelected relies on the same order to turn a row back
    // into a curve type.
    for (int i = 0; i < m_nCurves; ++i) list->addItem(QString::fromStdString(label(m_iCurves[i])));
}

QLineEdit* CCurveTestDlg::AddEdit(const char* id, const QString& text, int row, int col) {
    auto* e = new QLineEdit(text, this);
    e->setObjectName(id);
    m_pSettings->addWidget(e, row, col);
    return e;
}

void CCurveTestDlg::FillDataPage(const std::vector<std::string>& columns, int count,
                                 const std::function<std::vector<std::string>(int)>& row) {
    CCurveDataPage* page = m_pSheet->DataPage();
    // Setting the columns also drops the old rows, so a refill replaces the table instead of
    // appending to it.
    page->SetColumns(columns);
    // Each column as wide as its title and no wider than a reading needs, so
    // every column shows whole in the page without scrolling sideways.
    constexpr int kLeast = 56;
    QTableWidget* table = page->Table();
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, std::max(table->horizontalHeader()->sectionSizeHint(c), kLeast));
    // AddRow selects what it adds, so the last row ends up selected and in view.
    for (int k = 0; k < count; ++k) page->AddRow(row(k));
}

// Expects the point to be in the record already, because Redraw draws from the record and not from
// the row passed in.
void CCurveTestDlg::ShowAddedPoint(const std::vector<std::string>& row, int position) {
    Redraw();
    m_pSheet->DataPage()->AddRow(row);
    SetProgress(position);
}

void CCurveTestDlg::OnCurveSelected(int index) {
    // Qt reports row -1 when a list has no current row; the curve shown then stays.
    if (index < 0 || index >= m_nCurves) return;
    m_iCurveType = m_iCurves[index];
    Redraw();
}

void CCurveTestDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The chart keeps the size of its first drawing: draw it large once.
    if (!m_bLaidOut) {
        FitSheetToRect(this, m_pSheet, QRect(0, 0, 1500, 1500));
        // Drawn while the sheet still has the large size, before PlaceSheet shrinks it to the
        // placeholder. Setting m_bLaidOut afterwards keeps this to the first showing.
        Redraw();
        m_bLaidOut = true;
    }
    PlaceSheet(this, m_pSheet, "1173");
    Redraw();
}

void CCurveTestDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // A resize before the first showing must not draw, or the chart would take its lasting size
    // from that smaller drawing.
    if (!m_bLaidOut) return;
    PlaceSheet(this, m_pSheet, "1173");
    Redraw();
}

// Enter does nothing; Esc closes only when no test runs.
void CCurveTestDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    // QDialog turns Esc into reject(), which is overridden here and refuses while a test runs.
    QDialog::keyPressEvent(e);
}

// The Exit button, Esc and the window's close button all end here, so this one check keeps the
// dialog open during a run. The settings are written before the dialog closes.
void CCurveTestDlg::reject() {
    if (m_bRunning) return;
    WriteSettings();
    QDialog::reject();
}

// Stop is the exact opposite of the other buttons and the edits. OnTest calls this with true and
// Finish with false, so the flag and the controls change together.
void CCurveTestDlg::EnableControls(bool running) {
    m_bRunning = running;
    for (QPushButton* b : {m_pTest, m_pOpen, m_pSave, m_pInfo, m_pExport, m_pPrint, m_pExit}) b->setEnabled(!running);
    m_pStop->setEnabled(running);
    SetEditsEnabled(!running);
}

// Called from the worker, hence the hop to the user-interface thread. Positions count from 0, so 7
// points give the range 0 to 6 and the last point fills the bar.
void CCurveTestDlg::HandStart(int count) {
    orva::RunOnUiThread(this, [this, count] {
        m_pProgress->setRange(0, std::max(0, count - 1));
        m_pProgress->setValue(0);
    });
}

void CCurveTestDlg::SetProgress(int position) { m_pProgress->setValue(position); }

void CCurveTestDlg::OnTest() {
    if (m_bRunning) return;
    std::function<CurveRunEnd()> job = PrepareRun();
    // An empty job means the settings were refused; nothing has been locked yet, so the dialog
    // simply stays idle.
    if (!job) return;
    EnableControls(true);
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
    // joined first.
    if (m_worker.joinable()) m_worker.join();
    m_worker = std::thread([this, job] {
        const CurveRunEnd end = job();
        // The end is captured by value because the worker's own copy goes with its stack. Finish
        // has to run on the other thread, since a thread cannot join itself.
        orva::RunOnUiThread(this, [this, end] { Finish(end); });
    });
}

void CCurveTestDlg::Finish(const CurveRunEnd& end) {
    // After the join no worker code runs, so the stop flag can be forgotten and the record shown
    // again.
    if (m_worker.joinable()) m_worker.join();
    m_pStopFlag = nullptr;
    EnableControls(false);
    m_pProgress->setValue(0);
    FillList();
    Redraw();
    // The message comes last, when the dialog is idle again and shows the finished record.
    platform::ShowMessage(end.text, platform::MsgButtons::Ok, platform::MsgIcon::Info);
}

// Only asks: it returns without waiting, and the controls come back when the worker has ended and
// Finish runs. Disabling Stop shows that the request was taken.
void CCurveTestDlg::OnStop() {
    if (m_pStopFlag) *m_pStopFlag = 1;
    m_pStop->setEnabled(false);
}

void CCurveTestDlg::OnOpen() {
    if (m_bRunning) return;
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(m_strFile),
                                                      QString::fromUtf8(FileFilter()));
    if (path.isEmpty()) return;
    // The remembered name changes only on success, while the pages are rebuilt from the record
    // either way.
    if (LoadRecord(path.toStdString())) m_strFile = path.toStdString();
    FillList();
    Redraw();
}

void CCurveTestDlg::OnSave() {
    if (m_bRunning) return;
    QFileDialog dlg(this, QString(), QString::fromStdString(m_strFile), QString::fromUtf8(FileFilter()));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the record's own one.
    dlg.setDefaultSuffix(FileExtension());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const std::string path = dlg.selectedFiles().front().toStdString();
    if (SaveRecord(path))
        m_strFile = path;
    else
        platform::ShowMessage2(g_bEnglish, "保存文件失败!", "Save File Fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
}

void CCurveTestDlg::OnExport() {
    if (m_bRunning) return;
    // The exported path is not kept in m_strFile, so the next Save still proposes the record's
    // file.
    QFileDialog dlg(this, QString(), QString::fromStdString(ExportProposal(m_strFile)),
                    QStringLiteral("Excel Files(*.xls)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("xls");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    if (!ExportRecord(dlg.selectedFiles().front().toStdString()))
        platform::ShowMessage2(g_bEnglish, "导出文件失败!", "Export fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
}

void CCurveTestDlg::OnTestInfo() {
    if (m_bRunning) return;
    CCurveRecordBase& r = Record();
    // The order here is the order of the dialog's texts: index i means the same field when copied
    // in and when copied back. The pointers lead into the record itself.
    std::string* fields[8] = {&r.m_strModel,       &r.m_strNumber, &r.m_strMaker, &r.m_strTemperature,
                              &r.m_strHumidity,    &r.m_strTester, &r.m_strDate,  &r.m_strRemark};
    CTestInfoDlg dlg(this);
    for (int i = 0; i < 8; ++i) dlg.m_texts.text[i] = *fields[i];
    // On Cancel the record keeps its texts and nothing is stored.
    if (dlg.exec() != QDialog::Accepted) return;
    for (int i = 0; i < 8; ++i) *fields[i] = dlg.m_texts.text[i];
    r.SaveTestInfo();
}
