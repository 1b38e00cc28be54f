/*
 * Edits one class: its name, its colour and a lower and upper limit for each channel passed to the
 * constructor. The name, colour and limit members have to be set before InitDialog, which copies
 * them into the controls. Selecting a row loads its limits into the two edits, and Apply writes
 * them back and rebuilds the list. The limit vectors run parallel to the channel list, so a list
 * row is an index into all three. Limits and colour change in the members at once and are not
 * rolled back on Cancel, so the caller must look at the dialog result.
 */
#include "editors/ClassLimitDlg.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "AppGlobals.h"
#include "LevelTable.h"
#include "editors/EditorSupport.h"
#include "platform/message.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
// Red sits in the low byte, then green, then blue: 0xFF8040 gives red 64, green 128, blue 255.
QColor ToQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
}  // namespace

// Returns a reference to one static function object, so assigning to it replaces the picker for
// later clicks on the swatch.
ClassColourChooser& ClassColourChoice() {
    static ClassColourChooser chooser = [](QWidget* parent, uint32_t* colour) {
        const QColor c = QColorDialog::getColor(ToQColor(*colour), parent);
        // A cancelled picker yields an invalid colour; *colour then keeps its value.
        if (!c.isValid()) return false;
        *colour = OrvaRGB(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
        return true;
    };
    return chooser;
}

CClassSwatch::CClassSwatch(QWidget* parent) : QWidget(parent) {
    setMinimumSize(140, 28);
    setCursor(Qt::PointingHandCursor);
}

void CClassSwatch::SetColour(uint32_t colour) {
    m_colour = colour;
    update();
}

QString CClassSwatch::Text() const {
    return QString::asprintf("RGB=(%d,%d,%d)", int(m_colour & 0xFF), int((m_colour >> 8) & 0xFF),
                             int((m_colour >> 16) & 0xFF));
}

void CClassSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_colour));
    // The text takes the inverted colour, with the top byte masked off: on 0x0000FF (red) it is
    // 0xFFFF00, which is cyan.
    p.setPen(ToQColor(~m_colour & 0xFFFFFFu));
    p.drawText(rect(), Qt::AlignCenter, Text());
}

void CClassSwatch::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit clicked();
}

CClassLimitDlg::CClassLimitDlg(const std::vector<int>& channels, QWidget* parent)
    : QDialog(parent), m_channels(channels), m_fLower(channels.size(), 0.0f), m_fUpper(channels.size(), 0.0f) {
    setObjectName(QStringLiteral("CClassLimitDlg"));
    setWindowTitle(UiText("上下限设置", "Class Limits"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1174"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1038"));
    m_pList->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    m_pLower = new QLineEdit(this);
    m_pLower->setObjectName(QStringLiteral("1381"));
    m_pUpper = new QLineEdit(this);
    m_pUpper->setObjectName(QStringLiteral("1382"));
    m_pModify = editors::MakeButton(this, {"1019", "修改(&A)", "&Apply"});
    m_pSwatch = new CClassSwatch(this);
    m_pSwatch->setObjectName(QStringLiteral("1265"));

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(UiText("名称:", "Name:"), this), 0, 0);
    g->addWidget(m_pName, 0, 1);
    g->addWidget(new QLabel(UiText("颜色:", "Colour:"), this), 0, 2);
    g->addWidget(m_pSwatch, 0, 3);
    g->addWidget(m_pList, 1, 0, 4, 2);
    g->addWidget(new QLabel(UiText("下限:", "Lower:"), this), 1, 2);
    g->addWidget(m_pLower, 1, 3);
    g->addWidget(new QLabel(UiText("上限:", "Upper:"), this), 2, 2);
    g->addWidget(m_pUpper, 2, 3);
    g->addWidget(m_pModify, 3, 3);
    g->addWidget(new QLabel(UiText("注: 各参数同时满足时为一类!", "Note: a class needs all its ranges at once!"), this),
                 5, 0, 1, 4);
    g->addWidget(editors::MakeButtonRow(this, {{"1", "确定", "OK"}, {"2", "取消", "Cancel"}}), 6, 0, 1, 4);

    // Refill clears and reselects the list, which raises this signal too; without the flag
    // OnSelect would run in the middle of the rebuild.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_bShowing) OnSelect();
    });
    connect(m_pModify, &QPushButton::clicked, this, &CClassLimitDlg::OnModify);
    // Filling in the name from InitDialog must not count as a change by the user.
    connect(m_pName, &QLineEdit::textChanged, this, [this] {
        if (!m_bShowing) m_bModified = true;
    });
    connect(m_pSwatch, &CClassSwatch::clicked, this, &CClassLimitDlg::OnSwatch);
}

