/*
 * Builds the main window, carries values between its controls and m_s, and sends the source
 * commands through m_comm. Each command handler first calls TakeValues, so an invalid entry ends
 * it before anything is sent, and then hands RunStep the call and a label such as "[Set]".
 * PrepareCommand copies port and address from m_s into m_comm, which the calibration dialog also
 * uses, together with m_table. The settings are read once in the constructor and written back in
 * reject.
 */
#include "CGVKCalDlg.h"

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

#include <memory>

#include "CGVKCalibDlg.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/AboutDlg.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

// Each row gives object name, Chinese text, English text and handler. The constructor finds "1018"
// again by its name to hide it, and "2" leads to reject, so Exit goes through the saving there.
const orva::CommandDialog::Button<CGVKCalDlg> kButtons[] = {
    {"1002", "设置条件(&S)", "&Set", &CGVKCalDlg::OnSet},
    {"1004", "复位(&R)", "&Reset", &CGVKCalDlg::OnReset},
    {"1003", "输出(&O)", "&Output", &CGVKCalDlg::OnOutputOn},
    {"1005", "关断输出(&F)", "Output o&ff", &CGVKCalDlg::OnOutputOff},
    {"1028", "读取数据(&G)", "&Get data", &CGVKCalDlg::OnRead},
    {"1018", "定标与调试(&C)...", "&Calibration and debug...", &CGVKCalDlg::OnCalibration},
    {"1032", "关于(&A)...", "&About...", &CGVKCalDlg::OnAbout},
    {"2", "退 出(&E)", "&Exit", &CGVKCalDlg::reject},
};

struct ChoiceSpec {
    const char* id;
    const char *zh, *en;
};
// The position in this table is the frequency code: it becomes the radio button's id, the value of
// m_iSeleFreq and the index into m_bShow. Changing the order would give stored settings another
// meaning; 1 must stay 50 Hz, and 0 must stay the adjustable choice.
constexpr ChoiceSpec kChoices[6] = {{"1009", "Var (可调)", "Var"}, {"1010", "50 Hz", "50 Hz"},
                                    {"1011", "60 Hz", "60 Hz"},    {"1012", "2F", "2F"},
                                    {"1013", "4F", "4F"},          {"1014", "400 Hz", "400 Hz"}};

}  // namespace

