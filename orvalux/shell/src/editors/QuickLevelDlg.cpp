/*
 * Edits the number of grading bins of one parameter and the lower and upper bound of each bin. The
 * caller fills the title, the count and the bound arrays and then calls InitDialog, which shows
 * them. A change of the count rebuilds the bin list through RefillBins, a selected row reaches
 * OnSelect, and OnModify writes the two edits back into the arrays at m_iCur. m_bShowing is set
 * while the code itself changes the widgets, so their signals do not start the same work again.
 */
#include "editors/QuickLevelDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "editors/EditorSupport.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {
// Both format texts must take exactly one int, since n is the only argument handed to asprintf.
QString Fmt(const char* zh, const char* en, int n) {
    return QString::asprintf(g_bEnglish ? en : zh, n);
}
}  // namespace

CQuickLevelDlg::CQuickLevelDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CQuickLevelDlg"));
    setWindowTitle(UiText("快速分级", "Quick Grading"));
    m_pTitle = new QLineEdit(this);
    m_pTitle->setObjectName(QStringLiteral("1174"));
    m_pTitle->setReadOnly(true);
    m_pCount = new QLineEdit(this);
    m_pCount->setObjectName(QStringLiteral("1177"));
    m_pBins = new QListWidget(this);
    m_pBins->setObjectName(QStringLiteral("1038"));
    m_pLowerLabel = new QLabel(this);
    m_pLowerLabel->setObjectName(QStringLiteral("1088"));
    m_pUpperLabel = new QLabel(this);
    m_pUpperLabel->setObjectName(QStringLiteral("1012"));
    m_pLower = new QLineEdit(this);
    m_pLower->setObjectName(QStringLiteral("1111"));
    m_pUpper = new QLineEdit(this);
    m_pUpper->setObjectName(QStringLiteral("1107"));
    QPushButton* modify = editors::MakeButton(this, {"1019", "修改(&M)", "&Modify"});

    auto* group = new QGroupBox(UiText("设置", "Settings"), this);
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(UiText("该参数分级:", "Bins of this parameter:"), group), 0, 0);
    g->addWidget(m_pCount, 0, 1);
    g->addWidget(m_pBins, 1, 0, 4, 1);
    g->addWidget(m_pLowerLabel, 1, 1);
    g->addWidget(m_pLower, 2, 1);
    g->addWidget(m_pUpperLabel, 3, 1);
    g->addWidget(m_pUpper, 4, 1);
    g->addWidget(modify, 5, 1);

    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(UiText("分级参数:", "Parameter:"), this));
    head->addWidget(m_pTitle);
    top->addLayout(head);
    top->addWidget(group);
    top->addWidget(editors::MakeButtonRow(this, {{"1", "确定(&O)", "&OK"}, {"2", "退出(&C)", "E&xit"}}));

    connect(m_pCount, &QLineEdit::textChanged, this, [this] {
        if (!m_bShowing) RefillBins();
    });
    // Clearing a list reports row -1, which names no bin and is therefore dropped here.
    connect(m_pBins, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_bShowing && row >= 0) OnSelect(row);
    });
    connect(modify, &QPushButton::clicked, this, &CQuickLevelDlg::OnModify);
}

// RefillBins is called directly because textChanged stays silent when the count text is the same
// as before; the guard keeps it from running twice when the text does change.
void CQuickLevelDlg::InitDialog() {
    m_iCur = 0;
    m_bShowing = true;
    m_pTitle->setText(QString::fromStdString(m_strTitle));
    m_pCount->setText(QString::number(m_nCount));
    m_bShowing = false;
    RefillBins();
}

void CQuickLevelDlg::RefillBins() {
    // toInt gives 0 for empty or non-numeric text, so the list is simply empty while the user is
    // between two entries.
    int count = m_pCount->text().trimmed().toInt();
    if (count > kMaxBins) {
        count = kMaxBins;
        // Without the guard, writing the capped count back would call RefillBins again from inside
        // itself.
        m_bShowing = true;
        m_pCount->setText(QString::number(count));
        m_bShowing = false;
    }
    m_bShowing = true;
    m_pBins->clear();
    for (int j = 0; j < count; ++j) m_pBins->addItem(Fmt(" 第%2d 级", "Level %d:", j));
    if (count > 0) m_pBins->setCurrentRow(count - 1);
    m_bShowing = false;
    // The row change above was muted, so the bounds are loaded here. The last bin is chosen: a
    // count of 5 gives rows 0 to 4 and selects 4. With no rows, bin 0 is shown.
    OnSelect(count > 0 ? count - 1 : 0);
}

void CQuickLevelDlg::OnSelect(int bin) {
    // Keeps m_iCur a valid index for both bound arrays, which OnModify relies on.
    if (bin < 0 || bin >= kMaxBins) return;
    m_iCur = bin;
    m_pLower->setText(orva::FormatG(m_fLower[bin]));
    m_pUpper->setText(orva::FormatG(m_fUpper[bin]));
    m_pLowerLabel->setText(Fmt("第%d级最小:", "Level%d Min:", bin));
    m_pUpperLabel->setText(Fmt("第%d级最大:", "Level%d Max:", bin));
}

void CQuickLevelDlg::OnModify() {
    float lower, upper;
    // Both numbers are read before either is stored, so one bad entry leaves the bin's old pair
    // whole.
    if (!orva::TakeFloat(m_pLower, g_bEnglish, &lower) || !orva::TakeFloat(m_pUpper, g_bEnglish, &upper)) return;
    m_fLower[m_iCur] = lower;
    m_fUpper[m_iCur] = upper;
}

void CQuickLevelDlg::accept() {
    int count;
    // Unlike the live refill, OK demands a count from 1 to kMaxBins and otherwise keeps the dialog
    // open. The bounds are already in the arrays by then; only the count is still to be taken.
    if (!orva::TakeInt(m_pCount, 1, kMaxBins, g_bEnglish, &count)) return;
    m_nCount = count;
    QDialog::accept();
}
