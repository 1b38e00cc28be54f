/*
 * Keeps three places in step: the fields with their members, the list of lamp entries, and the
 * engine's working factors. Choosing an entry, by combo or table row, loads it into the fields and
 * passes its correction and self-absorption factors to the engine. Calibrate derives a new flux
 * factor from one photometer reading; Save writes it to the engine's file and to the list.
 * Rebuilding the widgets would fire the same signals as an operator's choice, so m_bFilling mutes
 * the handlers meanwhile. Exit stores the list and the group settings.
 */
#include "FluxMultiCalDlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "AppGlobals.h"
#include "FluxCalList.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

// Row and column numbers start again at 0, 0 after each Group entry. Button 1039 has no text here
// because the constructor sets it.
const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "", "", 0, 0, 1, 2},
    {Ctl::Label, "1213", "选择已定标标准灯类型:", "Calibrated lamp type:", 0, 0},
    {Ctl::Combo, "1208", "", "", 0, 1, 1, 3},
    {Ctl::Label, "", "已定标的标准灯:", "Calibrated lamps:", 1, 0, 1, 4},
    {Ctl::List, "1038", "", "", 2, 0, 1, 4},
    {Ctl::Button, "1018", "删除(&D)", "&Delete", 3, 3},
    {Ctl::Group, "", "", "", 1, 0},
    {Ctl::Label, "", "类型:", "Type:", 0, 0},
    {Ctl::Edit, "1174", "", "", 0, 1},
    {Ctl::Label, "", "电流(A):", "Current (A):", 1, 0},
    {Ctl::Edit, "1188", "", "", 1, 1},
    {Ctl::Label, "", "标准光通量(lm):", "Standard flux (lm):", 2, 0},
    {Ctl::Edit, "1238", "", "", 2, 1},
    {Ctl::Label, "", "定标系数:", "Factor:", 3, 0},
    {Ctl::Edit, "1207", "", "", 3, 1},
    {Ctl::Label, "1161", "修正系数:", "Correction factor:", 4, 0},
    {Ctl::Edit, "1162", "", "", 4, 1},
    {Ctl::Label, "1163", "自吸收系数:", "Self-absorption:", 5, 0},
    {Ctl::Edit, "1164", "", "", 5, 1},
    {Ctl::Button, "1189", "测量自吸收系数(&T)", "Self-absorp&tion...", 5, 2},
    {Ctl::Label, "", "测量光通量(lm):", "Measured flux (lm):", 6, 0},
    {Ctl::ReadOnly, "1239", "", "", 6, 1},
    {Ctl::Group, "", "", "", 1, 1},
    {Ctl::Button, "1067", "ZJ电源开灯", "ZJ supply on", 0, 0},
    {Ctl::Button, "1068", "校零", "Zero", 1, 0},
    {Ctl::Button, "3", "定标(&C)", "&Calibrate", 2, 0},
    {Ctl::Button, "1039", "", "", 3, 0},
    {Ctl::Button, "1098", "保存(&S)", "&Save", 4, 0},
    {Ctl::Button, "2", "退出(&E)", "&Exit", 5, 0},
};

// Typing in one of these fields enables Save, so a factor can be entered by hand without
// calibrating.
const char* const kFactorFields[] = {"1207", "1162", "1164"};

}  // namespace