CGVKCalDlg::CGVKCalDlg(const std::string& appDir, QWidget* parent) : CommandDialog(parent), m_strAppDir(appDir) {
    setObjectName("102");
    setWindowTitle("GVK_Tune");
    m_s.Load(GvkProfile());
    m_debug.Read(m_strAppDir + "GVK_Tune.pas");

    auto* top = new QVBoxLayout(this);
    top->addLayout(AddLinkRow("1000", "1001", &m_pPort, &m_pAddr));

    auto* rangeBox = new QGroupBox(UiText("电压范围", "Voltage range"), this);
    auto* rangeRow = new QHBoxLayout(rangeBox);
    m_pRange = AddRangeRadios(rangeBox);
    rangeRow->addWidget(m_pRange->button(0));
    rangeRow->addWidget(m_pRange->button(1));
    top->addWidget(rangeBox);

    auto* freqBox = new QGroupBox(UiText("频率", "Frequency"), this);
    auto* freqGrid = new QGridLayout(freqBox);
    m_pChoice = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        m_pChoices[i] = new QRadioButton(UiText(kChoices[i].zh, kChoices[i].en), freqBox);
        m_pChoices[i]->setObjectName(kChoices[i].id);
        // The explicit id makes checkedId() return the frequency code. The grid has three columns,
        // so choice 4 (4F) lands in row 1, column 1.
        m_pChoice->addButton(m_pChoices[i], i);
        freqGrid->addWidget(m_pChoices[i], i / 3, i % 3);
        // The signal is clicked, which setChecked does not emit. With toggled, ShowValues would
        // set off OnFrequencyChoice, and so TakeValues, before the voltage and frequency fields
        // are filled.
        connect(m_pChoices[i], &QRadioButton::clicked, this, &CGVKCalDlg::OnFrequencyChoice);
    }
    m_pFreq = new QLineEdit(freqBox);
    m_pFreq->setObjectName("1015");
    m_pHz = new QLabel("Hz", freqBox);
    m_pHz->setObjectName("1017");
    freqGrid->addWidget(m_pFreq, 2, 0, 1, 2);
    freqGrid->addWidget(m_pHz, 2, 2);
    top->addWidget(freqBox);

    auto* volRow = new QHBoxLayout;
    m_pVol = new QLineEdit(this);
    m_pVol->setObjectName("1008");
    volRow->addWidget(new QLabel(UiText("电压(V):", "Voltage (V):"), this));
    volRow->addWidget(m_pVol);
    top->addLayout(volRow);

    m_pReading = new QLabel(this);
    m_pReading->setObjectName("1037");
    m_pReading->setFrameShape(QFrame::Panel);
    m_pReading->setFrameShadow(QFrame::Sunken);
    // Reserves room for a full reading, so the dialog need not widen when the first one arrives.
    m_pReading->setMinimumWidth(m_pReading->fontMetrics().horizontalAdvance("000.00Hz 000.000V,00.000A,0000.00W"));
    top->addWidget(m_pReading);

    auto* buttons = new QGridLayout;
    const QList<QWidget*> commands = AddButtons(this, buttons, kButtons, 4);
    top->addLayout(buttons);
    AddHiddenDefault();
    AddAboutEntry(UiText("关于 GVK_Tune(&A)...", "&About GVK_Tune..."), [this] { OnAbout(); });

    m_pCalib = findChild<QPushButton*>("1018");
    m_pCalib->setVisible(m_debug.m_bDebug != 0);
    // Debug mode shows all six choices; otherwise m_bShow decides, by default Var, 50 Hz and 60
    // Hz. Hidden buttons stay in the group, so the ids do not shift.
    for (int i = 0; i < 6; ++i) m_pChoices[i]->setVisible(m_debug.m_bDebug || m_debug.m_bShow[i]);
    m_runner.SetControls(commands);
    ShowValues();
}

void CGVKCalDlg::ShowValues() {
    SelectOrAdd(m_pPort, m_s.m_strCom);
    m_pAddr->setText(QString::number(m_s.m_iAddr));
    // button() gives null for an id that is not in the group, so a stored number without a radio
    // button leaves the selection as it is.
    if (QAbstractButton* b = m_pRange->button(m_s.m_iSeleVol)) b->setChecked(true);
    if (QAbstractButton* b = m_pChoice->button(m_s.m_iSeleFreq)) b->setChecked(true);
    m_pVol->setText(orva::FormatG(m_s.m_fVol));
    m_pFreq->setText(orva::FormatG(m_s.m_fFreq));
    m_pFreq->setEnabled(m_s.m_iSeleFreq == 0);
    m_pHz->setEnabled(m_s.m_iSeleFreq == 0);
}

bool CGVKCalDlg::TakeValues() {
    // The fields go into a copy that replaces m_s only when all have passed. A good address
    // followed by a frequency of 30 changes nothing, so m_s never holds half an entry. The
    // frequency must lie in 45 to 400 even when a fixed choice has disabled its field.
    GvkMainSettings s = m_s;
    if (!orva::TakeInt(m_pAddr, 0, 255, g_bEnglish, &s.m_iAddr)) return false;
    if (!orva::TakeFloat(m_pVol, g_bEnglish, &s.m_fVol)) return false;
    if (!orva::TakeFloat(m_pFreq, 45, 400, g_bEnglish, &s.m_fFreq)) return false;
    s.m_strCom = m_pPort->currentText().toStdString();
    // checkedId() is -1 when no button is checked; max turns that into 0, the lower voltage range
    // here and the adjustable frequency below.
    s.m_iSeleVol = std::max(0, m_pRange->checkedId());
    s.m_iSeleFreq = std::max(0, m_pChoice->checkedId());
    m_s = s;
    return true;
}

