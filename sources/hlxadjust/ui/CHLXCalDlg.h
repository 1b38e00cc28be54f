#pragma once
// HLX_Adjust's main dialog: port and address of the source, range, voltage
// and frequency, the commands Set, Reset, Output, Output off and Read with
// the source's readings, and in debug mode the debug dialog. Commands run one
// at a time off the user-interface thread; the buttons wait meanwhile.
#include <functional>
#include <string>

#include "HLXComm.h"
#include "HlxSettings.h"
#include "ui/CommandDialog.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

class CHLXCalDlg : public orva::CommandDialog {
    Q_OBJECT
public:
    explicit CHLXCalDlg(const std::string& appDir, QWidget* parent = nullptr);

    CHLXComm& Comm() { return m_comm; }
    const HlxMainSettings& Settings() const { return m_s; }
    int DebugMode() const { return m_bDebug; }
    // Opens the debug dialog as OnDebug does; tests replace it.
    std::function<void()> m_runDebug;

public slots:
    void OnSet();
    void OnReset();
    void OnOutputOn();
    void OnOutputOff();
    void OnRead();
    void OnDebug();
    void OnAbout();
    void reject() override;  // Exit

private:
    bool TakeValues();
    void ShowValues();
    void PrepareCommand() override;  // port and address into the link
    void ShowCommError(const char* step) override;

    std::string m_strAppDir;
    HlxMainSettings m_s;
    int m_bDebug = 0;
    CHLXComm m_comm;

    QComboBox* m_pPort;
    QLineEdit *m_pAddr, *m_pVol, *m_pFreq;
    QButtonGroup* m_pRange;
    QLineEdit* m_pRead[6];  // 1039 volts, 1040 amps, 1041 hertz, 1042 watts, 1043 power factor, 1044
};
