/*
 * Lets the user pick the text and background colours of failed grades, each shown in a swatch
 * beside its button. Both buttons end in Choose, which turns the stored integer into a QColor,
 * runs the replaceable chooser and, if a colour was picked, updates the integer in m_edit and the
 * swatch together.
 */
#include "Option3.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ChartStatic.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
// Red is in the lowest byte and blue in the third: 255 is pure red and 16711680 pure blue. Higher
// bits are ignored.
QColor FromOrva(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int ToOrva(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
}  // namespace

COption3::ColourChooser& COption3::Chooser() {
    static ColourChooser chooser = [](QColor& colour, QWidget* parent) {
        const QColor chosen = QColorDialog::getColor(colour, parent);
        // A cancelled colour dialog returns an invalid colour; the caller's colour is then left as
        // it was.
        if (!chosen.isValid()) return false;
        colour = chosen;
        return true;
    };
    return chooser;
}

COption3::COption3(OptionsEdit& edit, QWidget* parent)
    : CPropertyPage(UiText("颜色设置", "Colours"), parent), m_edit(edit) {
    setObjectName(QStringLiteral("170"));
    auto* group = new QGroupBox(UiText("分级不合格颜色选择:", "Colours of failed grades:"), this);
    auto* g = new QGridLayout(group);
    struct Row {
        const char *swatch, *button, *zh, *en;
        // Address of the page's member that receives the swatch; the loop must fill both before
        // the colours are painted below.
        CChartStatic** out;
        void (COption3::*choose)();
    };
    const Row rows[] = {
        {"1208", "1206", "字体颜色:", "Text colour:", &m_pText, &COption3::OnChooseText},
        {"1209", "1207", "背景颜色:", "Background colour:", &m_pBack, &COption3::OnChooseBack},
    };
    int r = 0;
    for (const Row& row : rows) {
        auto* swatch = new CChartStatic(group);
        swatch->setObjectName(QString::fromLatin1(row.swatch));
        swatch->setFixedSize(60, 24);
        *row.out = swatch;
        auto* button = new QPushButton(UiText("选择", "Choose..."), group);
        button->setObjectName(QString::fromLatin1(row.button));
        connect(button, &QPushButton::clicked, this, row.choose);
        g->addWidget(new QLabel(UiText(row.zh, row.en), group), r, 0);
        g->addWidget(swatch, r, 1);
        g->addWidget(button, r, 2);
        ++r;
    }
    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addStretch();
    m_pText->FillColor(FromOrva(edit.failText));
    m_pBack->FillColor(FromOrva(edit.failBk));
}

void COption3::Choose(int& colour, CChartStatic* swatch) {
    QColor c = FromOrva(colour);
    // Works on the copy c, so an empty chooser or a cancelled choice changes neither the stored
    // value nor the swatch.
    if (!Chooser() || !Chooser()(c, this)) return;
    colour = ToOrva(c);
    swatch->FillColor(c);
}

void COption3::OnChooseText() { Choose(m_edit.failText, m_pText); }

void COption3::OnChooseBack() { Choose(m_edit.failBk, m_pBack); }
