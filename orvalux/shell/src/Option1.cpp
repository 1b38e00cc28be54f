/*
 * Lays out the report settings as one page of a property sheet and moves their values between the
 * controls and an OptionsEdit. The constructor builds the widgets first and loads the values last;
 * OnKillActive reads everything back. Until then nothing typed or clicked on the page reaches the
 * record. A radio group is stored as the position of its chosen button, translated by Checked and
 * the three-argument Check.
 */
#include "Option1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "ui/ColorLabel.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

// Qt makes radios exclusive among those with the same parent, so the parent given here also
// decides the group, unless a layout moves the button to another widget later.
QRadioButton* Radio(QWidget* parent, const char* id, const char* zh, const char* en) {
    auto* r = new QRadioButton(UiText(zh, en), parent);
    r->setObjectName(QString::fromLatin1(id));
    return r;
}
QCheckBox* Check(QWidget* parent, const char* id, const char* zh, const char* en) {
    auto* c = new QCheckBox(UiText(zh, en), parent);
    c->setObjectName(QString::fromLatin1(id));
    return c;
}
QLineEdit* Edit(QWidget* parent, const char* id) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    return e;
}
// The checked one of a group of radios, by position; 0 when none is.
int Checked(QRadioButton* const* radios, int n) {
    // The first checked radio wins. With none checked the result is the same as for the first one,
    // which agrees with the fallback of the three-argument Check.
    for (int i = 0; i < n; ++i)
        if (radios[i]->isChecked()) return i;
    return 0;
}
// A position outside the group selects the first radio: with n = 4, both -1 and 4 give radio 0.
// The group must hold at least one button. Setting one radio clears its neighbours through Qt's
// own exclusivity.
void Check(QRadioButton* const* radios, int n, int i) { radios[i >= 0 && i < n ? i : 0]->setChecked(true); }

// A pair of radios on one line.
QWidget* SideBySide(QWidget* parent, QRadioButton* const (&radios)[2]) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding a radio to this layout makes row its parent, which turns the pair into a group of its
    // own. Left directly in the report box, the two format radios and the two number radios would
    // be one group of four, and choosing a format would clear the number label.
    for (QRadioButton* r : radios) layout->addWidget(r);
    return row;
}

// A click on the logo link.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}
    // A filter sees mouse events before the widget discards them for being disabled, so the
    // enabled test is what keeps a greyed link from acting. The cast requires that the filter is
    // installed on widgets only. The event is passed on afterwards, so the label still handles it.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(watched)->isEnabled()) m_onClick();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_onClick;
};

}  // namespace

