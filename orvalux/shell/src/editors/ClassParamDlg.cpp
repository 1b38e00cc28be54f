/*
 * Chooses the channels that a class set uses. Add and Delete change m_set as soon as they are
 * pressed and then rebuild the list from it, so a list row stays equal to a position in
 * m_set.m_arChannel. OK merely closes the dialog, as the changes are already made.
 */
#include "editors/ClassParamDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include "LevelTable.h"
#include "NewLEDClass.h"
#include "editors/EditorSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CClassParamDlg::CClassParamDlg(CNewLEDClass& set, QWidget* parent) : QDialog(parent), m_set(set) {
    setObjectName(QStringLiteral("CClassParamDlg"));
    setWindowTitle(UiText("设定分类参数", "Class Parameters"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1038"));
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("1008"));
    std::vector<std::string> titles;
    // Names and channel numbers are filled in the same order, which lets the combo index pick from
    // m_channels when Add is pressed.
    GetChannelNameList(titles, m_channels);
    for (const std::string& t : titles) m_pCombo->addItem(QString::fromStdString(t));
    m_pCombo->setCurrentIndex(0);
    QPushButton* add = editors::MakeButton(this, {"1017", "添加", "Add"});
    QPushButton* remove = editors::MakeButton(this, {"1018", "删除", "Delete"});
    auto* g = new QGridLayout(this);
    g->addWidget(m_pList, 0, 0, 3, 1);
    g->addWidget(m_pCombo, 0, 1);
    g->addWidget(add, 1, 1);
    g->addWidget(remove, 2, 1);
    g->addWidget(editors::MakeButtonRow(this, {{"1", "确定", "OK"}}), 3, 0, 1, 2);
    connect(add, &QPushButton::clicked, this, [this] {
        const int i = m_pCombo->currentIndex();
        // An empty combo has index -1.
        if (i < 0 || i >= int(m_channels.size())) return;
        m_set.AddChannel(m_channels[size_t(i)]);
        Refill();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_pList->currentRow();
        if (row < 0) return;
        m_set.RemoveChannel(row);
        Refill();
    });
    Refill();
}

void CClassParamDlg::Refill() {
    // Built again from the set, so the list shows what AddChannel or RemoveChannel really left
    // there.
    m_pList->clear();
    for (int ch : m_set.m_arChannel) m_pList->addItem(QString::fromStdString(GetChannelTitle(ch)));
}
