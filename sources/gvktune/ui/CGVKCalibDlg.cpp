/*
 * Runs the calibration window: it edits the coefficient table owned by the main dialog, exchanges
 * it with files and with the source, and starts the automatic calibration. Short commands go
 * through m_runner with a completion that reports the outcome, while m_autoCal works on its own
 * thread and reports through callbacks that are passed on to the user-interface thread. Busy
 * covers both, and reject refuses to close while it holds. Port and address are already in m_comm
 * when the window opens. Settings and DA list are read in the constructor and written in reject.
 */
#include "CGVKCalibDlg.h"

#include <AppGlobals.h>
#include <SupplyLib.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#include "GVKCalTable.h"
#include "GVKComm.h"
#include "platform/atomicfile.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/DialogSupport.h"
#include "ui/PlotWidget.h"
#include "ui/UiLanguage.h"
#include "ui/UiThread.h"

using orva::UiText;

namespace {

const orva::CommandDialog::Button<CGVKCalibDlg> kButtons[] = {
    {"1018", "自动定标(&A)", "&Auto calibration", &CGVKCalibDlg::OnAutoCalibrate},
    {"1024", "停止(&S)", "&Stop", &CGVKCalibDlg::OnStop},
    {"1025", "保存文件(&V)...", "Sa&ve file...", &CGVKCalibDlg::OnSaveFile},
    {"1026", "打开文件(&O)...", "&Open file...", &CGVKCalibDlg::OnOpenFile},
    {"1027", "下载(&W)", "Do&wnload", &CGVKCalibDlg::OnDownload},
    {"1028", "上传(&R)", "Upload (&R)", &CGVKCalibDlg::OnUpload},
    {"2", "退出(&E)", "&Exit", &CGVKCalibDlg::reject},
};
// Disabled while the calibration runs; Stop is the only button left.
constexpr const char* kRunLocked[] = {"1018", "1025", "1026", "1027", "1028", "1034", "2"};

// Guards the actions that write to the source, download and address change; any answer but OK
// cancels them.
bool Ask() {
    return platform::ShowMessage2(g_bEnglish, "确定操作?", "Are you sure?", platform::MsgButtons::OkCancel,
                                  platform::MsgIcon::Question) == platform::kIdOk;
}

void Tell(const char* zh, const char* en) { platform::ShowMessage2(g_bEnglish, zh, en); }

}  // namespace

