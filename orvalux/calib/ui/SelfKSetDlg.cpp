/*
 * Sets the self-absorption method and coefficient, and measures the coefficient with the auxiliary
 * lamp. Each of the two measurements fills a field with its photometric value and a table in the
 * engine's m_SelfCorrect, after which UpdateSelfK works out the coefficient from both fields.
 * Method 1 works with those tables and .slf files, method 2 with a single number and the named
 * list. ReadFields copies the fields into m_iMethod and m_fSelfK and runs before nearly every
 * action, so a value has to be in its field to last. Tables measured or loaded stay in the engine
 * even after Cancel.
 */
#include "SelfKSetDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "PageForm.h"
#include "SelfKSelectDlg.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;

namespace {

const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "设定", "Setting", 0, 0},
    {Ctl::Label, "", "使用方法:", "Method:", 0, 0},
    {Ctl::Combo, "1008", "", "", 0, 1, 1, 2},
    {Ctl::Label, "", "输入自吸收系数:", "Coefficient:", 1, 0},
    {Ctl::Edit, "1269", "", "", 1, 1},
    {Ctl::Button, "1247", "选择自吸收系数...", "Choose...", 2, 1},
    {Ctl::Button, "1098", "保存", "Save", 2, 2},
    {Ctl::Group, "", "测定自吸收系数", "Measure the coefficient", 1, 0},
    {Ctl::Label, "", "点亮辅助灯,测定被测灯自吸收系数:", "With the auxiliary lamp lit:", 0, 0, 1, 3},
    {Ctl::Label, "", "安装标准灯时:", "Standard lamp mounted:", 1, 0},
    {Ctl::ReadOnly, "1266", "", "", 1, 1},
    {Ctl::Button, "1190", "测试", "Test", 1, 2},
    {Ctl::Label, "", "安装被测试灯时:", "Lamp under test mounted:", 2, 0},
    {Ctl::ReadOnly, "1267", "", "", 2, 1},
    {Ctl::Button, "1191", "测试", "Test", 2, 2},
    {Ctl::Label, "", "测定的自吸收系数:", "Measured coefficient:", 3, 0},
    {Ctl::ReadOnly, "1268", "", "", 3, 1},
    {Ctl::Group, "", "", "", 2, 0},
    {Ctl::Button, "1", "确定(&O)", "&OK", 0, 1},
    {Ctl::Button, "2", "取消(&C)", "&Cancel", 0, 2},
};

const char* const kCommands[] = {"1008", "1247", "1098", "1190", "1191", "1", "2"};

calib::FileAsk SlfAsk(bool save) {
    return {save, QString::fromStdString(AppFile("cal\\*.slf")), QStringLiteral("Self files(*.slf)"),
            QStringLiteral(".slf")};
}

}  // namespace

CSelfKSetDlg::CSelfKSetDlg(CSpecEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_job(this, {std::begin(kCommands), std::end(kCommands)}) {
    setObjectName(QStringLiteral("CSelfKSetDlg"));
    setWindowTitle(calib::Text("自吸收系数设定", "Self-Absorption Coefficient"));
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    auto* method = Find<QComboBox>(this, "1008");
    // The order of these entries is the method number used throughout: 0 none, 1 spectral, 2
    // photometric.
    method->addItem(calib::Text("不使用", "None"));
    method->addItem(calib::Text("光谱法自吸收", "Spectral method"));
    method->addItem(calib::Text("光度法自吸收(推荐方法)", "Photometric method (recommended)"));
    connect(method, &QComboBox::activated, this, &CSelfKSetDlg::OnMethodChange);
    connect(Find<QPushButton>(this, "1190"), &QPushButton::clicked, this, [this] { Measure(true); });
    connect(Find<QPushButton>(this, "1191"), &QPushButton::clicked, this, [this] { Measure(false); });
    connect(Find<QPushButton>(this, "1247"), &QPushButton::clicked, this, &CSelfKSetDlg::OnSelectK);
    connect(Find<QPushButton>(this, "1098"), &QPushButton::clicked, this, &CSelfKSetDlg::OnSave);
    connect(Find<QPushButton>(this, "1"), &QPushButton::clicked, this, &CSelfKSetDlg::accept);
    connect(Find<QPushButton>(this, "2"), &QPushButton::clicked, this, &CSelfKSetDlg::reject);
}

void CSelfKSetDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The fields are filled from the members at the first show only; when the dialog is hidden and
    // shown again, what was typed stays. ShowFields has to come first, because OnMethodChange
    // reads the method back from the combo.
    if (m_bOpened) return;
    m_bOpened = true;
    ShowFields();
    OnMethodChange();
}

// A refused number leaves both members unchanged, the method included. A combo without a selection
// counts as method 0.
bool CSelfKSetDlg::ReadFields() {
    float k = 0;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1269"), g_bEnglish, &k)) return false;
    m_fSelfK = k;
    m_iMethod = std::max(Find<QComboBox>(this, "1008")->currentIndex(), 0);
    return true;
}

void CSelfKSetDlg::ShowFields() {
    Find<QComboBox>(this, "1008")->setCurrentIndex(std::clamp(m_iMethod, 0, 2));
    // "%g" keeps six significant digits: 1.0234567 shows as 1.02346, and the next ReadFields takes
    // over that rounded value.
    SetField(this, "1269", platform::FormatC("%g", double(m_fSelfK)));
}

