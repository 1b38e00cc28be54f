/*
 * Edits a set of named zones, each a list of x/y corners, and draws them with a test point in a
 * chromaticity diagram. A click in the zone grid sets m_iZone, which decides what the corner grid,
 * the type-in edits and the corner buttons work on. Edits change m_set in memory, and the grids
 * and the diagram are then refreshed from it. OnOpen and OnSave move the set from and to a class
 * file and publish its path in g_strPathW. The constructor reads the test point and the path from
 * the profile, and reject() writes them back.
 */
#include "editors/WhiteClassDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "AppGlobals.h"
#include "GradingGlobals.h"
#include "ReportSettings.h"
#include "ZoneDiagram.h"
#include "editors/EditorSupport.h"
#include "editors/NameInputDlg.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/ChartStatic.h"
#include "ui/ColorLabel.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

// The built-in headers are hidden and row 0 serves as the heading instead, so entry i of a list
// sits in row i + 1 throughout this dialog.
QTableWidget* MakeGrid(QWidget* parent, const char* id, int columns) {
    auto* g = new QTableWidget(1, columns, parent);
    g->setObjectName(QString::fromLatin1(id));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::ContiguousSelection);
    return g;
}

// Grows the grid when the row does not exist yet and creates the item on first use, because
// clearContents deletes the items and a fresh cell has none.
void SetCell(QTableWidget* g, int row, int column, const QString& text) {
    if (row >= g->rowCount()) g->setRowCount(row + 1);
    QTableWidgetItem* item = g->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        g->setItem(row, column, item);
    }
    item->setText(text);
}

QString Coord(float v) { return QString::asprintf("%.4f", double(v)); }

}  // namespace