CFluxMultiCalDlg::CFluxMultiCalDlg(CSpecEngine& engine, CFluxCalList& list, int selection, QWidget* parent)
    : CFluxCalWindow(engine, parent), m_list(list) {
    setObjectName(QStringLiteral("CFluxMultiCalDlg"));
    setWindowTitle(Text("光通量定标[多组]", "Flux Calibration [Groups]"));
    m_g.Load(OpenAppProfile());
    m_fModeK = engine.m_fModeFluxK;
    m_fSelfK = engine.m_fModeFluxK2;
    // Must be set before FillList, which falls back on it while the combo is still empty.
    m_iSele = selection;
    Build(kControls);
    m_pCombo = Find<QComboBox>(this, "1208");
    m_pList = Find<QTableWidget>(this, "1038");
    m_pList->setMinimumSize(640, 160);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->horizontalHeader()->setSectionsMovable(true);

    // Without the flag, each clear or refill of the combo would run OnSelectEntry on a half-built
    // list.
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling) OnSelectEntry();
    });
    connect(m_pList, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_bFilling) OnListRow(row);
    });
    connect(Find<QPushButton>(this, "1067"), &QPushButton::clicked, this, [this] {
        if (!Busy() && ReadFields()) OpenSupply(m_g.m_fCurr, true);
    });
    connect(Find<QPushButton>(this, "1068"), &QPushButton::clicked, this, [this] { Zero(true); });
    connect(Find<QPushButton>(this, "3"), &QPushButton::clicked, this, &CFluxMultiCalDlg::OnCalibrate);
    connect(Find<QPushButton>(this, "1098"), &QPushButton::clicked, this, &CFluxMultiCalDlg::OnSave);
    connect(Find<QPushButton>(this, "1018"), &QPushButton::clicked, this, &CFluxMultiCalDlg::OnDelete);
    // textEdited fires for typing but not for text set by the program, so showing an entry's
    // factors does not enable Save.
    for (const char* id : kFactorFields)
        connect(Find<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] {
            if (!Busy()) calib::Enable(this, "1098", true);
        });

    // Opening.
    calib::Enable(this, "1239", false);
    if (!g_bFluxModific) m_fModeK = 1.0f;
    for (const char* id : {"1161", "1162"}) Find<QWidget>(this, id)->setVisible(g_bFluxModific != 0);
    for (const char* id : {"1189", "1163", "1164"}) Find<QWidget>(this, id)->setVisible(g_bSelfModeK != 0);
    // These fields have to be filled before OnSelectEntry, which begins by reading them back: an
    // empty name field would replace the name just loaded from the profile.
    SetField(this, "1174", m_g.m_strName);
    SetField(this, "1188", FormatC("%g", m_g.m_fCurr));
    SetField(this, "1238", FormatC("%g", m_g.m_fFlux));
    SetField(this, "1039", Text("检验(&K)", "Check"));
    FillList();
    // FillList mutes the combo's signal, so the first entry has to be loaded by an explicit call.
    OnSelectEntry();
    calib::Enable(this, "1098", false);
}

QString CFluxMultiCalDlg::CheckText() const { return Text("检验(&k)", "Check"); }

// All six values go into locals first and reach the members only when every one has been read. A
// single bad field therefore leaves the whole previous set in place.
bool CFluxMultiCalDlg::ReadFields() {
    std::string name;
    float curr = 0, flux = 0, k = 0, modeK = 0, selfK = 0;
    if (!orva::TakeText(Find<QLineEdit>(this, "1174"), 255, g_bEnglish, &name) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1188"), g_bEnglish, &curr) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1238"), g_bEnglish, &flux) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1207"), g_bEnglish, &k) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1162"), g_bEnglish, &modeK) ||
        !orva::TakeFloat(Find<QLineEdit>(this, "1164"), g_bEnglish, &selfK))
        return false;
    m_g.m_strName = name;
    m_g.m_fCurr = curr;
    m_g.m_fFlux = flux;
    m_fK = k;
    m_fModeK = modeK;
    m_fSelfK = selfK;
    m_iSele = m_pCombo->currentIndex();
    return true;
}

// A number that does not read keeps its old value, but the name is taken as it stands, even when
// empty. The selection is refreshed from the combo as well, which OnSelectEntry and OnExit rely
// on.
void CFluxMultiCalDlg::ReadQuietly() {
    m_g.m_strName = Find<QLineEdit>(this, "1174")->text().toStdString();
    m_g.m_fCurr = QuietFloat("1188", m_g.m_fCurr);
    m_g.m_fFlux = QuietFloat("1238", m_g.m_fFlux);
    m_fK = QuietFloat("1207", m_fK);
    m_fModeK = QuietFloat("1162", m_fModeK);
    m_fSelfK = QuietFloat("1164", m_fSelfK);
    m_iSele = m_pCombo->currentIndex();
}

void CFluxMultiCalDlg::ShowFields() {
    SetField(this, "1207", FormatC("%.6f", m_fK));
    SetField(this, "1162", FormatC("%.6f", m_fModeK));
    SetField(this, "1164", FormatC("%.6f", m_fSelfK));
}

