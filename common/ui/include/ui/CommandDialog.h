#pragma once
// The base of the dialogs that drive an instrument: its commands run one at a
// time on the dialog's CommandRunner, and the dialog cannot close while one
// is under way (nor while Busy() says a worker of its own runs). Helpers
// build the parts these dialogs share: buttons from a table of ids, texts and
// slots, the port and address of the instrument, the voltage ranges of the AC
// sources, a hidden default button that takes Enter.
#include <QDialog>
#include <QGridLayout>
#include <QList>
#include <QPushButton>

#include <functional>
#include <string>

#include "ui/CommandRunner.h"
#include "ui/UiLanguage.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace orva {

class CommandDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommandDialog(QWidget* parent = nullptr) : QDialog(parent) {}

    CommandRunner& Runner() { return m_runner; }
    // A command, or a worker of the dialog, is under way.
    virtual bool Busy() const { return m_runner.Busy(); }

    // One button of a table: control id, texts, slot of the dialog D.
    template <class D>
    struct Button {
        const char* id;
        const char *zh, *en;
        void (D::*slot)();
    };

protected:
    // Adds the buttons of the table to the grid, `columns` a row, connected to
    // their slots; returns them.
    template <class D, size_t N>
    QList<QWidget*> AddButtons(D* self, QGridLayout* grid, const Button<D> (&table)[N], int columns) {
        QList<QWidget*> buttons;
        for (const Button<D>& spec : table) {
            auto* b = new QPushButton(UiText(spec.zh, spec.en), this);
            b->setObjectName(spec.id);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, self, spec.slot);
            grid->addWidget(b, static_cast<int>(buttons.size()) / columns, static_cast<int>(buttons.size()) % columns);
            buttons.append(b);
        }
        return buttons;
    }
    // A hidden default button ("1") takes Enter, so Enter never closes the dialog.
    void AddHiddenDefault();
    // A serial-port choice, COM1 to COM4.
    QComboBox* AddPortCombo(const char* id);
    // The port choice and the address edit with their labels, in row 0 of a new grid.
    QGridLayout* AddLinkRow(const char* portId, const char* addressId, QComboBox** port, QLineEdit** address);
    // The radios of the voltage ranges, "0-150V" (id 1006, range 0) and
    // "0-300V" (1007, range 1), in a group whose checked id is the range.
    QButtonGroup* AddRangeRadios(QWidget* parent);
    // The window menu's About entry: on the dialog's context menu (right click).
    void AddAboutEntry(const QString& text, std::function<void()> open);
    // Whether a voltage lies within a range's span, bounds included.
    static bool VoltageInRange(int range, float volts);

    // Runs a command after PrepareCommand; on failure the dialog's
    // communication message with the step, on success `onSuccess`.
    void RunStep(std::function<int()> command, const char* step, std::function<void()> onSuccess = {});
    virtual void PrepareCommand() {}
    virtual void ShowCommError(const char* step) {}
    // Selects the entry with this text; a text not in the list is added first.
    static void SelectOrAdd(QComboBox* combo, const std::string& text);

    void closeEvent(QCloseEvent* e) override;

    CommandRunner m_runner;
};

}  // namespace orva