CWhiteClassDlg::CWhiteClassDlg(QWidget* parent) : EditorDialog(parent) {
    setObjectName(QStringLiteral("CWhiteClassDlg"));
    setWindowTitle(UiText("白光色品分类", "White-Light Classification"));
    const platform::Profile profile = OpenAppProfile();
    m_fX = float(std::strtod(profile.GetString("White", "X", "0.31").c_str(), nullptr));
    m_fY = float(std::strtod(profile.GetString("White", "Y", "0.31").c_str(), nullptr));
    // The section is named by the application path, and reject() writes under the same section and
    // key, so both places must change together.
    m_strPath = profile.GetString(g_strAppPath, "PathName_WCL", g_strAppPath + kDefaultZoneFile);

    m_pZones = MakeGrid(this, "1124", 2);
    m_pZones->setColumnWidth(0, 48);
    m_pZones->setColumnWidth(1, 130);
    m_pZones->setFixedWidth(200);
    m_pCorners = MakeGrid(this, "1125", 3);
    m_pCorners->setColumnWidth(0, 40);
    m_pCorners->setColumnWidth(1, 70);
    m_pCorners->setColumnWidth(2, 70);
    m_pCorners->setFixedWidth(200);
    m_pNameEdit = new editors::GridTypeIn(m_pZones, "1174");
    m_pCoordEdit = new editors::GridTypeIn(m_pCorners, "1115");
    m_pChart = new CChartStatic(this);
    m_pChart->setObjectName(QStringLiteral("1089"));
    m_pChart->setFixedSize(440, 400);
    m_pX = new QLineEdit(this);
    m_pX->setObjectName(QStringLiteral("1127"));
    m_pY = new QLineEdit(this);
    m_pY->setObjectName(QStringLiteral("1128"));
    m_pLink = new CColorLabel(QString::fromStdString(g_strAddr), this);  // the company address of the reports
    m_pLink->setObjectName(QStringLiteral("1004"));

    auto* grids = new QGridLayout;
    grids->addWidget(m_pZones, 0, 0, 1, 2);
    grids->addWidget(editors::MakeButton(this, {"1017", "添加(&A)", "&Add"}), 1, 0);
    grids->addWidget(editors::MakeButton(this, {"1018", "删除(&D)", "&Delete"}), 1, 1);
    grids->addWidget(m_pCorners, 2, 0, 1, 2);
    grids->addWidget(editors::MakeButton(this, {"1021", "添加(&T)", "Add Corne&r"}), 3, 0);
    grids->addWidget(editors::MakeButton(this, {"1022", "删除(&L)", "De&lete Corner"}), 3, 1);

    auto* point = new QHBoxLayout;
    point->addWidget(new QLabel(QStringLiteral("x:"), this));
    point->addWidget(m_pX);
    point->addWidget(new QLabel(QStringLiteral("y:"), this));
    point->addWidget(m_pY);
    point->addWidget(editors::MakeButton(this, {"1039", "判断(&C)", "&Classify"}));
    auto* right = new QVBoxLayout;
    right->addWidget(m_pChart);
    right->addLayout(point);
    auto* link = new QHBoxLayout;
    link->addWidget(new QLabel(QStringLiteral("Website:"), this));
    link->addWidget(m_pLink);
    link->addStretch();
    right->addLayout(link);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(editors::MakeButton(this, {"1140", "选择分类文件(&O)", "&Open Class File"}));
    buttons->addWidget(editors::MakeButton(this, {"1040", "保存文件(&S)", "&Save File"}));
    buttons->addWidget(editors::MakeButton(this, {"2", "退出(&E)", "&Exit"}));

    auto* body = new QHBoxLayout;
    body->addLayout(grids);
    body->addLayout(right);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);

    // Buttons are found by the id given to MakeButton above. An id changed in one place only would
    // give a null button here.
    auto button = [this](const char* id) { return findChild<QPushButton*>(QString::fromLatin1(id)); };
    connect(button("1017"), &QPushButton::clicked, this, &CWhiteClassDlg::OnAddZone);
    connect(button("1018"), &QPushButton::clicked, this, &CWhiteClassDlg::OnDeleteZone);
    connect(button("1021"), &QPushButton::clicked, this, &CWhiteClassDlg::OnAddCorner);
    connect(button("1022"), &QPushButton::clicked, this, &CWhiteClassDlg::OnDeleteCorner);
    connect(button("1039"), &QPushButton::clicked, this, &CWhiteClassDlg::Redraw);
    connect(button("1140"), &QPushButton::clicked, this, &CWhiteClassDlg::OnOpen);
    connect(button("1040"), &QPushButton::clicked, this, &CWhiteClassDlg::OnSave);
    connect(button("2"), &QPushButton::clicked, this, &CWhiteClassDlg::reject);
    connect(m_pZones, &QTableWidget::cellClicked, this, &CWhiteClassDlg::OnZoneClick);
    connect(m_pCorners, &QTableWidget::cellClicked, this, &CWhiteClassDlg::OnCornerClick);
    connect(m_pChart, &CChartStatic::Clicked, this, &CWhiteClassDlg::OnDiagramClick);
    // Typing goes straight into the set and its grid cell; the zone check covers an edit that
    // outlives its selection.
    connect(m_pNameEdit, &editors::GridTypeIn::Typed, this, [this](const QString& text) {
        if (!ZoneValid()) return;
        m_set.m_arZone[size_t(m_iZone)].m_strName = text.toStdString();
        SetCell(m_pZones, m_iZone + 1, 1, text);
    });
    connect(m_pCoordEdit, &editors::GridTypeIn::Typed, this, [this](const QString& text) {
        if (!ZoneValid() || m_iTypeCorner < 0) return;
        CWhiteZone& z = m_set.m_arZone[size_t(m_iZone)];
        if (m_iTypeCorner >= int(z.m_arX.size())) return;
        // m_arX and m_arY run in parallel, so one corner index serves both and m_bTypeY only picks
        // the array. Text that strtod cannot read is stored as 0.
        float& v = m_bTypeY ? z.m_arY[size_t(m_iTypeCorner)] : z.m_arX[size_t(m_iTypeCorner)];
        v = float(std::strtod(text.toUtf8().constData(), nullptr));
        const int column = m_bTypeY ? 2 : 1;
        SetCell(m_pCorners, m_iTypeCorner + 1, column, Coord(v));
        // The marked range is the typed cell and its left neighbour: columns 0 to 1 for x, 1 to 2
        // for y.
        m_pCorners->setRangeSelected(QTableWidgetSelectionRange(m_iTypeCorner + 1, column - 1, m_iTypeCorner + 1, column),
                                     true);
        Redraw();
    });

    // The global path has to name this dialog's file before the load, since the set is read
    // through it.
    if (m_strPath != g_strPathW) g_strPathW = m_strPath;
    m_set.Load(g_strPathW);
    ShowPoint();
    FillZones();
    FillCorners();
    Redraw();
    m_pLink->SetTextColor(Qt::black).SetFontUnderline(true).SetLink(true).SetLinkCursor(Qt::PointingHandCursor);
}