// OnCalibration also calls this directly, because the calibration dialog works on the same m_comm
// and sets neither port nor address itself.
void CGVKCalDlg::PrepareCommand() {
    m_comm.m_strPort = m_s.m_strCom;
    m_comm.m_iAddress = m_s.m_iAddr;
}

void CGVKCalDlg::ShowCommError(const char* step) {
    platform::ShowMessage2(g_bEnglish, std::string("通讯失败,请重试或检查通讯连接!") + step,
                           std::string("Comm. Fail,Please Check!") + step, platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
}

void CGVKCalDlg::OnSet() {
    if (!TakeValues()) return;
    // TakeValues reads the voltage without limits, since the limit depends on the range chosen;
    // here both are known.
    if (!VoltageInRange(m_s.m_iSeleVol, m_s.m_fVol)) {
        platform::ShowMessage2(g_bEnglish, "电压范围设置有误,请重新设置!", "Voltage Set error,Please modify!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    // The lambda gets its own copy because it runs off the user-interface thread, while a click on
    // a frequency button can still change m_s.
    const GvkMainSettings s = m_s;
    RunStep([this, s] { return m_comm.CmdSet(s.m_iSeleVol, s.m_fVol, s.m_iSeleFreq, s.m_fFreq); }, "[Set]");
}

void CGVKCalDlg::OnReset() {
    if (TakeValues()) RunStep([this] { return m_comm.CmdReset(); }, "[Reset]");
}

void CGVKCalDlg::OnOutputOn() {
    if (TakeValues()) RunStep([this] { return m_comm.CmdOutputOn(); }, "[Out_ON]");
}

void CGVKCalDlg::OnOutputOff() {
    if (TakeValues()) RunStep([this] { return m_comm.CmdOutputOff(); }, "[Out_OFF]");
}

void CGVKCalDlg::OnRead() {
    if (!TakeValues()) return;
    // Both lambdas outlive this method, so they share ownership of the result: the command fills
    // it and the second one formats it. The power factor is read but not displayed.
    auto m = std::make_shared<gvk::Measure>();
    RunStep([this, m] { return m_comm.CmdReadMeasure(&m->hertz, &m->volts, &m->amps, &m->watts, &m->pf); },
               "[__CommData]", [this, m] {
                   m_pReading->setText(QString::fromStdString(
                       platform::FormatC("%.2fHz %.3fV,%.3fA,%.2fW", m->hertz, m->volts, m->amps, m->watts)));
               });
}

void CGVKCalDlg::OnFrequencyChoice() {
    // Taken from the buttons, as m_s still holds the previous choice until TakeValues below has
    // succeeded.
    const int choice = std::max(0, m_pChoice->checkedId());
    m_pFreq->setEnabled(choice == 0);
    m_pHz->setEnabled(choice == 0);
    TakeValues();
}

void CGVKCalDlg::OnCalibration() {
    if (!TakeValues()) return;
    PrepareCommand();
    if (m_runCalibration) {
        m_runCalibration();
        return;
    }
    // The dialog keeps references to m_comm and m_table; exec returns only after it has closed, so
    // both outlive it. Coefficients loaded there stay in m_table for the next opening.
    CGVKCalibDlg dlg(m_comm, m_table, m_strAppDir, this);
    dlg.exec();
}

void CGVKCalDlg::OnAbout() {
    orva::AboutDlg about(UiText("关于 GVK_Tune", "About GVK_Tune"), UiText("GVK_Tune 1.02 版", "GVK_Tune Version 1.02"),
                         orva::kMakerWebAddress, this);
    about.exec();
}

void CGVKCalDlg::reject() {
    // Escape and the window's close button reach this method too, so the check keeps the window
    // and m_comm alive until the running command has ended.
    if (m_runner.Busy()) return;  // a command is still on the line
    // The members as they stand: values typed since the last command are not taken.
    platform::Profile profile = GvkProfile();
    m_s.Save(profile);
    m_debug.Write(m_strAppDir + "GVK_Tune.pas");
    QDialog::reject();
}
