/*
 * Builds a form of seven text fields and moves their texts to and from the dialog's string
 * members. A table in the constructor creates the fields, and Fields pairs each with its string.
 * exec copies the strings into the fields before showing them, and accept copies them back.
 */
#include "CTestInfoDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "TalvexUi.h"

namespace talvex {

CTestInfoDlg::CTestInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CTestInfoDlg");
    setWindowTitle(T("测试信息", "Test information"));
    // Rows top to bottom as the form shows them: id, label, unit, field.
    const struct {
        const char* id;
        const char* zh;
        const char* en;
        const char* unit;
        // Address of the member that receives the new field, so one loop can create them all.
        QLineEdit** edit;
    } rows[] = {
        {"1016", "产品型号:", "Product model:", "", &m_pModel},
        {"1017", "产品编号:", "Product number:", "", &m_pNumber},
        {"1021", "环境温度:", "Ambient temperature:", "℃", &m_pTemperature},
        {"1022", "环境湿度:", "Ambient humidity:", "%", &m_pHumidity},
        {"1018", "测试日期:", "Test date:", "", &m_pDate},
        {"1019", "测试员:", "Tester:", "", &m_pTester},
        {"1020", "备注:", "Remark:", "", &m_pRemark},
    };
    auto* grid = new QGridLayout;
    int r = 0;
    for (const auto& row : rows) {
        *row.edit = new QLineEdit(this);
        (*row.edit)->setObjectName(row.id);
        (*row.edit)->setMinimumWidth(220);
        grid->addWidget(new QLabel(T(row.zh, row.en), this), r, 0);
        grid->addWidget(*row.edit, r, 1);
        // Only rows with a unit get a third cell.
        if (*row.unit) grid->addWidget(new QLabel(QString::fromUtf8(row.unit), this), r, 2);
        ++r;
    }
    QDialogButtonBox* buttons = OkCancelButtons(this);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);
}

// The one list behind both directions of copying: a field missing here would be neither shown nor
// taken. Its order does not matter, as each pair stands alone.
std::array<std::pair<QLineEdit*, std::string*>, 7> CTestInfoDlg::Fields() {
    return {{{m_pDate, &m_strDate},
             {m_pModel, &m_strModel},
             {m_pNumber, &m_strNumber},
             {m_pRemark, &m_strRemark},
             {m_pTester, &m_strTester},
             {m_pTemperature, &m_strTemperature},
             {m_pHumidity, &m_strHumidity}}};
}

void CTestInfoDlg::ShowMembers() {
    for (const auto& [edit, value] : Fields()) edit->setText(QString::fromStdString(*value));
}

// Refilling on each run drops what was typed before an earlier Cancel. Showing the dialog by other
// means than exec needs a call of ShowMembers first.
int CTestInfoDlg::exec() {
    ShowMembers();
    return QDialog::exec();
}

// Copies before the base class closes the dialog, so the members are current when exec returns.
void CTestInfoDlg::accept() {
    for (const auto& [edit, value] : Fields()) *value = edit->text().toStdString();
    QDialog::accept();
}

}  // namespace talvex
