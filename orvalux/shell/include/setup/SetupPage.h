#pragma once
// The base of the System Setup pages. A page works on its own copy of its part
// of the sheet's values: the first time it is shown it fills its controls and
// applies its rules; leaving it (and OK) reads and checks the controls; OK
// writes the copy back into the sheet's values. A page never shown leaves its
// part as it was. Device commands run one at a time on the page's
// CommandRunner, off the user-interface thread, under the wait cursor.
//
// Pages are built from tables of controls: each control's object name is its
// id; a label may name the control it belongs to (it is enabled and shown with
// it); radios of one group are exclusive and checked by their order in it.
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "SupplySetup.h"
#include "SystemSetup.h"
#include "ui/CommandRunner.h"
#include "ui/PropertyPage.h"

class QButtonGroup;
class QGridLayout;

class CSetupPage : public CPropertyPage {
    Q_OBJECT
public:
    explicit CSetupPage(const QString& caption, QWidget* parent = nullptr);

    // Takes the sheet's working copy (it must outlive the page's use of it).
    void Bind(SystemSetupValues* values);
    bool Initialised() const { return m_bInit; }
    // A device command of the page is under way.
    bool Busy() const { return m_runner.Busy(); }
    orva::CommandRunner& Runner() { return m_runner; }

    void OnSetActive() override;
    bool OnKillActive() override;
    void OnOK() override;

protected:
    enum class Kind { Label, Edit, ReadOnly, Combo, ComboList, Check, Radio, Button, Note };
    struct Control {
        Kind kind;
        const char* id;  // may be null for a label
        const char* zh;
        const char* en;
        int row, col, colSpan = 1;
        const char* buddy = nullptr;  // a label: the control it names
        int group = 0;                // a radio: its group
    };

    // The page's part of the values into its copy.
    virtual void Load(const SystemSetupValues& v) = 0;
    // Fills the controls from the copy and applies the page's rules.
    virtual void InitDialog() = 0;
    // The controls into the copy; false, after telling the operator, when a
    // value is refused.
    virtual bool ReadControls() = 0;
    // The copy back into the sheet's values.
    virtual void Store(SystemSetupValues& v) const = 0;

    const SetupContext& Context() const { return m_context; }
    void Build(QGridLayout* grid, std::initializer_list<Control> controls);
    QWidget* Widget(const char* id) const;
    template <class T>
    T* W(const char* id) const {
        return qobject_cast<T*>(Widget(id));
    }
    // The checked radio of a group by its order (-1: none), and checking one.
    int Checked(int group) const;
    void Check(int group, int index);
    // The control and its label.
    void Enable(const char* id, bool on);
    void Show(const char* id, bool on);
    void SetLabelText(const char* id, const char* zh, const char* en);

    // Runs a device command off the user-interface thread; its reply is shown
    // when it is done, then `after` runs with it.
    void RunCommand(std::function<SetupReply()> work, std::function<void(const SetupReply&)> after = {});
    static void ShowReply(const SetupReply& r);

    // Change handlers return early while the page fills its controls.
    bool m_bShowing = false;

private:
    SystemSetupValues* m_pValues = nullptr;
    SetupContext m_context;
    bool m_bInit = false;
    std::map<std::string, QWidget*> m_controls;
    std::map<std::string, QWidget*> m_labels;
    std::map<int, QButtonGroup*> m_groups;
    orva::CommandRunner m_runner;
};