// The callbacks capture this before the widgets exist, which works because nothing calls them
// until OnAutoCalibrate starts a run. Each one captures its arguments by value and touches widgets
// or the table only inside RunOnUiThread, since Qt widgets may be used only on that thread.
CGVKCalibDlg::CGVKCalibDlg(CGVKComm& comm, CGVKCalTable& table, const std::string& appDir, QWidget* parent)
    : CommandDialog(parent),
      m_comm(comm),
      m_table(table),
      m_strAppDir(appDir),
      m_autoCal(comm, AutoCalView{
                          [this](std::string t) {
                              orva::RunOnUiThread(this, [this, t] { m_pStatus->setText(QString::fromStdString(t)); });
                          },
                          [this](int pos) { orva::RunOnUiThread(this, [this, pos] { m_pProgress->setValue(pos); }); },
                          [this](std::vector<AutoCalPoint> p) {
                              orva::RunOnUiThread(this, [this, p = std::move(p)] { DrawDaCurve(p); });
                          },
                          [this](int range, int group, float k, float b) {
                              // The new pair enters the table here rather than on the calibration
                              // thread, so a redraw of the list never meets a half-written table.
                              orva::RunOnUiThread(this, [=, this] {
                                  m_table.SetPair(range, group, k, b);
                                  FillList();
                              });
                          },
                          [this](std::string) {
                              orva::RunOnUiThread(this, [this] {
                                  // A thread cannot join itself, so the end of the run is handled
                                  // here on the user-interface thread. The flag falls only after
                                  // Join; until then Busy stays true and reject cannot close the
                                  // window under the thread.
                                  m_autoCal.Join();
                                  m_bCalibrating = false;
                                  EnableControls(false);
                              });
                          },
                      }) {
    setObjectName("130");
    setWindowTitle(UiText("定标与调试", "Calibration and debug"));
    m_s.Load(GvkProfile());

    auto* top = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    m_pType = new QComboBox(this);
    m_pType->setObjectName("1020");
    std::vector<std::string> names(100);
    int count = 0;
    SupplyLib_GetPowerList(count, names.data());
    // The list has room for 100 names, and the second condition keeps the loop inside it whatever
    // count says.
    for (int i = 0; i < count && i < 100; ++i) m_pType->addItem(QString::fromStdString(names[i]));
    m_pPort = AddPortCombo("1021");
    m_pDelay = new QLineEdit(this);
    m_pDelay->setObjectName("1031");
    m_pNewAddr = new QLineEdit(this);
    m_pNewAddr->setObjectName("1033");
    m_pCheck = new QCheckBox(UiText("判断功率计", "Wait for a stable meter"), this);
    m_pCheck->setObjectName("1036");
    m_pSelf = new QCheckBox(UiText("使用自已的表头", "Use the source's own meter"), this);
    m_pSelf->setObjectName("1039");
    auto* change = new QPushButton(UiText("修改", "Change"), this);
    change->setObjectName("1034");
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &CGVKCalibDlg::OnChangeAddress);
    form->addWidget(new QLabel(UiText("功率计:", "Power meter:"), this), 0, 0);
    form->addWidget(m_pType, 0, 1);
    form->addWidget(new QLabel(UiText("串口:", "Port:"), this), 0, 2);
    form->addWidget(m_pPort, 0, 3);
    form->addWidget(new QLabel(UiText("延时(ms):", "Delay (ms):"), this), 1, 0);
    form->addWidget(m_pDelay, 1, 1);
    form->addWidget(m_pCheck, 1, 2);
    form->addWidget(m_pSelf, 1, 3);
    form->addWidget(new QLabel(UiText("新地址:", "New address:"), this), 2, 0);
    form->addWidget(m_pNewAddr, 2, 1);
    form->addWidget(change, 2, 2);
    top->addLayout(form);

    top->addWidget(new QLabel(UiText("电压DA定标系数:       注:  DA = Vol * K  + B",
                                     "Voltage DA coefficients:       Note:  DA = Vol * K  + B"),
                              this));
    m_pList = new QTableWidget(this);
    m_pList->setObjectName("1019");
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setSectionsClickable(false);
    top->addWidget(m_pList);

    m_pChart = new orva::PlotWidget(this);
    m_pChart->setObjectName("1022");
    m_pChart->setMinimumHeight(200);
    top->addWidget(m_pChart, 1);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("1029");
    // The callback passes its position on unchanged, so the bar is full when it reaches kPasses.
    m_pProgress->setRange(0, GvkAutoCal::kPasses);
    m_pProgress->setValue(0);
    top->addWidget(m_pProgress);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName("1035");
    top->addWidget(m_pStatus);

    auto* row = new QGridLayout;
    QList<QWidget*> commands = AddButtons(this, row, kButtons, 7);
    // The Change button is built by hand and is not in kButtons; without this line the runner
    // would not know it.
    commands.append(change);
    top->addLayout(row);
    AddHiddenDefault();
    findChild<QPushButton*>("1024")->setEnabled(false);
    m_runner.SetControls(commands);

    ShowValues();
    FillList();
    // An empty curve still sets titles and ranges, so the axes are there before the first run.
    DrawDaCurve({});
    // After a refusal m_da still holds its default points 0, 30000 and 60000, and the flag makes
    // reject keep the user's file. A missing file brings no message.
    if (m_da.Read(m_strAppDir + "DA.txt") == DaList::ReadStatus::Refused) {
        m_bDaRefused = true;
        Tell("DA.txt 有误,使用默认的DA值!", "DA.txt is not valid, the default DA values are used!");
    }
}

