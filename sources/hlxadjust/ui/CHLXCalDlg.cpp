/*
 * Takes the values typed in the window, sends them to the source as commands and shows what it
 * measures. A command slot first calls TakeValues, which moves the fields into m_s as a whole or
 * not at all, and then hands RunStep a function that talks through m_comm and a tag naming the
 * step for the error message. That function runs off the user-interface thread, so it works on
 * captured copies or shared storage and leaves the widgets alone. Settings are loaded before the
 * widgets are built and written back in reject.
 */
#include "CHLXCalDlg.h"

#include <AppGlobals.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <memory>

#include "CHLXDebugDlg.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/AboutDlg.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

struct ReadoutSpec {
    const char* id;
    const char *zh, *en;
};
// The position in this table is also the index into m_pRead, so OnRead depends on this order. The
// last entry has no label, and OnRead puts nothing in its field.
constexpr ReadoutSpec kReadouts[6] = {
    {"1039", "电压:", "Voltage:"}, {"1040", "电流:", "Current:"},          {"1041", "频率:", "Frequency:"},
    {"1042", "功率:", "Power:"},   {"1043", "功率因数:", "Power factor:"}, {"1044", "", ""},
};

const orva::CommandDialog::Button<CHLXCalDlg> kButtons[] = {
    {"1002", "设置条件(&S)", "&Set", &CHLXCalDlg::OnSet},
    {"1004", "复位(&R)", "&Reset", &CHLXCalDlg::OnReset},
    {"1003", "输出(&O)", "&Output", &CHLXCalDlg::OnOutputOn},
    {"1005", "关断输出(&F)", "Output o&ff", &CHLXCalDlg::OnOutputOff},
    {"1038", "读取数据(&D)", "Read &data", &CHLXCalDlg::OnRead},
    {"1018", "调试(&C)...", "Debug(&C)...", &CHLXCalDlg::OnDebug},
    {"1032", "关于(&A)...", "&About...", &CHLXCalDlg::OnAbout},
    {"2", "退出(&E)", "&Exit", &CHLXCalDlg::reject},
};

}  // namespace

CHLXCalDlg::CHLXCalDlg(const std::string& appDir, QWidget* parent) : CommandDialog(parent), m_strAppDir(appDir) {
    setObjectName("102");
    setWindowTitle("HLX_Adjust");
    m_s.Load(HlxProfile());
    // The file name is appended as it stands, so appDir must end with a path separator. reject
    // builds the same path.
    m_bDebug = ReadHlxDebugFile(m_strAppDir + "HLX_Adjust.pas");

    auto* top = new QVBoxLayout(this);
    QGridLayout* link = AddLinkRow("1000", "1001", &m_pPort, &m_pAddr);
    link->addWidget(new QLabel(UiText("注:仪器开机时可以查看到地址码!", "Note: the source shows its address at power-on!"),
                               this),
                    1, 0, 1, 4);
    top->addLayout(link);

    auto* setBox = new QGroupBox(UiText("设置", "Setting"), this);
    auto* setGrid = new QGridLayout(setBox);
    m_pRange = AddRangeRadios(setBox);
    setGrid->addWidget(m_pRange->button(0), 0, 0);
    setGrid->addWidget(m_pRange->button(1), 0, 1);
    m_pVol = new QLineEdit(setBox);
    m_pVol->setObjectName("1008");
    m_pFreq = new QLineEdit(setBox);
    m_pFreq->setObjectName("1015");
    setGrid->addWidget(new QLabel(UiText("电压(V):", "Voltage (V):"), setBox), 1, 0);
    setGrid->addWidget(m_pVol, 1, 1);
    setGrid->addWidget(new QLabel(UiText("设定(45-65Hz):", "Frequency (45-65Hz):"), setBox), 2, 0);
    setGrid->addWidget(m_pFreq, 2, 1);
    top->addWidget(setBox);

    auto* readBox = new QGroupBox(UiText("测量值", "Readings"), this);
    auto* readGrid = new QGridLayout(readBox);
    for (int i = 0; i < 6; ++i) {
        m_pRead[i] = new QLineEdit(readBox);
        m_pRead[i]->setObjectName(kReadouts[i].id);
        m_pRead[i]->setReadOnly(true);
        // Three readings to a row, each taking a label column and a field column: i = 4 gives row
        // 1, label in column 2, field in column 3.
        readGrid->addWidget(new QLabel(UiText(kReadouts[i].zh, kReadouts[i].en), readBox), i / 3, 2 * (i % 3));
        readGrid->addWidget(m_pRead[i], i / 3, 2 * (i % 3) + 1);
    }
    top->addWidget(readBox);

    auto* buttons = new QGridLayout;
    const QList<QWidget*> commands = AddButtons(this, buttons, kButtons, 4);
    top->addLayout(buttons);
    AddHiddenDefault();
    AddAboutEntry(UiText("关于 HLX_Adjust(&A)...", "&About HLX_Adjust..."), [this] { OnAbout(); });
    // The button is found by its object name, so the id "1018" must stay the same here and in
    // kButtons. It is created in either mode and only hidden when debug mode is off.
    findChild<QPushButton*>("1018")->setVisible(m_bDebug != 0);
    m_runner.SetControls(commands);
    // Comes last because it writes into the widgets created above.
    ShowValues();
}

