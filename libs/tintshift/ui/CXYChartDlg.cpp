/*
 * Shows the table's test points as a scatter plot in a small dialog. The constructor builds the
 * controls and then draws once from the table, which it does not keep, so later changes to the
 * table do not appear in an open chart.
 */
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "CXYDialogs.h"
#include "CXYTable.h"
#include "ui/PlotWidget.h"

void DrawCxyChart(const CXYTable& table, orva::PlotWidget* plot) {
    plot->Clear();
    // Disabled entries are plotted too, since m_iUse is not consulted.
    for (int i = 0; i < table.GetCount(); i++) plot->AddPoint(table.m_fTestX[i], table.m_fTestY[i]);
    plot->AutoScaleX();
    plot->AutoScaleY();
}

CXYChartDlg::CXYChartDlg(const CXYTable& table, int english, QWidget* parent) : QDialog(parent) {
    setObjectName("CXYChartDlg");
    setWindowTitle(english ? "Chart" : "图");
    m_pPlot = new orva::PlotWidget(this);
    m_pPlot->setObjectName("6010");
    // Entries are independent points in no meaningful order, so no line connects them.
    m_pPlot->SetJoinPoints(false);
    m_pPlot->SetAxisTitles("x", "y");
    m_pPlot->setMinimumSize(420, 320);
    auto* ok = new QPushButton(english ? "OK" : "确定", this);
    ok->setObjectName("1");
    auto* close = new QPushButton(english ? "&Close" : "关闭", this);
    close->setObjectName("2");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_pPlot, 1);
    lay->addLayout(buttons);
    DrawCxyChart(table, m_pPlot);
}
