/*
 * Shows the spectrum chart under a row of controls for the cursor and the graph type. m_View holds
 * the whole state of the display: the buttons, the check box and the mouse change it, then
 * DrawSpectrum passes it to the chart together with the result. Cursor visibility and graph type
 * are kept in the profile; cursor position and selection are not.
 */
#include "Page3.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>

#include "AppGlobals.h"
#include "FrameExtensions.h"
#include "VesmarDoc.h"
#include "platform/profile.h"
#include "ui/ChartStatic.h"
#include "ui/UiLanguage.h"

namespace {
const PaneRegistration kPane(3, MakeResultPane<CPage3>);

// The controls start at 3 and are 24 high, ending at 27, which leaves 3 pixels above the chart.
constexpr int kButtonRow = 30;
constexpr const char* kSection = "Page3";

struct MoveButton {
    const char* id;
    const char* text;
    int step;
};
constexpr MoveButton kMoves[4] = {{"1090", "<<", -5}, {"1091", "<", -1}, {"1092", ">", 1}, {"1093", ">>", 5}};
}  // namespace

CPage3::CPage3(CVesmarDoc& doc, QWidget* parent)
    : CResultPane(doc, parent), m_pChart(new CChartStatic(this)), m_pCursor(new QCheckBox(this)),
      m_pType(new QPushButton(this)) {
    const platform::Profile profile = OpenAppProfile();
    m_View.m_bShowCur = profile.GetInt(kSection, "ShowCur", 1);
    m_View.m_iDrawType = profile.GetInt(kSection, "DrawType", 1);

    m_pChart->setObjectName(QStringLiteral("1089"));
    // Sends the chart's mouse events through eventFilter below.
    m_pChart->installEventFilter(this);
    m_pCursor->setObjectName(QStringLiteral("1088"));
    m_pCursor->setText(orva::UiText("游标", "Cursor"));
    // Set before the signal is connected: OnCursorCheck would otherwise run here, use the move
    // buttons before they exist and write the settings back.
    m_pCursor->setChecked(m_View.m_bShowCur != 0);
    connect(m_pCursor, &QCheckBox::toggled, this, &CPage3::OnCursorCheck);
    int x = 4;
    m_pCursor->setGeometry(x, 3, m_pCursor->sizeHint().width(), 24);
    x += m_pCursor->width() + 4;
    for (int i = 0; i < 4; ++i) {
        m_pMove[i] = new QPushButton(QString::fromLatin1(kMoves[i].text), this);
        m_pMove[i]->setObjectName(QString::fromLatin1(kMoves[i].id));
        // Half the suggested width, but at least 28: a hint of 80 gives 40, a hint of 50 gives 28.
        m_pMove[i]->setGeometry(x, 3, std::max(28, m_pMove[i]->sizeHint().width() / 2), 24);
        m_pMove[i]->setEnabled(m_View.m_bShowCur != 0);
        x += m_pMove[i]->width() + 2;
        const int step = kMoves[i].step;
        connect(m_pMove[i], &QPushButton::clicked, this, [this, step] { MoveCursor(step); });
    }
    m_pType->setObjectName(QStringLiteral("1096"));
    m_pType->setText(orva::UiText("图类型", "Graph Type"));
    m_pType->setGeometry(x + 4, 3, m_pType->sizeHint().width(), 24);
    connect(m_pType, &QPushButton::clicked, this, &CPage3::OnGraphType);

    // The chart's picture keeps the size of its first drawing: make that one
    // large enough for any later size of the pane.
    LayoutChart(1500, 1500);
    DrawSpectrum();
}

// Clamped at 0, so a pane 20 high gives a chart of height 0 instead of -10.
void CPage3::LayoutChart(int W, int H) { m_pChart->setGeometry(0, kButtonRow, std::max(0, W), std::max(0, H - kButtonRow)); }

void CPage3::DrawSpectrum() { m_pChart->DrawSpectrum(m_data, &m_View, QString(), HasResult() ? 1 : 0); }

void CPage3::resizeEvent(QResizeEvent* e) {
    CResultPane::resizeEvent(e);
    LayoutChart(width(), height());
    DrawSpectrum();
}

void CPage3::OnCursorCheck(bool on) {
    m_View.m_bShowCur = on ? 1 : 0;
    DrawSpectrum();
    for (QPushButton* b : m_pMove) b->setEnabled(on);
    SaveSettings();
}

void CPage3::MoveCursor(int by) {
    m_View.m_iCursor += by;
    // Tells the chart to go by m_iCursor again and not by the last mouse position; the selection
    // shrinks to the cursor.
    m_View.m_bFromPixel = 0;
    m_View.m_iSelStart = m_View.m_iSelEnd = m_View.m_iCursor;
    DrawSpectrum();
}

void CPage3::OnGraphType() {
    // Every value other than 0 turns into 0, so an unexpected number read from the profile is gone
    // after one click.
    m_View.m_iDrawType = m_View.m_iDrawType == 0 ? 1 : 0;
    DrawSpectrum();
    SaveSettings();
}

void CPage3::SaveSettings() const {
    platform::Profile profile = OpenAppProfile();
    profile.WriteInt(kSection, "ShowCur", m_View.m_bShowCur);
    profile.WriteInt(kSection, "DrawType", m_View.m_iDrawType);
}

// A left press starts a selection and the release ends it and draws. Pressing at 120 and releasing
// at 200 leaves start 120, end 200 and pixel 200. A release outside the chart changes nothing and
// draws nothing. The event goes on to the base class in each case.
bool CPage3::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pChart && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
        const auto* me = static_cast<QMouseEvent*>(e);
        const QPoint pos = me->position().toPoint();
        // Inside the chart, edges included.
        const bool inside = pos.x() >= 0 && pos.y() >= 0 && pos.x() <= m_pChart->width() && pos.y() <= m_pChart->height();
        if (me->button() == Qt::LeftButton && inside) {
            if (e->type() == QEvent::MouseButtonPress) {
                m_View.m_iPixelX = m_View.m_iSelStart = m_View.m_iSelEnd = pos.x();
            } else {
                m_View.m_bFromPixel = 1;
                m_View.m_iPixelX = m_View.m_iSelEnd = pos.x();
                DrawSpectrum();
            }
        }
    }
    return CResultPane::eventFilter(watched, e);
}
