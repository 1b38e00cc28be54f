#pragma once
// GVK_Tune's calibration dialog: the coefficient table with its file, upload
// and download, the source's address, and the automatic calibration against
// the source's own meter or a reference meter. The calibration runs on its
// own thread; while it runs only Stop is enabled.
#include <functional>
#include <string>

#include "GvkAutoCal.h"
#include "GvkSettings.h"
#include "ui/CommandDialog.h"

class CGVKCalTable;
class CGVKComm;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
namespace orva {
class PlotWidget;
}

class CGVKCalibDlg : public orva::CommandDialog {
    Q_OBJECT
public:
    CGVKCalibDlg(CGVKComm& comm, CGVKCalTable& table, const std::string& appDir, QWidget* parent = nullptr);

    GvkAutoCal& AutoCal() { return m_autoCal; }
    const GvkCalSettings& Settings() const { return m_s; }
    const DaList& Da() const { return m_da; }
    // A calibration or a command is under way (until its end has reached the window).
    bool Busy() const override { return m_bCalibrating || m_runner.Busy(); }
    // Asks for a file name (save or open); empty: cancelled. Tests replace it.
    std::function<QString(bool save)> m_chooseFile;

public slots:
    void OnAutoCalibrate();
    void OnStop();
    void OnSaveFile();
    void OnOpenFile();
    void OnDownload();
    void OnUpload();
    void OnChangeAddress();
    void reject() override;  // Exit

private:
    bool TakeValues();
    void ShowValues();
    void FillList();
    void DrawDaCurve(const std::vector<AutoCalPoint>& points);
    void EnableControls(bool running);
    QString ChooseFile(bool save);

    CGVKComm& m_comm;
    CGVKCalTable& m_table;
    std::string m_strAppDir;
    GvkCalSettings m_s;
    DaList m_da;
    bool m_bDaRefused = false;
    bool m_bCalibrating = false;
    GvkAutoCal m_autoCal;

    QComboBox *m_pType, *m_pPort;
    QLineEdit *m_pDelay, *m_pNewAddr;
    QCheckBox *m_pCheck, *m_pSelf;
    QTableWidget* m_pList;
    orva::PlotWidget* m_pChart;
    QProgressBar* m_pProgress;
    QLabel* m_pStatus;
};
