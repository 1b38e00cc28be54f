#include "CGVKCalDlg.h"

#include <AppGlobals.h>

#include <QButtonGroup>
#include <QCloseEvent>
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

struct ButtonSpec {
    const char* id;
    const char *zh, *en;
    void (CGVKCalDlg::*slot)();
};
constexpr ButtonSpec kButtons[] = {
    {"1002", "设置条件(&S)", "&Set", &CGVKCalDlg::OnSet},
    {"1004", "复位(&R)", "&Reset", &CGVKCalDlg::OnReset},
    {"1003", "输出(&O)", "&Output", &CGVKCalDlg::OnOutputOn},
    {"1005", "关断输出(&F)", "Output o&ff", &CGVKCalDlg::OnOutputOff},
    {"1028", "读取数据(&G)", "&Get data", &CGVKCalDlg::OnRead},
    {"1018", "定标与调试(&C)...", "&Calibration and debug...", &CGVKCalDlg::OnCalibration},
    {"1032", "关于(&A)...", "&About...", &CGVKCalDlg::OnAbout},
    {"2", "退 出(&E)", "&Exit", nullptr},
};

struct ChoiceSpec {
    const char* id;
    const char *zh, *en;
};
constexpr ChoiceSpec kChoices[6] = {{"1009", "Var (可调)", "Var"}, {"1010", "50 Hz", "50 Hz"},
                                    {"1011", "60 Hz", "60 Hz"},    {"1012", "2F", "2F"},
                                    {"1013", "4F", "4F"},          {"1014", "400 Hz", "400 Hz"}};

}  // namespace

CGVKCalDlg::CGVKCalDlg(const std::string& appDir, QWidget* parent) : QDialog(parent), m_strAppDir(appDir) {
    setObjectName("102");
    setWindowTitle("GVK_Tune");
    m_s.Load(GvkProfile());
    m_debug.Read(m_strAppDir + "GVK_Tune.pas");

    auto* top = new QVBoxLayout(this);
    auto* link = new QGridLayout;
    m_pPort = new QComboBox(this);
    m_pPort->setObjectName("1000");
    for (int i = 1; i <= 4; ++i) m_pPort->addItem(QString("COM%1").arg(i));
    m_pAddr = new QLineEdit(this);
    m_pAddr->setObjectName("1001");
    link->addWidget(new QLabel(UiText("串口:", "Port:"), this), 0, 0);
    link->addWidget(m_pPort, 0, 1);
    link->addWidget(new QLabel(UiText("地址:", "Address:"), this), 0, 2);
    link->addWidget(m_pAddr, 0, 3);
    top->addLayout(link);

    auto* rangeBox = new QGroupBox(UiText("电压范围", "Voltage range"), this);
    auto* rangeRow = new QHBoxLayout(rangeBox);
    m_pRange = new QButtonGroup(this);
    for (int r = 0; r < 2; ++r) {
        auto* b = new QRadioButton(r == 0 ? "0-150V" : "0-300V", rangeBox);
        b->setObjectName(r == 0 ? "1006" : "1007");
        m_pRange->addButton(b, r);
        rangeRow->addWidget(b);
    }
    top->addWidget(rangeBox);

    auto* freqBox = new QGroupBox(UiText("频率", "Frequency"), this);
    auto* freqGrid = new QGridLayout(freqBox);
    m_pChoice = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        m_pChoices[i] = new QRadioButton(UiText(kChoices[i].zh, kChoices[i].en), freqBox);
        m_pChoices[i]->setObjectName(kChoices[i].id);
        m_pChoice->addButton(m_pChoices[i], i);
        freqGrid->addWidget(m_pChoices[i], i / 3, i % 3);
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
    m_pReading->setMinimumWidth(m_pReading->fontMetrics().horizontalAdvance("000.00Hz 000.000V,00.000A,0000.00W"));
    top->addWidget(m_pReading);

    auto* buttons = new QGridLayout;
    QList<QWidget*> busy;
    int n = 0;
    for (const ButtonSpec& spec : kButtons) {
        auto* b = new QPushButton(UiText(spec.zh, spec.en), this);
        b->setObjectName(spec.id);
        b->setAutoDefault(false);
        buttons->addWidget(b, n / 4, n % 4);
        ++n;
        busy.append(b);
        if (spec.slot) connect(b, &QPushButton::clicked, this, spec.slot);
        else connect(b, &QPushButton::clicked, this, &CGVKCalDlg::reject);
    }
    top->addLayout(buttons);
    // The hidden default button takes Enter, so Enter never closes the dialog.
    auto* hidden = new QPushButton(this);
    hidden->setObjectName("1");
    hidden->setDefault(true);
    hidden->hide();

    m_pCalib = findChild<QPushButton*>("1018");
    m_pCalib->setVisible(m_debug.m_bDebug != 0);
    for (int i = 0; i < 6; ++i) m_pChoices[i]->setVisible(m_debug.m_bDebug || m_debug.m_bShow[i]);
    m_runner.SetControls(busy);
    ShowValues();
}

