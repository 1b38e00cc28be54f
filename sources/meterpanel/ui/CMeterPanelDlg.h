#pragma once
// MeterPanel's dialog: board index and primary address of the power meter,
// connect (the meter's identity appears) and disconnect, readings of voltage,
// current and power appended to the display, clear. GPIB calls run off the
// user-interface thread, one at a time.
#include <memory>

#include "GpibLib.h"
#include "MeterPanelLink.h"
#include "ui/CommandDialog.h"

class CLedIndicator;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CMeterPanelDlg : public orva::CommandDialog {
    Q_OBJECT
public:
    // The GPIB library to use; the default looks for "libgpib.so".
    explicit CMeterPanelDlg(std::unique_ptr<GpibLib> lib = std::make_unique<GpibLib>(), QWidget* parent = nullptr);

    bool Connected() const { return m_link.Connected(); }
    CLedIndicator* Led() const { return m_pLed; }
    QPlainTextEdit* Display() const { return m_pDisplay; }

public slots:
    void OnConnect();
    void OnRead();
    void OnClearDisplay();
    void OnAbout();
    void reject() override;  // Exit

private:
    void Append(const std::string& text);
    void ShowState();
    void SaveSettings();

    std::unique_ptr<GpibLib> m_lib;
    MeterPanelLink m_link;
    int m_iBoard = 0, m_iPrimary = 1;
    QLineEdit *m_pBoard, *m_pPrimary;
    QPushButton* m_pConnect;
    QPlainTextEdit* m_pDisplay;
    CLedIndicator* m_pLed;
};
