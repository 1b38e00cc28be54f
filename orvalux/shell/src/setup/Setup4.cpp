/*
 * Edits the switch for timed testing and a list of times in minutes, one table row for each test.
 * The working copy is m_v: InitDialog shows it, the two buttons write the list straight into it
 * and redraw the table, and ReadControls adds only the check box. A number typed but not confirmed
 * with its button therefore does not reach m_v.
 */
#include "setup/Setup4.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <climits>

#include "AppGlobals.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
constexpr int kDefaultTime = 5;  // minutes, for an empty list
}

CSetup4::CSetup4(QWidget* parent) : CSetupPage(UiText("定时测试", "Timed Test"), parent) {
    setObjectName(QStringLiteral("230"));
    auto* grid = new QGridLayout(this);
    using K = Kind;
    Build(grid, {
        {K::Check, "1212", "定时测试", "Timed test", 0, 0, 3},
        {K::Label, nullptr, "测试次数:", "Number of tests:", 1, 0, 1, "1241"},
        {K::Edit, "1241", nullptr, nullptr, 1, 1},
        {K::Button, "1248", "确定次数(&N)", "Set &number", 1, 2},
        {K::Label, nullptr, "点亮后时间(分):", "Time after on (min):", 2, 0, 1, "1009"},
        {K::Edit, "1009", nullptr, nullptr, 2, 1},
        {K::Button, "1005", "设定(&S)", "&Set", 2, 2},
    });
    m_pList = new QTableWidget(this);
    m_pList->setObjectName(QStringLiteral("1038"));
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    const int widths[] = {60, 80};
    orva::SetColumns(m_pList, {UiText("第几次", "Number"), UiText("点亮后(分)", "time after on(min)")}, widths);
    grid->addWidget(m_pList, 3, 0, 1, 3);
    grid->setRowStretch(3, 1);

    connect(W<QPushButton>("1248"), &QPushButton::clicked, this, &CSetup4::OnSetCount);
    connect(W<QPushButton>("1005"), &QPushButton::clicked, this, &CSetup4::OnSetTime);
    connect(m_pList, &QTableWidget::cellClicked, this, [this](int row, int) { OnRowClicked(row); });
    // textEdited comes from typing, not from setText, so filling the fields in InitDialog or
    // OnRowClicked leaves both buttons as they are. Typing in a field brings back its own button
    // after the other button's handler has switched it off.
    connect(W<QLineEdit>("1241"), &QLineEdit::textEdited, this, [this] { W<QPushButton>("1248")->setEnabled(true); });
    connect(W<QLineEdit>("1009"), &QLineEdit::textEdited, this, [this] { W<QPushButton>("1005")->setEnabled(true); });
}

void CSetup4::InitDialog() {
    W<QCheckBox>("1212")->setChecked(m_v.timeTest != 0);
    W<QLineEdit>("1241")->setText(QString::number(m_v.times.size()));
    W<QLineEdit>("1009")->setText(QString::number(m_v.times.empty() ? kDefaultTime : m_v.times.front()));
    m_iSelRow = 0;
    FillList();
}

void CSetup4::FillList() {
    m_pList->setRowCount(int(m_v.times.size()));
    for (int i = 0; i < int(m_v.times.size()); ++i) {
        m_pList->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(platform::FormatC(" %2d", i + 1))));
        m_pList->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(platform::FormatC(" %3d", m_v.times[size_t(i)]))));
    }
}

// The row may be stale once the list has shrunk: with 3 times a stored row 5 gives 2. The inner
// max keeps the upper bound from falling below 0, which std::clamp does not allow. An empty list
// gives 0, which is no valid index, so callers test for that themselves.
int CSetup4::ClampedRow() const { return std::clamp(m_iSelRow, 0, std::max(int(m_v.times.size()) - 1, 0)); }

void CSetup4::OnSetCount() {
    int count = 0, time = 0;
    if (!orva::TakeInt(W<QLineEdit>("1241"), 0, kMaxTests, g_bEnglish, &count)) return;
    if (!orva::TakeInt(W<QLineEdit>("1009"), INT_MIN, INT_MAX, g_bEnglish, &time)) return;
    // Both fields are parsed first, so a rejected one leaves the list whole. Existing times stay
    // and only added tests take the typed time: {5, 6} with count 4 and time 8 becomes {5, 6, 8,
    // 8}; with count 1 it becomes {5}.
    m_v.times.resize(size_t(count), time);
    FillList();
    W<QPushButton>("1005")->setEnabled(false);
}

void CSetup4::OnSetTime() {
    int time = 0;
    if (!orva::TakeInt(W<QLineEdit>("1009"), INT_MIN, INT_MAX, g_bEnglish, &time)) return;
    if (!m_v.times.empty()) m_v.times[size_t(ClampedRow())] = time;
    FillList();
    W<QPushButton>("1248")->setEnabled(false);
}

void CSetup4::OnRowClicked(int row) {
    m_iSelRow = row;
    const int r = ClampedRow();
    if (r < int(m_v.times.size())) W<QLineEdit>("1009")->setText(QString::number(m_v.times[size_t(r)]));
}

bool CSetup4::ReadControls() {
    m_v.timeTest = W<QCheckBox>("1212")->isChecked() ? 1 : 0;
    return true;
}