void CGVKCalDlg::ShowValues() {
    int port = m_pPort->findText(QString::fromStdString(m_s.m_strCom));
    if (port < 0) {
        m_pPort->addItem(QString::fromStdString(m_s.m_strCom));
        port = m_pPort->count() - 1;
    }
    m_pPort->setCurrentIndex(port);
    m_pAddr->setText(QString::number(m_s.m_iAddr));
    if (QAbstractButton* b = m_pRange->button(m_s.m_iSeleVol)) b->setChecked(true);
    if (QAbstractButton* b = m_pChoice->button(m_s.m_iSeleFreq)) b->setChecked(true);
    m_pVol->setText(orva::FormatG(m_s.m_fVol));
    m_pFreq->setText(orva::FormatG(m_s.m_fFreq));
    m_pFreq->setEnabled(m_s.m_iSeleFreq == 0);
    m_pHz->setEnabled(m_s.m_iSeleFreq == 0);
}

bool CGVKCalDlg::TakeValues() {
    GvkMainSettings s = m_s;
    if (!orva::TakeInt(m_pAddr, 0, 255, g_bEnglish, &s.m_iAddr)) return false;
    if (!orva::TakeFloat(m_pVol, g_bEnglish, &s.m_fVol)) return false;
    if (!orva::TakeFloat(m_pFreq, 45, 400, g_bEnglish, &s.m_fFreq)) return false;
    s.m_strCom = m_pPort->currentText().toStdString();
    s.m_iSeleVol = std::max(0, m_pRange->checkedId());
    s.m_iSeleFreq = std::max(0, m_pChoice->checkedId());
    m_s = s;
    return true;
}

void CGVKCalDlg::CopyLink() {
    m_comm.m_strPort = m_s.m_strCom;
    m_comm.m_iAddress = m_s.m_iAddr;
}

void CGVKCalDlg::ShowCommError(const char* step) {
    platform::ShowMessage2(g_bEnglish, std::string("通讯失败,请重试或检查通讯连接!") + step,
                           std::string("Comm. Fail,Please Check!") + step, platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
}

void CGVKCalDlg::RunCommand(std::function<int()> command, const char* step, std::function<void()> onSuccess) {
    CopyLink();
    m_runner.Run(std::move(command), [this, step, onSuccess = std::move(onSuccess)](int ok) {
        if (!ok) ShowCommError(step);
        else if (onSuccess) onSuccess();
    });
}

void CGVKCalDlg::OnSet() {
    if (!TakeValues()) return;
    const float limit = m_s.m_iSeleVol == 0 ? 150.0f : 300.0f;
    if (m_s.m_fVol < 0 || m_s.m_fVol > limit) {
        platform::ShowMessage2(g_bEnglish, "电压范围设置有误,请重新设置!", "Voltage Set error,Please modify!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    const GvkMainSettings s = m_s;
    RunCommand([this, s] { return m_comm.CmdSet(s.m_iSeleVol, s.m_fVol, s.m_iSeleFreq, s.m_fFreq); }, "[Set]");
}

void CGVKCalDlg::OnReset() {
    if (TakeValues()) RunCommand([this] { return m_comm.CmdReset(); }, "[Reset]");
}

void CGVKCalDlg::OnOutputOn() {
    if (TakeValues()) RunCommand([this] { return m_comm.CmdOutputOn(); }, "[Out_ON]");
}

void CGVKCalDlg::OnOutputOff() {
    if (TakeValues()) RunCommand([this] { return m_comm.CmdOutputOff(); }, "[Out_OFF]");
}

void CGVKCalDlg::OnRead() {
    if (!TakeValues()) return;
    auto m = std::make_shared<gvk::Measure>();
    RunCommand([this, m] { return m_comm.CmdReadMeasure(&m->hertz, &m->volts, &m->amps, &m->watts, &m->pf); },
               "[__CommData]", [this, m] {
                   m_pReading->setText(QString::fromStdString(
                       platform::FormatC("%.2fHz %.3fV,%.3fA,%.2fW", m->hertz, m->volts, m->amps, m->watts)));
               });
}

void CGVKCalDlg::OnFrequencyChoice() {
    const int choice = std::max(0, m_pChoice->checkedId());
    m_pFreq->setEnabled(choice == 0);
    m_pHz->setEnabled(choice == 0);
    TakeValues();
}

void CGVKCalDlg::OnCalibration() {
    if (!TakeValues()) return;
    CopyLink();
    if (m_runCalibration) {
        m_runCalibration();
        return;
    }
    CGVKCalibDlg dlg(m_comm, m_table, m_strAppDir, this);
    dlg.exec();
}

void CGVKCalDlg::OnAbout() {
    orva::AboutDlg about(UiText("关于 GVK_Tune", "About GVK_Tune"), UiText("GVK_Tune 1.02 版", "GVK_Tune Version 1.02"),
                         orva::kMakerWebAddress, this);
    about.exec();
}

void CGVKCalDlg::reject() {
    if (m_runner.Busy()) return;  // a command is still on the line
    // The members as they stand: values typed since the last command are not taken.
    platform::Profile profile = GvkProfile();
    m_s.Save(profile);
    m_debug.Write(m_strAppDir + "GVK_Tune.pas");
    QDialog::reject();
}

void CGVKCalDlg::closeEvent(QCloseEvent* e) {
    if (m_runner.Busy()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