void CGVKCalibDlg::ShowValues() {
    SelectOrAdd(m_pType, m_s.m_strPowType);
    SelectOrAdd(m_pPort, m_s.m_strPowCom);
    m_pDelay->setText(QString::number(m_s.m_iDelay));
    m_pNewAddr->setText(QString::number(m_s.m_iNewAddr));
    m_pCheck->setChecked(m_s.m_bCheckPower != 0);
    m_pSelf->setChecked(m_s.m_bUseSelf != 0);
}

// Works on a copy, so m_s changes only when both numbers are valid. Handlers call this even when
// they need none of the values, which also keeps m_s current for the save in reject. An invalid
// new address therefore stops a calibration too.
bool CGVKCalibDlg::TakeValues() {
    GvkCalSettings s = m_s;
    if (!orva::TakeInt(m_pDelay, 0, 20000, g_bEnglish, &s.m_iDelay)) return false;
    if (!orva::TakeInt(m_pNewAddr, 0, gvk::kMaxAddress, g_bEnglish, &s.m_iNewAddr)) return false;
    s.m_strPowType = m_pType->currentText().toStdString();
    s.m_strPowCom = m_pPort->currentText().toStdString();
    s.m_bCheckPower = m_pCheck->isChecked() ? 1 : 0;
    s.m_bUseSelf = m_pSelf->isChecked() ? 1 : 0;
    m_s = s;
    return true;
}

void CGVKCalibDlg::FillList() {
    const auto columns = CGVKCalTable::ListColumns();
    QStringList titles;
    std::vector<int> widths;
    for (const auto& [title, width] : columns) {
        titles << QString::fromStdString(title);
        widths.push_back(width);
    }
    // clear() removes the header texts along with the cells, so the columns have to be set again
    // on each refill.
    m_pList->clear();
    orva::SetColumns(m_pList, titles, widths.data());
    const auto rows = m_table.ListRows();
    m_pList->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
            m_pList->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    // All four groups in view at once.
    int height = m_pList->horizontalHeader()->sizeHint().height() + 2 * m_pList->frameWidth();
    for (int r = 0; r < m_pList->rowCount(); ++r) height += m_pList->rowHeight(r);
    m_pList->setFixedHeight(height);
}

// Replaces the whole curve, so the caller passes all points so far and not just the newest. The
// axes are fixed: the default top point of 60000 lies inside 0 to 70000, and the picture does not
// rescale during a run.
void CGVKCalibDlg::DrawDaCurve(const std::vector<AutoCalPoint>& points) {
    m_pChart->Clear();
    m_pChart->SetAxisTitles("DA Value", "Voltage(V)");
    m_pChart->SetXRange(0, 70000);
    m_pChart->SetYRange(0, 300);
    QVector<QPointF> xy;
    for (const AutoCalPoint& p : points) xy.append(QPointF(p.da, p.volts));
    m_pChart->SetPoints(xy);
}

// true locks the buttons named in kRunLocked and frees Stop; false does the reverse.
void CGVKCalibDlg::EnableControls(bool running) {
    for (const char* id : kRunLocked)
        if (auto* b = findChild<QPushButton*>(id)) b->setEnabled(!running);
    findChild<QPushButton*>("1024")->setEnabled(running);
}

void CGVKCalibDlg::OnAutoCalibrate() {
    if (Busy() || !TakeValues()) return;
    // The thread gets its own copy of the settings and DA points, so it never reads m_s or m_da
    // while the window may change them.
    AutoCalSetup setup;
    setup.m_da = m_da.m_values;
    setup.m_iDelay = m_s.m_iDelay;
    setup.m_bCheckPower = m_s.m_bCheckPower != 0;
    setup.m_bUseSelf = m_s.m_bUseSelf != 0;
    setup.m_strPowType = m_s.m_strPowType;
    setup.m_strPowCom = m_s.m_strPowCom;
    // This lock is undone by the end callback of the run, not by this method.
    EnableControls(true);
    m_bCalibrating = m_autoCal.Start(std::move(setup));
}