void CSelfKSetDlg::OnMethodChange() {
    ReadFields();
    // Set again because ReadFields returns early on a bad number, and the controls below must
    // follow the combo even then.
    m_iMethod = std::max(Find<QComboBox>(this, "1008")->currentIndex(), 0);
    calib::Enable(this, "1269", m_iMethod == 2);
    calib::Enable(this, "1268", m_iMethod == 2);
    calib::Enable(this, "1247", m_iMethod != 0);
    calib::Enable(this, "1098", m_iMethod != 0);
}

// The same path serves both lamps, and they can be measured in either order or repeated singly.
// Field and table are both filled whatever the method, so one pair of measurements serves methods
// 1 and 2. A shot that did not end as Measured leaves the earlier values in place.
void CSelfKSetDlg::Measure(bool standard) {
    if (m_job.Busy() || !ReadFields()) return;
    m_job.Run([this] { return calib::MeasureAuxLamp(m_engine); },
              [this, standard](calib::LampShot& shot) {
                  if (shot.end == calib::ShotEnd::Failed)
                      platform::ShowMessage2(g_bEnglish, "SPEC_DoScan 采样失败!", "SPEC_DoScan Sample fail!",
                                             platform::MsgButtons::Ok, platform::MsgIcon::Error);
                  if (shot.end != calib::ShotEnd::Measured) return;
                  m_SpecData = std::move(shot.data);
                  SetField(this, standard ? "1266" : "1267", FormatSignificant(m_SpecData.m_fPhSpec, 5));
                  CSelfCorrectData& r = m_engine.m_SelfCorrect;
                  // The wavelength and value arrays are filled up to this shared limit, and the
                  // count returned is stored with them.
                  constexpr int room = CSelfCorrectData::kMaxPoints;
                  if (standard)
                      r.m_nStdNum = calib::FillSelfTable(m_SpecData, r.m_fStdWL, r.m_fStdValue, room);
                  else
                      r.m_nTestNum = calib::FillSelfTable(m_SpecData, r.m_fTestWL, r.m_fTestValue, room);
                  UpdateSelfK();
              });
}

// Works from the displayed texts, so the coefficient is based on values rounded to five
// significant digits, 1234.567 entering as 1234.6. Until both lamps are measured one of the values
// is still 0. When SelfKText returns an empty text, the result field is cleared and m_fSelfK stays
// as it was.
void CSelfKSetDlg::UpdateSelfK() {
    float standard = 0, test = 0, k = 0;
    platform::ScanC(Find<QLineEdit>(this, "1266")->text().toStdString().c_str(), "%f", &standard);
    platform::ScanC(Find<QLineEdit>(this, "1267")->text().toStdString().c_str(), "%f", &test);
    const std::string text = calib::SelfKText(standard, test, &k);
    SetField(this, "1268", text);
    if (text.empty()) return;
    m_fSelfK = k;
    // Only method 2 puts the result into the input field. With another method that field keeps its
    // number, and the next ReadFields puts it back into m_fSelfK.
    if (m_iMethod == 2) SetField(this, "1269", text);
}

// Method 1 loads a file straight into the engine, without waiting for OK. Method 2 takes the
// coefficient from the list dialog, and cancelling there keeps the present one. ShowFields then
// writes it to the input field.
void CSelfKSetDlg::OnSelectK() {
    if (m_job.Busy() || !ReadFields()) return;
    if (m_iMethod == 1) {
        const QString path = calib::ChooseFile(this, SlfAsk(false));
        if (path.isEmpty()) return;
        m_engine.m_SelfCorrect.Load(path.toStdString());
    } else if (m_iMethod == 2) {
        CSelfKSelectDlg dlg(this);
        if (dlg.exec() == QDialog::Accepted) m_fSelfK = dlg.K();
    }
    ShowFields();
}

void CSelfKSetDlg::OnSave() {
    if (m_job.Busy() || !ReadFields()) return;
    if (m_iMethod == 1) {
        const QString path = calib::ChooseFile(this, SlfAsk(true));
        if (path.isEmpty()) return;
        if (!m_engine.m_SelfCorrect.Save(path.toStdString()))
            platform::ShowMessage2(g_bEnglish, "保存失败!", "Save fail!");
    } else if (m_iMethod == 2) {
        // What is saved is the measured coefficient in 1268, not the one typed in 1269; without a
        // measurement nothing is added.
        float k = 0;
        const std::string measured = Find<QLineEdit>(this, "1268")->text().toStdString();
        if (measured.empty() || platform::ScanC(measured.c_str(), "%f", &k) != 1) return;
        calib::SelfKList list;
        // The list is read afresh before appending, so entries made in the selection dialog are
        // kept. Each press adds another row under the same fixed name.
        list.Load(AppFile("cal\\self_k_list.dat"));
        list.m_arK.push_back(k);
        list.m_arName.push_back("NewAdd");
        list.Save(AppFile("cal\\self_k_list.dat"));
        if (!g_bEnglish) platform::ShowMessage2(g_bEnglish, "已增加自吸收数据!", "");
    }
}

void CSelfKSetDlg::accept() {
    if (m_job.Busy() || !ReadFields()) return;
    // Methods 0 and 1 always leave with a coefficient of 1, even if the field says 1.05.
    // ShowFields writes the 1 back, so a later ReadFields does not revive the old number.
    if (m_iMethod != 2) m_fSelfK = 1.0f;
    ShowFields();
    QDialog::accept();
}

// A close request during a measurement is dropped, not postponed, so the user has to ask again
// once it has ended.
void CSelfKSetDlg::reject() {
    if (m_job.Busy()) return;  // a measurement finishes first
    QDialog::reject();
}