// Rebuilds the table and the combo from the list in the same order, so row i and combo item i both
// mean entry i; OnListRow depends on that.
void CFluxMultiCalDlg::FillList() {
    m_bFilling = true;
    static const int kWidths[] = {60, 120, 120, 120, 120, 120};
    m_pList->clear();
    orva::SetColumns(m_pList,
                     {Text("序号", "SN."), Text(" 类型", " Name"), Text(" 定标系数", " K"), Text(" 修正系数", " Mode K"),
                      Text(" 自吸收系数", " Self K"), Text(" 时间", " Time")},
                     kWidths);
    m_pList->setRowCount(m_list.GetSize());
    for (int i = 0; i < m_list.GetSize(); ++i) {
        const CFluxCalData& e = m_list.At(i);
        const std::string cells[] = {FormatC(" %04d", i + 1), e.m_strName,         FormatC("%.6f", e.m_fK),
                                     FormatC("%.6f", e.m_fModeK), FormatC("%.6f", e.m_fSelfK), e.m_strTime};
        for (int c = 0; c < 6; ++c) m_pList->setItem(i, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
    }
    // The combo keeps its choice (at first the one the window was given).
    int keep = m_pCombo->count() > 0 ? m_pCombo->currentIndex() : m_iSele;
    // A combo that has items but no current one also falls back on the remembered selection.
    if (keep < 0) keep = m_iSele;
    m_pCombo->clear();
    for (int i = 0; i < m_list.GetSize(); ++i)
        m_pCombo->addItem(QString::fromStdString(FormatC("%2d.  ", i + 1) + m_list.At(i).m_strName));
    // An index that no longer exists falls back to the first entry, or to -1 for an empty list.
    // With three entries and index 2 chosen, deleting one leaves indexes 0 and 1, so the choice
    // becomes 0.
    m_pCombo->setCurrentIndex(m_list.InRange(keep) ? keep : (m_list.GetSize() > 0 ? 0 : -1));
    m_iSele = m_pCombo->currentIndex();
    m_bFilling = false;
}

void CFluxMultiCalDlg::OnSelectEntry() {
    // Reading first brings the combo's new index into m_iSele. It also keeps what was typed for
    // name, current, flux and factor when no entry is chosen, as the branch below resets only the
    // other two factors.
    ReadQuietly();
    if (!m_list.InRange(m_iSele)) {
        m_iSele = -1;
        m_fModeK = 1.0f;
        m_fSelfK = 1.0f;
    } else {
        const CFluxCalData& e = m_list.At(m_iSele);
        m_fK = e.m_fK;
        m_fModeK = e.m_fModeK;
        m_fSelfK = e.m_fSelfK;
        m_g.m_strName = e.m_strName;
        m_g.m_fFlux = e.m_fStaFlux;
        m_g.m_fCurr = e.m_fCurr;
        SetField(this, "1174", e.m_strName);
        SetField(this, "1238", FormatC("%.3f", e.m_fStaFlux));
        SetField(this, "1188", FormatC("%.3f", e.m_fCurr));
    }
    // Both factors take effect in the engine at once, without a file being written. The flux
    // factor is not passed on here; OnCheckPressed does that for the chosen entry.
    m_engine.m_fModeFluxK = m_fModeK;
    m_engine.m_fModeFluxK2 = m_fSelfK;
    ShowFields();
}

void CFluxMultiCalDlg::OnListRow(int row) {
    // Delete acts on this row and not on the combo's choice. Picking an entry in the combo leaves
    // it unchanged.
    m_iListRow = row;
    if (row < 0 || row >= m_pCombo->count()) return;
    // Muting the combo keeps its signal from loading the entry once more before the explicit call
    // below.
    m_bFilling = true;
    m_pCombo->setCurrentIndex(row);
    m_bFilling = false;
    OnSelectEntry();
}

void CFluxMultiCalDlg::OnCheckPressed() {
    ReadQuietly();
    // The check reads with the factor of the chosen entry.
    if (m_list.InRange(m_iSele)) m_engine.m_fFluxK[calib::FluxEntry(m_engine.m_iTestType)] = m_list.At(m_iSele).m_fK;
}

void CFluxMultiCalDlg::OnCalibrate() {
    if (Busy() || !ReadFields()) return;
    PostStatusText(g_bEnglish ? "Get photo flux..." : "正在测试光通量...", 1, OrvaRGB(255, 0, 0));
    // The reading comes back later, so the standard flux is copied now; the factor then belongs to
    // the value that was read when the button was pressed.
    const float standard = m_g.m_fFlux;
    CalibrationReading(200, false, [this, standard](const Reading& r) {
        if (!r.ok) return;  // the status text stays
        const CSpecEngine& e = m_engine;
        const calib::FluxFactor f =
            calib::GroupFactor(standard, r.ad, e.m_fZero[std::clamp(r.range, 0, 3)], r.range, e.m_fK12, e.m_fK23, e.m_fK34);
        // A refused reading leaves the old factor in the member, the field and the engine.
        if (f.check != calib::FactorCheck::Ok) {
            // This message has only its Chinese text.
            Inform("信号太弱，无法定标,请检查！", "", true);
            return;
        }
        m_fK = f.k;
        // The new factor works in the engine straight away, so leaving without Save keeps it in
        // memory but not in the files.
        m_engine.m_fFluxK[calib::FluxEntry(m_engine.m_iTestType)] = m_fK;
        PostStatusText("", 0, 0);
        SetField(this, "1207", FormatC("%.6f", m_fK));
        // Text set by the program does not fire textEdited, so Save has to be enabled here.
        calib::Enable(this, "1098", true);
        Inform(g_bEnglish ? "OK!" : "完成定标,按'保存'保存定标数据!", FormatC("AD:%.1f", r.ad));
    });
}

void CFluxMultiCalDlg::OnSave() {
    if (Busy() || !ReadFields()) return;
    // The check reads with the engine's factors, so it is stopped before they are changed.
    StopCheck();
    m_engine.m_fModeFluxK = m_fModeK;
    m_engine.m_fModeFluxK2 = m_fSelfK;
    // One index, derived from the test type, addresses the standard flux, range and factor arrays,
    // so the three values stay together.
    const int i = calib::FluxEntry(m_engine.m_iTestType);
    m_engine.m_fStaFlux[i] = m_g.m_fFlux;
    m_engine.m_iFluxRange[i] = g_iPhRange;
    m_engine.m_fFluxK[i] = m_fK;  // as shown, so a typed factor is saved too
    m_engine.WriteFluxCal(AppFile("CAL\\Flux.cal"));

    CFluxCalData entry;
    entry.m_strTime = calib::EntryTimeNow();
    entry.m_fCurr = m_g.m_fCurr;
    entry.m_strName = m_g.m_strName;
    entry.m_fStaFlux = m_g.m_fFlux;
    entry.m_fK = m_fK;
    entry.m_fModeK = m_fModeK;
    entry.m_fSelfK = m_fSelfK;
    m_list.Put(entry);
    m_bListChanged = true;
    // After a failed write the flag stays true, so OnExit tries again even for a list file that
    // was refused on reading.
    if (m_list.Save(AppFile("Cal\\Flux_multi.cal")))
        m_bListChanged = false;
    else
        platform::ShowMessage2(g_bEnglish, "保存失败!", "Save fail!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
    calib::Enable(this, "1098", false);
    FillList();
    // With the signal muted OnSelectEntry does not run, so the fields keep the values just saved;
    // m_iSele then has to be updated by hand.
    m_bFilling = true;
    m_pCombo->setCurrentIndex(m_pCombo->count() - 1);
    m_bFilling = false;
    m_iSele = m_pCombo->currentIndex();
}

void CFluxMultiCalDlg::OnDelete() {
    if (Busy() || !m_list.InRange(m_iListRow)) return;
    if (platform::ShowMessage2(g_bEnglish, "确定删除所选定标数据?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    // The deletion is only in memory until the next Save or the exit writes the list.
    m_list.RemoveAt(m_iListRow);
    m_bListChanged = true;
    // The remembered row now points at the entry that moved up. After deleting row 1 of three,
    // another press offers the former row 2; after deleting the last row the index is out of range
    // and Delete does nothing.
    const int row = m_iListRow;
    FillList();
    m_iListRow = row;  // the row stays remembered
    OnSelectEntry();
}

void CFluxMultiCalDlg::OnExit() {
    // Reading quietly means an unreadable number cannot hold up the exit. It also settles m_iSele,
    // which the caller fetches through Selection().
    ReadQuietly();
    m_engine.m_fModeFluxK = m_fModeK;
    m_engine.m_fModeFluxK2 = m_fSelfK;
    // A list file that was refused when it was read is written over only when
    // the operator changed the list here; otherwise it stays for inspection.
    if ((!m_list.Refused() || m_bListChanged) && !m_list.Save(AppFile("Cal\\Flux_multi.cal")))
        platform::ShowMessage2(g_bEnglish, "保存失败!", "Save fail!", platform::MsgButtons::Ok, platform::MsgIcon::Error);
    platform::Profile profile = OpenAppProfile();
    m_g.Save(profile);
}