// Buttons and m_bCalibrating stay as they are here; the end callback changes them once the run has
// really finished.
void CGVKCalibDlg::OnStop() { m_autoCal.Stop(); }

// Both branches return an empty string on cancel, which the callers take as "do nothing".
QString CGVKCalibDlg::ChooseFile(bool save) {
    if (m_chooseFile) return m_chooseFile(save);
    const QString filter = "Cal. files(*.GVK)";
    if (save) {
        // A dialog object is used because the static save function has no default suffix: with it,
        // a typed "A1" becomes "A1.GVK".
        QFileDialog dlg(this, QString(), "SN=XXXXXX.GVK", filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix("GVK");
        return dlg.exec() == QDialog::Accepted ? dlg.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(this, QString(), "*.GVK", filter);
}

void CGVKCalibDlg::OnSaveFile() {
    if (!TakeValues()) return;
    const QString path = ChooseFile(true);
    if (!path.isEmpty()) SaveCalFile(m_table, path.toStdString());
}

void CGVKCalibDlg::OnOpenFile() {
    if (!TakeValues()) return;
    const QString path = ChooseFile(false);
    if (path.isEmpty()) return;
    std::string tag;
    // The file found unfit is reported by its kind; for a wrong tag, the tag handed back is shown
    // as well. The list is refilled after every outcome, so it always matches m_table.
    switch (LoadCalFile(m_table, path.toStdString(), &tag)) {
        case CalFileStatus::WrongTag:
            platform::ShowMessage("打开文件类型错误!\n" + tag, platform::MsgButtons::Ok, platform::MsgIcon::Error);
            break;
        case CalFileStatus::Truncated:
            platform::ShowMessage2(g_bEnglish, "文件不完整,没有读入!", "The file is incomplete and was not read!",
                                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
            break;
        default: break;
    }
    FillList();
}

void CGVKCalibDlg::OnDownload() {
    if (!TakeValues() || !Ask()) return;
    // The command sends this copy, so the coefficients stay the same from the first to the last
    // even if m_table changes meanwhile.
    const CGVKCalTable table = m_table;
    m_runner.Run([this, table] { return m_comm.CmdDownloadCoefficients(table); },
                 [](int ok) { ok ? Tell("下载成功!", "OK!") : Tell("下载失败!", "Fail!"); });
}

void CGVKCalibDlg::OnUpload() {
    if (!TakeValues()) return;
    // Reading goes into a copy that starts from the present table. Only a complete success
    // replaces m_table, so an upload that breaks off halfway leaves table and list untouched.
    auto read = std::make_shared<CGVKCalTable>(m_table);
    m_runner.Run([this, read] { return m_comm.CmdUploadCoefficients(*read); },
                 [this, read](int ok) {
                     if (!ok) {
                         Tell("上传失败!", "Fail!");
                         return;
                     }
                     m_table = *read;
                     FillList();
                     Tell("上传成功!", "OK!");
                 });
}

void CGVKCalibDlg::OnChangeAddress() {
    if (Busy() || !TakeValues() || !Ask()) return;
    // Only the source gets the new address. m_comm and the main dialog keep the old one, which is
    // why the success message asks the user to enter the new address there.
    const int address = m_s.m_iNewAddr;
    m_runner.Run([this, address] { return m_comm.CmdChangeAddress(address); },
                 [](int ok) {
                     if (ok) Tell("修改地址码成功,请设定软件中的地址码为新的地址码!", "OK!");
                 });
}

void CGVKCalibDlg::reject() {
    // Closing would destroy the object that the callbacks and the running command still point to.
    if (Busy()) return;
    platform::Profile profile = GvkProfile();
    m_s.Save(profile);
    const std::string daFile = m_strAppDir + "DA.txt";
    // A list that was refused is kept aside rather than replaced by the defaults.
    if (m_bDaRefused) platform::SetAsideRefusedFile(daFile);
    m_da.Write(daFile);
    QDialog::reject();
}
