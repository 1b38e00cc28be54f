#pragma once
// GVK_Tune's main dialog: port and address of the source, range, frequency
// and voltage, and the commands Set, Reset, Output, Output off and Read; in
// debug mode the calibration dialog. Commands run one at a time off the
// user-interface thread; the buttons wait meanwhile.
#include <functional>
#include <string>

#include "GVKCalTable.h"
#include "GVKComm.h"
#include "GvkSettings.h"
#include "ui/CommandDialog.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CGVKCalDlg : public orva::CommandDialog {
    Q_OBJECT
public:
    // `appDir`: the program directory, where the debug file lies.
    explicit CGVKCalDlg(const std::string& appDir, QWidget* parent = nullptr);

    CGVKComm& Comm() { return m_comm; }
    CGVKCalTable& Table() { return m_table; }
    const GvkMainSettings& Settings() const { return m_s; }
    const GvkDebugFile& Debug() const { return m_debug; }
    // Opens the calibration dialog as OnCalibration does; tests replace it.
    std::function<void()> m_runCalibration;

public slots:
    void OnSet();
    void OnReset();
    void OnOutputOn();
    void OnOutputOff();
    void OnRead();
    void OnFrequencyChoice();
    void OnCalibration();
    void OnAbout();
    void reject() override;  // Exit

private:
    bool TakeValues();  // the controls into the members; false on an invalid value
    void ShowValues();
    void PrepareCommand() override;  // port and address into the link
    void ShowCommError(const char* step) override;

    std::string m_strAppDir;
    GvkMainSettings m_s;
    GvkDebugFile m_debug;
    CGVKComm m_comm;
    CGVKCalTable m_table;

    QComboBox* m_pPort;
    QLineEdit *m_pAddr, *m_pVol, *m_pFreq;
    QButtonGroup *m_pRange, *m_pChoice;
    QRadioButton* m_pChoices[6];
    QLabel *m_pHz, *m_pReading;
    QPushButton* m_pCalib;
};