void CClassLimitDlg::InitDialog() {
    // Vectors of another length are fitted to the channels: values present stay, added entries
    // become 0, surplus ones go.
    m_fLower.resize(m_channels.size(), 0.0f);
    m_fUpper.resize(m_channels.size(), 0.0f);
    m_bShowing = true;
    m_pName->setText(QString::fromStdString(m_strName));
    m_bShowing = false;
    m_pSwatch->SetColour(m_crColor);
    Refill();
    // Called by hand, since Refill suppresses the selection signal.
    OnSelect();
}

void CClassLimitDlg::Refill() {
    // Read before clear(), which drops the current row.
    const int selected = m_pList->currentRow();
    m_bShowing = true;
    m_pList->clear();
    for (size_t i = 0; i < m_channels.size(); ++i) {
        QString title = QString::fromStdString(GetChannelTitle(m_channels[i]));
        // Padded to 20 characters; a longer title is not cut.
        title = title.leftJustified(20, QLatin1Char(' '));
        m_pList->addItem(title + orva::FormatG(m_fLower[i]) + " - " + orva::FormatG(m_fUpper[i]));
    }
    m_pList->setCurrentRow(selected >= 0 && selected < m_pList->count() ? selected : 0);
    m_bShowing = false;
}

void CClassLimitDlg::OnSelect() {
    const int row = m_pList->currentRow();
    const bool valid = row >= 0 && row < int(m_channels.size());
    m_pLower->setEnabled(valid);
    m_pUpper->setEnabled(valid);
    m_pModify->setEnabled(valid);
    if (!valid) return;
    m_pLower->setText(orva::FormatG(m_fLower[size_t(row)]));
    m_pUpper->setText(orva::FormatG(m_fUpper[size_t(row)]));
}

void CClassLimitDlg::OnModify() {
    const int row = m_pList->currentRow();
    if (row < 0 || row >= int(m_channels.size())) return;
    float a, b;
    // Both edits must hold a number before either limit is stored, so a bad entry leaves the pair
    // unchanged.
    if (!orva::TakeFloat(m_pLower, g_bEnglish, &a) || !orva::TakeFloat(m_pUpper, g_bEnglish, &b)) return;
    // The limits may be typed in either order: 5 and 2 are stored as 2 to 5.
    m_fLower[size_t(row)] = std::min(a, b);
    m_fUpper[size_t(row)] = std::max(a, b);
    Refill();
    m_bModified = true;
}

void CClassLimitDlg::OnSwatch() {
    // The picker works on a copy, so m_crColor stays as it was when the choice is cancelled.
    uint32_t colour = m_crColor;
    if (!ClassColourChoice() || !ClassColourChoice()(this, &colour)) return;
    m_crColor = colour;
    m_pSwatch->SetColour(colour);
}

void CClassLimitDlg::accept() {
    m_strName = m_pName->text().toStdString();
    QDialog::accept();
}

// Esc and the window's close button end here as well as Cancel. Any answer but OK keeps the dialog
// open.
void CClassLimitDlg::reject() {
    if (m_bModified && platform::ShowMessage2(g_bEnglish, "确定取消?", "Are you sure?", platform::MsgButtons::OkCancel,
                                              platform::MsgIcon::Info) != platform::kIdOk)
        return;
    QDialog::reject();
}
