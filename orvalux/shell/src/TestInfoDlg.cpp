/*
 * Edits the descriptive texts of a test record, one line edit for each entry of kFields. The
 * caller sets m_texts before exec; InitDialog copies them into the edits once, and accept copies
 * them back without checking them. The same index k addresses the table, the edits and the texts,
 * so their orders must agree.
 */
#include "TestInfoDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiLanguage.h"

using orva::UiText;

namespace {

// One row per text, in the order of kTestInfoFields: control id, label, unit;
// the grid column pair the row sits in.
struct Field {
    const char* id;
    const char* zh;
    const char* en;
    const char* unit;
    int row, column;
};
// The index decides which text an entry edits, while row and column only place it. Entry 8, the
// sample name, sits in row 1 beside entry 2, the manufacturer. A new text needs its entry at the
// matching index.
constexpr Field kFields[kTestInfoTextCount] = {
    {"1006", "样品型号:", "Model:", "", 0, 0},
    {"1043", "样品编号:", "Number:", "", 0, 1},
    {"1011", "制造厂商:", "Manufacturer:", "", 1, 0},
    {"1009", "环境温度:", "Temperature:", "℃", 2, 0},
    {"1010", "环境湿度:", "Humidity:", "%", 2, 1},
    {"1012", "测试人员:", "Tester:", "", 3, 0},
    {"1013", "测试时间:", "Test time:", "", 3, 1},
    {"1014", "备    注：", "Remark:", "", 6, 0},
    {"1174", "样品名称:", "Sample name:", "", 1, 1},
    {"1046", "依据与方法:", "Standard and method:", "", 4, 0},
    {"1045", "样品状态:", "Sample state:", "", 5, 0},
};

}  // namespace

CTestInfoDlg::CTestInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CTestInfoDlg"));
    setWindowTitle(UiText("测试信息", "Test Information"));
    auto* grid = new QGridLayout;
    for (int k = 0; k < kTestInfoTextCount; ++k) {
        const Field& f = kFields[k];
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.id));
        edit->setMinimumWidth(160);
        m_pEdits[k] = edit;
        // Each pair takes three grid columns for label, field and unit: pair 0 uses 0 to 2 and
        // pair 1 uses 3 to 5. The humidity unit therefore lands in column 3 + 2 = 5.
        const int col = f.column * 3;
        grid->addWidget(new QLabel(UiText(f.zh, f.en), this), f.row, col);
        // The texts of the last rows are long: their fields span the dialog.
        const bool wide = f.row >= 4;
        // A wide field covers columns 1 to 4, including the unit's place, so entries from row 4 on
        // must have an empty unit and no neighbour.
        grid->addWidget(edit, f.row, col + 1, 1, wide ? 4 : 1);
        if (*f.unit) grid->addWidget(new QLabel(QString::fromUtf8(f.unit), this), f.row, col + 2);
    }
    auto* box = new QDialogButtonBox(this);
    // The roles make the box emit accepted and rejected, which are connected to the dialog below.
    QPushButton* ok = box->addButton(UiText("确定(&O)", "&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(UiText("取消(&C)", "&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(box);
}

void CTestInfoDlg::InitDialog() {
    if (m_bInitDone) return;
    m_bInitDone = true;
    for (int k = 0; k < kTestInfoTextCount; ++k) m_pEdits[k]->setText(QString::fromStdString(m_texts.text[k]));
}

void CTestInfoDlg::showEvent(QShowEvent* e) {
    InitDialog();
    QDialog::showEvent(e);
}

void CTestInfoDlg::accept() {
    // Without this, accepting a dialog that was never shown would overwrite m_texts with empty
    // fields.
    InitDialog();
    for (int k = 0; k < kTestInfoTextCount; ++k) m_texts.text[k] = m_pEdits[k]->text().toStdString();
    QDialog::accept();
}