// The type-in edit is ended first because the rows it belongs to are about to be rebuilt.
void CWhiteClassDlg::FillZones() {
    m_pNameEdit->End();
    m_pZones->clearContents();
    // One row more than there are zones, for the heading: 3 zones give 4 rows, with zone 2 in row
    // 3.
    m_pZones->setRowCount(int(m_set.m_arZone.size()) + 1);
    SetCell(m_pZones, 0, 0, QStringLiteral("SN"));
    SetCell(m_pZones, 0, 1, UiText("分级名", "CLASS"));
    for (size_t i = 0; i < m_set.m_arZone.size(); ++i) {
        SetCell(m_pZones, int(i) + 1, 0, QString::asprintf("%4d", int(i) + 1));
        SetCell(m_pZones, int(i) + 1, 1, QString::fromStdString(m_set.m_arZone[i].m_strName));
    }
}

void CWhiteClassDlg::FillCorners() {
    m_pCoordEdit->End();
    // The rows may now belong to another zone, so a late Typed signal must find no corner to write
    // to.
    m_iTypeCorner = -1;
    m_pCorners->clearContents();
    m_pCorners->setRowCount(1);
    SetCell(m_pCorners, 0, 0, QStringLiteral("SN."));
    SetCell(m_pCorners, 0, 1, QStringLiteral("x"));
    SetCell(m_pCorners, 0, 2, QStringLiteral("y"));
    // Without a chosen zone only the heading row remains.
    if (!ZoneValid()) return;
    const CWhiteZone& z = m_set.m_arZone[size_t(m_iZone)];
    for (size_t i = 0; i < z.m_arX.size(); ++i) {
        SetCell(m_pCorners, int(i) + 1, 0, QString::number(i + 1));
        SetCell(m_pCorners, int(i) + 1, 1, Coord(z.m_arX[i]));
        SetCell(m_pCorners, int(i) + 1, 2, Coord(z.m_arY[i]));
    }
}

// Each coordinate is taken on its own. If x holds "abc" and y holds "0.33", m_fX keeps its last
// value and m_fY becomes 0.33.
void CWhiteClassDlg::ReadPoint() {
    bool okX = false, okY = false;
    const float x = m_pX->text().trimmed().toFloat(&okX);
    const float y = m_pY->text().trimmed().toFloat(&okY);
    if (okX) m_fX = x;
    if (okY) m_fY = y;
}

void CWhiteClassDlg::ShowPoint() {
    m_pX->setText(orva::FormatG(m_fX));
    m_pY->setText(orva::FormatG(m_fY));
}

// Takes the typed point first, so the diagram is drawn for what the edits show. This is also all
// that the Classify button does.
void CWhiteClassDlg::Redraw() {
    ReadPoint();
    m_set.m_fCurX = m_fX;
    m_set.m_fCurY = m_fY;
    m_pChart->DrawWhiteZoneDiagram(m_set, m_iZone);
}

void CWhiteClassDlg::OnZoneClick(int row, int) {
    // A click on the heading gives -1, which ZoneValid has to turn down before the index is used.
    m_iZone = row - 1;
    FillCorners();
    m_pZones->clearSelection();
    m_pZones->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 1), true);
    if (!ZoneValid()) {
        m_pNameEdit->End();
        return;
    }
    m_pNameEdit->Begin(row, 1, QString::fromStdString(m_set.m_arZone[size_t(m_iZone)].m_strName));
    Redraw();
}

void CWhiteClassDlg::OnCornerClick(int row, int column) {
    if (!ZoneValid()) return;
    // Set before the column is checked, so a click on the number column still marks a corner for
    // deletion. Row 3, column 0 gives m_iCorner 2 but ends the typing.
    m_iCorner = row - 1;
    const CWhiteZone& z = m_set.m_arZone[size_t(m_iZone)];
    if ((column != 1 && column != 2) || m_iCorner < 0 || m_iCorner >= int(z.m_arX.size())) {
        m_pCoordEdit->End();
        m_iTypeCorner = -1;
        return;
    }
    m_iTypeCorner = m_iCorner;
    m_bTypeY = column == 2;
    m_pCorners->clearSelection();
    m_pCorners->setRangeSelected(QTableWidgetSelectionRange(row, column - 1, row, column), true);
    const float v = m_bTypeY ? z.m_arY[size_t(m_iCorner)] : z.m_arX[size_t(m_iCorner)];
    m_pCoordEdit->Begin(row, column, Coord(v));
}

