#pragma once
// RVZConsole's working surface: the form on which the operator sets the
// source's parameters, enters and leaves remote control, starts and stops the
// output, reads five seven-segment displays, picks presets and runs a
// burn-in. The logic and its threads live in CConsoleControl; this form
// only exchanges its values with the controls, hands commands to it, and
// shows what the threads hand back (always on the user-interface thread).
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "rvzconsole/ConsoleControl.h"
#include "rvzconsole/ViewSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class CSevenSegment;
class CToolTipEdit;
namespace platform {
class Profile;
}

namespace rvzconsole {

// What the view is made with: the login's decisions, where its settings and
// presets live, and its links.
struct ViewContext {
    ModelSetup setup;
    std::string port = "COM1";
    platform::Profile* profile = nullptr;  // section "RVZConsoleView"
    std::string programDir;                // "Settings.dat" lives here
    CFramedLink* framed = nullptr;
    ILetterLink* letter = nullptr;
    ConsoleTiming timing;
};

class CRVZConsoleView : public QWidget, public IConsoleUi {
    Q_OBJECT
public:
    explicit CRVZConsoleView(ViewContext ctx, QWidget* parent = nullptr);
    ~CRVZConsoleView() override;  // writes the form's stored values

    // The first update: controls by kind, presets, links, threads.
    void OnInitialUpdate();
    // True when the view may go now; otherwise it asks its threads to end
    // (taking the source out of remote control) and emits threadsEnded later.
    bool RequestClose();
    void SetLook(int look);

    CConsoleControl& Control() { return *m_control; }
    const Parameter& Form() const { return m_form; }
    bool BurnIn() const { return m_bBurnIn; }
    QWidget* ControlById(int id) const;
    CSevenSegment* Display(int display) const { return m_displays[display]; }
    // Reads the instrument's version off the user-interface thread; `done`
    // runs on it with the result.
    void ReadVersion(std::function<void(bool ok, std::string version)> done);

    // IConsoleUi: called on any thread, handed to the user-interface thread.
    void EnableControls(const std::vector<std::pair<int, bool>>& states) override;
    void ShowDisplays(const DisplayValues& values) override;
    void ShowSlot(const Parameter& p) override;
    void Focus(int controlId) override;
    void SetBusy(bool busy) override;
    void ToggleBurnIn(bool outputOn) override;
    void ThreadsEnded() override;

signals:
    void threadsEnded();
    void exitRequested();

public slots:
    void OnEnterRemote();
    void OnExitRemote();
    void OnSlotChange();
    void OnSetParameters();
    void OnStartOutput();
    void OnReset();
    void OnExternalCurrent();
    void OnExitProgram();
    void OnPresetManager();
    void OnPresetSelect();
    void OnBurnIn();
    void OnVoltageRangeChange();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void Build();
    // Form values from the controls (false after a message, with the focus
    // on the field) or into them.
    bool Exchange(bool fromControls);
    void FillPresetCombo();
    void SetRangeTip(int id, const QString& text);

    ViewContext m_ctx;
    ViewSettings m_settings;
    Parameter m_form;
    bool m_bBurnIn = false;
    int m_busy = 0;
    std::unique_ptr<CConsoleControl> m_control;
    std::map<int, QWidget*> m_controls;
    std::map<int, CToolTipEdit*> m_edits;  // by control id
    CSevenSegment* m_displays[kDisplayCount] = {};
    QComboBox *m_pPreset = nullptr, *m_pSlot = nullptr, *m_pRange = nullptr;
};

}  // namespace rvzconsole