// One editor is shared by all pages, as it is a function-local static. It is returned by
// reference, so a caller can put another function in its place; the default opens the file in the
// program the desktop has assigned to it.
COption1::LogoEditor& COption1::Editor() {
    static LogoEditor editor = [](const std::string& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    return editor;
}

COption1::COption1(OptionsEdit& edit, QWidget* parent)
    : CPropertyPage(UiText("报告选项", "Report Options"), parent), m_edit(edit) {
    setObjectName(QStringLiteral("142"));

    // Export and logo.
    auto* general = new QGroupBox(this);
    auto* g = new QGridLayout(general);
    m_pStep = new QComboBox(general);
    m_pStep->setObjectName(QStringLiteral("1074"));
    m_pStep->setEditable(true);
    m_pStep->addItems({"0.1 nm", "1.0 nm", "2.0 nm", "5.0 nm"});
    g->addWidget(new QLabel(UiText("导出光谱数据波长间隔:", "Spectrum export step:"), general), 0, 0);
    g->addWidget(m_pStep, 0, 1);
    m_pPrintLogo = Check(general, "1077", "打印公司徽标(&G) ", "Print company lo&go");
    m_pLogoPos = new QComboBox(general);
    m_pLogoPos->setObjectName(QStringLiteral("1078"));
    m_pLogoPos->addItems({UiText("左上角", "Top left"), UiText("右上角", "Top right")});
    m_pLogoLink = new CColorLabel(UiText("修改公司徽标(&M)...", "&Modify company logo..."), general);
    m_pLogoLink->setObjectName(QStringLiteral("1079"));
    // A label shows its "&" as the underlined key only with a buddy; the link
    // is its own.
    m_pLogoLink->setBuddy(m_pLogoLink);
    m_pLogoLink->SetTextColor(QColor(0, 0, 255)).SetFontUnderline(true).SetLinkCursor(QCursor(Qt::PointingHandCursor));
    // The link is the parent of the filter, which is therefore deleted with it. The lambda keeps
    // the page's pointer, which holds because the link itself lives inside the page.
    m_pLogoLink->installEventFilter(new ClickFilter(m_pLogoLink, [this] { OnEditLogo(); }));
    g->addWidget(m_pPrintLogo, 1, 0);
    g->addWidget(m_pLogoPos, 1, 1);
    g->addWidget(m_pLogoLink, 1, 2);
    m_pPageNo = Check(general, "1111", "打印第几页共几页(&D)", "Print page number an&d count");
    g->addWidget(m_pPageNo, 2, 0, 1, 3);
    // Connected before the values are loaded, so the handler can already run during loading; the
    // link and the position box it touches must exist by then.
    connect(m_pPrintLogo, &QCheckBox::toggled, this, &COption1::EnableLogo);

    // What is printed, and the diagram of the report.
    auto* print = new QGroupBox(this);
    auto* p = new QGridLayout(print);
    m_pRange[0] = Radio(print, "1145", "打印单个选择的测试报告(&O)", "Print the selected test rep&ort");
    m_pRange[1] = Radio(print, "1146", "打印所有数据以表格形式(&A)", "Print &all results as a table");
    // A box of its own inside the print box gives the diagram radios a different parent from the
    // range radios, so the two choices stay independent.
    auto* diagrams = new QGroupBox(print);
    auto* d = new QVBoxLayout(diagrams);
    // The position in the array is what gets stored, not the control id: 1 means the CIE 1976
    // diagram and 2 the tolerance chart. Reordering these lines would change the meaning of values
    // already stored.
    m_pDiagram[0] = Radio(diagrams, "1138", "打印CIE1931色品图", "Print the CIE 1931 diagram");
    m_pDiagram[1] = Radio(diagrams, "1141", "打印CIE1976色品图", "Print the CIE 1976 diagram");
    m_pDiagram[2] = Radio(diagrams, "1139", "打印色容差图", "Print the colour tolerance chart");
    m_pDiagram[3] = Radio(diagrams, "1140", "打印白光分级图", "Print the white-light zones");
    for (QRadioButton* r : m_pDiagram) d->addWidget(r);
    p->addWidget(m_pRange[0], 0, 0);
    p->addWidget(m_pRange[1], 1, 0);
    p->addWidget(diagrams, 0, 1, 3, 1);

    // The report's texts.
    auto* report = new QGroupBox(this);
    auto* r = new QGridLayout(report);
    m_pFormat[0] = Radio(report, "1214", "新版报告格式", "New report format");
    m_pFormat[1] = Radio(report, "1215", "老版通用格式", "Old general format");
    QWidget* formats = SideBySide(report, m_pFormat);
    m_pTitle = Edit(report, "1194");
    m_pNewTitle = Edit(report, "1250");
    m_pCompany = Edit(report, "1195");
    m_pAddr = Edit(report, "1196");
    m_pNType[0] = Radio(report, "1246", "产品编号", "Product number");
    m_pNType[1] = Radio(report, "1247", "检验编号", "Inspection number");
    QWidget* ntypes = SideBySide(report, m_pNType);
    m_pPrintChecker = Check(report, "1248", "打印审核人员", "Print the checker");
    m_pChecker = Edit(report, "1249");
    // The last widget of each line advances row and the one before it does not. The title label
    // goes to (1, 0) and its field to (1, 1), after which row is 2.
    int row = 0;
    r->addWidget(formats, row++, 0, 1, 2);
    r->addWidget(new QLabel(UiText("报告标题:", "Report title:"), report), row, 0);
    r->addWidget(m_pTitle, row++, 1);
    r->addWidget(new QLabel(UiText("新版报告标题:", "New-format title:"), report), row, 0);
    r->addWidget(m_pNewTitle, row++, 1);
    r->addWidget(new QLabel(UiText("公司名称:", "Company:"), report), row, 0);
    r->addWidget(m_pCompany, row++, 1);
    r->addWidget(new QLabel(UiText("公司地址:", "Address:"), report), row, 0);
    r->addWidget(m_pAddr, row++, 1);
    r->addWidget(new QLabel(UiText("编号名称:", "Number label:"), report), row, 0);
    r->addWidget(ntypes, row++, 1);
    r->addWidget(m_pPrintChecker, row, 0);
    r->addWidget(m_pChecker, row++, 1);

    auto* hint = new QLabel(UiText("可以在打印预览时,把打印报告粘贴至文字处理软件中，制作成常用电子格式文件。",
                                   "In the print preview the report can be pasted into a word processor to keep it "
                                   "as an electronic document."),
                            this);
    hint->setWordWrap(true);

    auto* top = new QVBoxLayout(this);
    top->addWidget(general);
    top->addWidget(print);
    top->addWidget(report);
    top->addWidget(hint);
    top->addStretch();

    // The values of the sheet's copy.
    const COptionData& o = edit.options;
    // The box is editable, so a stored step appears even if it is not in the list, such as "3.0
    // nm". In a fixed list setCurrentText would leave the selection alone for an unknown text.
    m_pStep->setCurrentText(QString::fromStdString(edit.exportStep));
    m_pPrintLogo->setChecked(o.m_bPrintLogo != 0);
    // Anything other than 1 shows as top left.
    m_pLogoPos->setCurrentIndex(o.m_iLogoPos == 1 ? 1 : 0);
    m_pPageNo->setChecked(o.m_bPrintPageNo != 0);
    Check(m_pRange, 2, o.m_iPrintRange);
    Check(m_pDiagram, 4, o.m_iReportDiagram);
    Check(m_pFormat, 2, edit.printG);
    Check(m_pNType, 2, edit.nType);
    m_pTitle->setText(QString::fromStdString(edit.title));
    m_pNewTitle->setText(QString::fromStdString(edit.reportTitle));
    m_pCompany->setText(QString::fromStdString(edit.company));
    m_pAddr->setText(QString::fromStdString(edit.addr));
    m_pPrintChecker->setChecked(edit.printChecker != 0);
    m_pChecker->setText(QString::fromStdString(edit.checker));
    // A new check box starts clear, so loading a zero switch emits no toggled signal. This call
    // then greys the link and the position box.
    EnableLogo();
}

// Runs on each toggle and once at the end of the constructor. Greying the position box does not
// reset it, so OnKillActive still stores its choice while the logo is off.
void COption1::EnableLogo() {
    const bool on = m_pPrintLogo->isChecked();
    m_pLogoLink->setEnabled(on);
    m_pLogoPos->setEnabled(on);
}

// An empty editor function makes the click do nothing.
void COption1::OnEditLogo() {
    if (Editor()) Editor()(AppFile("logo.bmp"));
}

// Copies all the controls into m_edit and returns true without checking any text, so this page
// never refuses to be left. The step is kept as the text shown, not as a number. Strings go back
// as UTF-8, the encoding the constructor reads them in.
bool COption1::OnKillActive() {
    COptionData& o = m_edit.options;
    m_edit.exportStep = m_pStep->currentText().toStdString();
    o.m_bPrintLogo = m_pPrintLogo->isChecked();
    o.m_iLogoPos = m_pLogoPos->currentIndex();
    o.m_bPrintPageNo = m_pPageNo->isChecked();
    o.m_iPrintRange = Checked(m_pRange, 2);
    o.m_iReportDiagram = Checked(m_pDiagram, 4);
    m_edit.printG = Checked(m_pFormat, 2);
    m_edit.nType = Checked(m_pNType, 2);
    m_edit.title = m_pTitle->text().toStdString();
    m_edit.reportTitle = m_pNewTitle->text().toStdString();
    m_edit.company = m_pCompany->text().toStdString();
    m_edit.addr = m_pAddr->text().toStdString();
    m_edit.printChecker = m_pPrintChecker->isChecked();
    m_edit.checker = m_pChecker->text().toStdString();
    return true;
}