void CWhiteClassDlg::OnDiagramClick(QPoint pos) {
    const QRect rc = m_pChart->rect();
    // QRect::right() is left + width - 1, so with the 440 by 400 chart x may run from 0 to 440 and
    // y from 0 to 400, both ends included.
    if (pos.x() < rc.left() || pos.y() < rc.top() || pos.x() > rc.right() + 1 || pos.y() > rc.bottom() + 1) return;
    m_set.m_ptPick.x = pos.x();
    m_set.m_ptPick.y = pos.y();
    // Marks the click as waiting for the next drawing. It is cleared after that drawing so that
    // later redraws do not apply the same click again.
    m_set.m_bPickPending = 1;
    // The drawing turns the click into the set's current point.
    m_set.m_fCurX = m_fX;
    m_set.m_fCurY = m_fY;
    m_pChart->DrawWhiteZoneDiagram(m_set, m_iZone);
    // Copied back and shown at once, because the next Redraw reads the point from the edits and
    // would otherwise bring the old one back.
    m_fX = m_set.m_fCurX;
    m_fY = m_set.m_fCurY;
    m_set.m_bPickPending = 0;
    ShowPoint();
}

void CWhiteClassDlg::OnAddZone() {
    CNameInputDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    CWhiteZone z;
    z.m_strName = dlg.m_strName;
    // Appending leaves the positions of the other zones alone, so m_iZone still means the same
    // zone. The new one has no corners yet.
    m_set.m_arZone.push_back(std::move(z));
    FillZones();
    FillCorners();
    Redraw();
}

void CWhiteClassDlg::OnDeleteZone() {
    if (!ZoneValid()) return;
    // This reference points into the vector and is only good until the erase below.
    const std::string& name = m_set.m_arZone[size_t(m_iZone)].m_strName;
    if (platform::ShowMessage2(g_bEnglish, "确定删除 " + name + "?", "Delete " + name + "?",
                               platform::MsgButtons::OkCancel, platform::MsgIcon::Info) != platform::kIdOk)
        return;
    // m_iZone is not moved: it now names the zone that followed, or equals the size when the last
    // zone went, which ZoneValid must catch.
    m_set.m_arZone.erase(m_set.m_arZone.begin() + m_iZone);
    FillZones();
    FillCorners();
    Redraw();
}

void CWhiteClassDlg::OnAddCorner() {
    if (!ZoneValid()) return;
    CWhiteZone& z = m_set.m_arZone[size_t(m_iZone)];
    // Both arrays grow together to keep their lengths equal. The corner stays at (0, 0) until its
    // coordinates are typed.
    z.m_arX.push_back(0.0f);
    z.m_arY.push_back(0.0f);
    FillCorners();
    Redraw();
}

void CWhiteClassDlg::OnDeleteCorner() {
    if (!ZoneValid()) return;
    CWhiteZone& z = m_set.m_arZone[size_t(m_iZone)];
    // m_iCorner may stem from a heading click or from a longer list, so it is checked against the
    // present zone.
    if (m_iCorner < 0 || m_iCorner >= int(z.m_arX.size())) return;
    if (platform::ShowMessage2(g_bEnglish, "确定删除?", "Delete?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    z.m_arX.erase(z.m_arX.begin() + m_iCorner);
    z.m_arY.erase(z.m_arY.begin() + m_iCorner);
    FillCorners();
    Redraw();
}

void CWhiteClassDlg::OnOpen() {
    const std::string path = editors::ChooseFile(this, false, m_strPath, "Class files(*.WCL)", ".WCL");
    // An empty path means no file was chosen, and the set stays as it is.
    if (path.empty()) return;
    m_strPath = path;
    m_set.Load(m_strPath);
    FillZones();
    FillCorners();
    Redraw();
    g_strPathW = m_strPath;
}

void CWhiteClassDlg::OnSave() {
    const std::string path = editors::ChooseFile(this, true, m_strPath, "Class files(*.WCL)", ".WCL");
    if (path.empty()) return;
    // A failed save (said by the set) keeps the file the run reads.
    if (!m_set.Save(path)) return;
    m_strPath = path;
    g_strPathW = m_strPath;
}


// Leaving does not write the class file. The working set, unsaved edits included, goes to
// def2.TEMP, while the file under m_strPath keeps its last saved state.
void CWhiteClassDlg::reject() {
    m_set.Save(g_strAppPath + "def2.TEMP");
    // Picks up a point that was typed but not yet classified, so it is stored too. "%f" writes
    // 0.31 as 0.310000, which the constructor parses again.
    ReadPoint();
    platform::Profile profile = OpenAppProfile();
    profile.WriteString("White", "X", QString::asprintf("%f", double(m_fX)).toStdString());
    profile.WriteString("White", "Y", QString::asprintf("%f", double(m_fY)).toStdString());
    profile.WriteString(g_strAppPath, "PathName_WCL", m_strPath);
    g_strPathW = m_strPath;
    QDialog::reject();
}