void CHLXCalDlg::ShowValues() {
    SelectOrAdd(m_pPort, m_s.m_strCom);
    m_pAddr->setText(QString::number(m_s.m_iAddr));
    // The group returns null for an id it does not have, so a stored range such as 5 selects no
    // button instead of crashing.
    if (QAbstractButton* b = m_pRange->button(m_s.m_iSeleVol)) b->setChecked(true);
    m_pVol->setText(orva::FormatG(m_s.m_fVol));
    m_pFreq->setText(orva::FormatG(m_s.m_fFreq));
}

// Works on a copy of m_s, so one refused field leaves all the old settings in force. The address
// must lie in 0 to 255 and the frequency in 45 to 65; the voltage gets no limits here because they
// depend on the range, which OnSet checks.
bool CHLXCalDlg::TakeValues() {
    HlxMainSettings s = m_s;
    if (!orva::TakeInt(m_pAddr, 0, 255, g_bEnglish, &s.m_iAddr) || !orva::TakeFloat(m_pVol, g_bEnglish, &s.m_fVol) ||
        !orva::TakeFloat(m_pFreq, 45, 65, g_bEnglish, &s.m_fFreq))
        return false;
    s.m_strCom = m_pPort->currentText().toStdString();
    // checkedId is -1 when no button is selected; that becomes 0, the 150 V range.
    s.m_iSeleVol = std::max(0, m_pRange->checkedId());
    m_s = s;
    return true;
}

// Copies the accepted settings into m_comm, so it must follow a successful TakeValues; before that
// m_s still holds the previous port and address.
void CHLXCalDlg::PrepareCommand() {
    m_comm.m_strPort = m_s.m_strCom;
    m_comm.m_iAddress = m_s.m_iAddr;
}

// The step tag is appended to the text in both languages, for example "Comm. Fail![Set]".
void CHLXCalDlg::ShowCommError(const char* step) {
    platform::ShowMessage2(g_bEnglish, std::string("通讯失败,请重试或检查通讯连接!") + step, std::string("Comm. Fail!") + step,
                           platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

void CHLXCalDlg::OnSet() {
    if (!TakeValues()) return;
    // Only Set sends the voltage, so only Set checks it against the range. The other commands
    // still work while the voltage field does not suit the selected range.
    if (!VoltageInRange(m_s.m_iSeleVol, m_s.m_fVol)) {
        platform::ShowMessage2(g_bEnglish, "电压范围设置有误,请重新设置!", "Voltage Setting Error,Please set again!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    // The command gets its own copy, so nothing that changes m_s on the user-interface thread can
    // alter it halfway.
    const HlxMainSettings s = m_s;
    RunStep([this, s] { return m_comm.CmdSet(s.m_iSeleVol, s.m_fVol, s.m_fFreq); }, "[Set]");
}

void CHLXCalDlg::OnReset() {
    if (TakeValues()) RunStep([this] { return m_comm.CmdReset(); }, "[Reset]");
}

void CHLXCalDlg::OnOutputOn() {
    if (TakeValues()) RunStep([this] { return m_comm.CmdOutputOn(); }, "[Out_ON]");
}

void CHLXCalDlg::OnOutputOff() {
    if (TakeValues()) RunStep([this] { return m_comm.CmdOutputOff(); }, "[Out_OFF]");
}

void CHLXCalDlg::OnRead() {
    if (!TakeValues()) return;
    // Shared by the command, which fills it, and the display step, which reads it; both may run
    // after OnRead has returned, so a local array would be gone by then.
    auto r = std::make_shared<std::array<float, 5>>();  // V, Hz, A, W, power factor
    RunStep([this, r] { return m_comm.CmdRead(&(*r)[0], &(*r)[1], &(*r)[2], &(*r)[3], &(*r)[4]); }, "[Read]",
               [this, r] {
                   auto show = [](QLineEdit* e, std::string text) { e->setText(QString::fromStdString(text)); };
                   show(m_pRead[0], platform::FormatC("%.1fV", (*r)[0]));
                   // The indices cross over here: the command delivers hertz before amps, while
                   // the window shows amps before hertz.
                   show(m_pRead[1], platform::FormatC("%.3fA", (*r)[2]));
                   show(m_pRead[2], platform::FormatC("%.2fHz", (*r)[1]));
                   show(m_pRead[3], platform::FormatC("%.1fW", (*r)[3]));
                   show(m_pRead[4], platform::FormatC("%.3f", (*r)[4]));
               });
}

void CHLXCalDlg::OnDebug() {
    if (!TakeValues()) return;
    // The debug dialog works on this same m_comm and sends its commands without this dialog's
    // RunStep, so port and address have to be set before it opens.
    PrepareCommand();
    if (m_runDebug) {
        m_runDebug();
        return;
    }
    CHLXDebugDlg dlg(m_comm, this);
    dlg.exec();
}

void CHLXCalDlg::OnAbout() {
    orva::AboutDlg about(UiText("关于 HLX_Adjust", "About HLX_Adjust"),
                         UiText("HLX_Adjust 1.02 版", "HLX_Adjust Version 1.02"), orva::kMakerWebAddress, this);
    about.exec();
}

void CHLXCalDlg::reject() {
    // Closing during a command could destroy m_comm while the other thread still uses it.
    if (m_runner.Busy()) return;
    TakeValues();  // an invalid value shows its message and its old member stays
    platform::Profile profile = HlxProfile();
    m_s.Save(profile);
    WriteHlxDebugFile(m_strAppDir + "HLX_Adjust.pas", m_bDebug);
    QDialog::reject();
}
