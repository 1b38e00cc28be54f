#include "Page1.h"

#include "FrameExtensions.h"
#include "SdcmChart.h"
#include "VesmarDoc.h"
#include "ui/ChartStatic.h"

namespace {
const PaneRegistration kPane(0, MakeResultPane<CPage1>);
}  // namespace

CPage1::CPage1(CVesmarDoc& doc, QWidget* parent) : CResultPane(doc, parent), m_pChart(new CChartStatic(this)) {
    m_pChart->setObjectName(QStringLiteral("1083"));
    // The chart's picture keeps the size of its first drawing: make that one
    // large enough for any later size of the pane.
    m_pChart->setGeometry(KeepProportion(1500, 1500, 5, 4));
    DrawSDCM(0, 5, 6);
}

void CPage1::DrawSDCM(int ellipse, int step1, int step2) {
    m_iEllipse = ellipse;
    m_iStep1 = step1;
    m_iStep2 = step2;
    m_pChart->DrawSDCMChart(m_data, ellipse, step1, step2);
}

void CPage1::OnRefresh() {
    const COptionData& op = Doc().m_List.m_Option;
    DrawSDCM(op.m_iSdcmStd, op.m_iSdcm1, op.m_iSdcm2);
}

void CPage1::resizeEvent(QResizeEvent* e) {
    CResultPane::resizeEvent(e);
    m_pChart->setGeometry(KeepProportion(width(), height(), 5, 4));
    DrawSDCM(m_iEllipse, m_iStep1, m_iStep2);
}
