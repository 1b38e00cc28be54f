/*
 * Shows the grade of the current result with PASS or FAIL, above a swatch in the colour of its
 * class. OnRefresh classifies the pane's copy of the result with the document's class table and
 * passes the grade to IsFailGrade, which the measurement series uses too. Until the first refresh
 * the labels show fixed sample texts.
 */
#include "Page5.h"

#include <QApplication>

#include "FrameExtensions.h"
#include "VesmarDoc.h"
#include "ui/ColorLabel.h"

namespace {
const PaneRegistration kPane(4, MakeResultPane<CPage5>);

// Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor FromOrva(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// Each of red, green and blue turned over: readable on the swatch's colour.
QColor Complement(const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }
}  // namespace

CPage5::CPage5(CVesmarDoc& doc, QWidget* parent)
    : CResultPane(doc, parent), m_pGrade(new CColorLabel(this)), m_pSwatch(new CColorLabel(this)) {
    m_pGrade->setObjectName(QStringLiteral("1264"));
    m_pGrade->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pGrade->SetBkColor(QApplication::palette().color(QPalette::Button)).SetTextColor(QColor(0, 0, 255)).SetFontSize(40);
    m_pGrade->setText(QStringLiteral("PASS"));
    const QColor magenta(255, 0, 255);
    m_pSwatch->setObjectName(QStringLiteral("1265"));
    m_pSwatch->setAlignment(Qt::AlignCenter);
    m_pSwatch->SetBkColor(magenta).SetTextColor(Complement(magenta)).SetFontSize(20);
    m_pSwatch->setText(QStringLiteral("BIN COLOR"));
}

// A star or a minus anywhere fails the grade, as in "A*" or "B-2"; "OUT" must match as a whole and
// in capitals.
bool CPage5::IsFailGrade(const std::string& grade) {
    return grade.find('*') != std::string::npos || grade.find('-') != std::string::npos || grade == "OUT";
}

void CPage5::OnRefresh() {
    if (!m_data.m_bSpecValid) {
        // Cleared here too, so that a pass from the previous result does not linger beside the
        // dashes.
        m_bPassed = false;
        m_pGrade->setText(QStringLiteral("\n\n---"));
        m_pSwatch->SetBkColor(QColor(192, 192, 192));
        m_pSwatch->update();
        return;
    }
    const CSpecDataList& list = Doc().m_List;
    uint32_t colour = 0;
    const std::string grade = list.m_NewLEDClass.Classify(m_data, list.m_iListType, colour);
    m_bPassed = !IsFailGrade(grade);
    const QColor bk = FromOrva(colour);
    m_pSwatch->SetBkColor(bk).SetTextColor(Complement(bk));
    m_pGrade->setText("\n" + QString::fromStdString(grade) + (m_bPassed ? "\nPASS" : "\nFAIL"));
    m_pGrade->SetTextColor(m_bPassed ? QColor(0, 0, 255) : QColor(255, 0, 0));
    m_pSwatch->update();
}

void CPage5::resizeEvent(QResizeEvent* e) {
    CResultPane::resizeEvent(e);
    const int W = width(), H = height();
    // With a height of 200 the grade covers 5 to 140 and the swatch 142 to 195, leaving a gap of 2
    // and a margin of 5.
    m_pGrade->setGeometry(5, 5, std::max(0, W - 10), std::max(0, H - 65));
    m_pSwatch->setGeometry(5, H - 58, std::max(0, W - 10), 53);
}
