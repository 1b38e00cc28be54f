/*
 * Common parts for dialogs that send commands: builders for port, address and range controls, and
 * a way to run a command and act on its result. RunStep passes the command to m_runner and, once
 * it ends, either reports the failed step or continues with the next action. The dialog refuses to
 * close while a command is running.
 */
#include "ui/CommandDialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace orva {

void CommandDialog::AddHiddenDefault() {
    auto* hidden = new QPushButton(this);
    hidden->setObjectName("1");
    // With a default already set, QDialog does not promote one of the visible buttons when it is
    // shown, so Enter in a field does not set off a command.
    hidden->setDefault(true);
    hidden->hide();
}

QComboBox* CommandDialog::AddPortCombo(const char* id) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(id);
    for (int i = 1; i <= 4; ++i) combo->addItem(QString("COM%1").arg(i));
    return combo;
}

QGridLayout* CommandDialog::AddLinkRow(const char* portId, const char* addressId, QComboBox** port,
                                       QLineEdit** address) {
    auto* grid = new QGridLayout;
    *port = AddPortCombo(portId);
    *address = new QLineEdit(this);
    (*address)->setObjectName(addressId);
    grid->addWidget(new QLabel(UiText("串口:", "Port:"), this), 0, 0);
    grid->addWidget(*port, 0, 1);
    grid->addWidget(new QLabel(UiText("地址:", "Address:"), this), 0, 2);
    grid->addWidget(*address, 0, 3);
    return grid;
}

QButtonGroup* CommandDialog::AddRangeRadios(QWidget* parent) {
    auto* group = new QButtonGroup(this);
    for (int r = 0; r < 2; ++r) {
        auto* b = new QRadioButton(r == 0 ? "0-150V" : "0-300V", parent);
        b->setObjectName(r == 0 ? "1006" : "1007");
        // The button id is the range number that VoltageInRange takes.
        group->addButton(b, r);
    }
    return group;
}

void CommandDialog::AddAboutEntry(const QString& text, std::function<void()> open) {
    auto* about = new QAction(text, this);
    about->setObjectName("about");
    connect(about, &QAction::triggered, this, std::move(open));
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Both ends are allowed: 200 V fails in range 0 and passes in range 1. NaN fails the comparisons
// and is refused.
bool CommandDialog::VoltageInRange(int range, float volts) { return volts >= 0 && volts <= (range == 0 ? 150 : 300); }

void CommandDialog::RunStep(std::function<int()> command, const char* step, std::function<void()> onSuccess) {
    PrepareCommand();
    // A nonzero result means success. `step` is kept as a bare pointer until the command ends, so
    // it must live that long, as a string literal does.
    m_runner.Run(std::move(command), [this, step, onSuccess = std::move(onSuccess)](int ok) {
        if (!ok) ShowCommError(step);
        else if (onSuccess) onSuccess();
    });
}

void CommandDialog::SelectOrAdd(QComboBox* combo, const std::string& text) {
    const QString t = QString::fromStdString(text);
    // The search is exact and case-sensitive, so "com1" is added beside "COM1".
    int i = combo->findText(t);
    if (i < 0) {
        combo->addItem(t);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

void CommandDialog::closeEvent(QCloseEvent* e) {
    if (Busy()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace orva
