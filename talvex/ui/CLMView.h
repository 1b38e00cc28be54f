#pragma once
// Talvex's view: the curve switches and live readings in a band at the top,
// the plot below it with the result line, and the hidden curve chart that
// judges the series. It shows the document's test; running a test belongs
// to the test control, which adds its commands here.
#include <QWidget>
#include <functional>
#include <memory>

#include "LampStart.h"
#include "talvex/MeasureThread.h"
#include "talvex/TestControl.h"
#include "talvex/TestOptions.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTimer;
class QPainter;
class QPrinter;
namespace platform {
class Profile;
}
namespace orva {
class CommandRunner;
}

namespace talvex {

class CPhotometer;
class CLampSupply;
class CChartStatic;
class CLMDoc;
class CPlotDisplay;

// The commands the view answers (menu, tool bar and key ids).
enum ViewCommand : int {
    kCmdTestOptions = 32771,
    kCmdStartTest = 32773,
    kCmdStopTest = 32774,
    kCmdCursorFastLeft = 32775,
    kCmdCursorLeft = 32776,
    kCmdCursorRight = 32777,
    kCmdCursorFastRight = 32778,
    kCmdCursor = 32781,
    kCmdZoomIn = 32784,
    kCmdZoomOut = 32788,
    kCmdShowUI = 32794,
    kCmdAbnormalFilter = 32798,
};
// The chart's window (points across it) moves by 50 and stays within these.
inline constexpr int kWindowStep = 50;
inline constexpr int kWindowMin = 51;
inline constexpr int kWindowMax = 3251;

class CLMView : public QWidget {
    Q_OBJECT
public:
    // profile: where the judgement-basis dialog writes on OK (may be null).
    CLMView(CLMDoc& doc, platform::Profile* profile, QWidget* parent = nullptr);
    // A run still going is stopped and its thread waited for first.
    ~CLMView() override;

    // After a new or opened document: the chart takes the document's test and
    // the judgement basis, then the curves are drawn, judged and shown.
    void OnInitialUpdate();
    // Refills the plot and the result line from the document and the chart.
    void ShowResults();
    // Redraws and judges the chart.
    void DrawCurves();
    // The two dialogs, modal; afterwards the chart and the plot follow.
    void OnJudgeBasis();
    void OnTestInfo();
    // A curve switch was clicked.
    void OnCurveSwitch();

    // ---- test control
    // The test options dialog, modal; OK hands its values to the photometer
    // object, the run state and the chart, and reloads the head's calibration.
    void OnTestOptions();
    // Start test: calibration, the lamp switched on by the ZJ supply, the
    // ballast or the user, then the lamp-on check on a worker (the window
    // keeps answering; Stop gives up), then the measurement thread. False
    // when a step refused and nothing is under way; true while the check
    // runs or the run has started.
    bool OnStartTest();
    // The lamp-on check is under way.
    bool CheckingLamp() const;
    // Stop test: the run ends at the thread's next check. A lamp that the
    // program switched on for the test (ZJ supply, ballast) goes off; so it
    // does when an instrument fails or the run is ended (EndRun).
    void OnStopTest();
    // Ends a run for good (closing, a new or another document): clears the
    // run, waits for the thread and drops the points still on their way.
    void EndRun();
    bool Running() const;
    void OnAbnormalFilter() { m_bAbnormalFilter = !m_bAbnormalFilter; }
    int AbnormalFilterOn() const { return m_bAbnormalFilter; }
    // One entry of the measurement thread, as the progress message.
    // `redraw`: a point whose count the throttle names is drawn at once;
    // otherwise the caller draws once for a batch.
    bool OnTestProgress(const TestProgress& p, bool redraw = true);
    // ---- the curve chart's cursor and window, and its voltage/current curves
    void OnCursorMode();     // on or off, with points only
    void OnCursorLeft();     // one point
    void OnCursorRight();
    void OnCursorFastLeft();   // a twentieth of the window
    void OnCursorFastRight();
    void OnZoomIn();         // 50 points fewer across the chart, down to 51
    void OnZoomOut();        // 50 more, up to 3251
    void OnShowUI();         // with the electrical series only
    // Whether a command of the view can be given now, and its check mark.
    struct CommandUi {
        bool enabled = true;
        bool checked = false;
    };
    CommandUi CommandState(int id) const;
    // The view's command ids (the frame's menus, tool bar and keys).
    static const int kCommandIds[12];

    // The options of the next run, and the photometer object.
    TestOptions& Options() { return m_options; }
    CPhotometer& Photometer() { return *m_pPhotometer; }
    // The ballast driver of the test start and the options (the process-wide
    // one unless replaced, for tests).
    void SetLampSupply(CLampSupply* supply) { m_pSupply = supply; }
    // Readings in place of the instruments' (tests).
    void SetReaders(MeasureReaders readers) { m_readers = std::move(readers); }
    // ---- export
    // The commands: a save dialog, then the export below.
    void OnExportData();
    void OnExportPicture();
    // The series as text into the file; a file that cannot be created is told.
    bool ExportData(const QString& path);
    // The picture of the view (without its 2-pixel edge) as a 24-bit BMP or
    // JPEG by the file's extension, then shown in the desktop's viewer.
    bool ExportPicture(const QString& path);
    // How a saved picture is shown (the desktop's viewer unless replaced).
    std::function<void(const QString&)> m_openPicture;

    // ---- printing
    // The one-page report of the test on a page of the given size (device
    // units, from the origin): titles, the plot, results, maxima, the
    // judgement definitions and the test information.
    void DrawReport(QPainter& p, const QRect& page);
    // The report on the printer; false when the test holds no point or the
    // printer cannot be painted on.
    bool PrintReport(QPrinter& printer);

    // Redraws so far (tests of the throttle).
    int Redraws() const { return m_nRedraws; }

    CChartStatic* Chart() const { return m_pChart; }
    CPlotDisplay* Plot() const { return m_pPlot; }
    QLabel* ResultLine() const { return m_pLabel; }

    // Curve switches, as the check boxes hold them.
    int m_bEfficacy = 1;  // 1029
    int m_bFlux = 1;      // 1038
    int m_bCurrent = 0;   // 1028
    int m_bPower = 1;     // 1026
    int m_bVoltage = 0;   // 1027

signals:
    // A run started or ended.
    void RunStateChanged();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void CopyBasisToChart();
    void SwitchesToForm();
    void SwitchesFromForm();
    // Puts the live readings beside the switches when the width holds both,
    // else under them; gives the band above the plot the height it needs.
    int LayOutBand(int width);

    CLMDoc& m_doc;
    platform::Profile* m_pProfile;
    CChartStatic* m_pChart;
    CPlotDisplay* m_pPlot;
    QLabel* m_pLabel;
    QWidget* m_pBand;
    QWidget *m_pViewGroup, *m_pLiveGroup;
    QGridLayout* m_pBandGrid;
    int m_nBandRows = 0;  // rows of groups in the band: 1 side by side, 2 stacked
    QCheckBox *m_pFluxBox, *m_pPowerBox, *m_pVoltageBox, *m_pCurrentBox, *m_pEfficacyBox;
    QLineEdit *m_pFluxEdit, *m_pVoltageEdit, *m_pPowerEdit, *m_pCurrentEdit;
    int m_bLayoutPending = 1;  // until the first update

    // The photometer settings the view keeps in the profile's section "DA".
    void ReadPhotometerSettings();
    void WritePhotometerSettings();
    void DrainProgress();
    void Redraw();
    bool ReloadCalibration();
    void OptionsToDocument();
    bool SwitchLampOn();
    void OnLampChecked(int lit);
    void LampOff();
    void WaitForStartWorker();
    void MoveCursor(int delta);
    TestOptions m_options;
    std::unique_ptr<CPhotometer> m_pPhotometer;
    MeasureReaders m_readers;
    ProgressQueue m_queue;
    AbnormalDataFilter m_filter;
    int m_bAbnormalFilter = 0;
    int m_nRedraws = 0;
    QString m_strPicturePath;  // the last picture export
    QTimer* m_pDrainTimer = nullptr;
    CLampSupply* m_pSupply;
    LampSource m_lampSource = LampSource::Operator;  // who lit the lamp for the test under way
    // The lamp-on check and the switch-off of a lamp after a test ended early;
    // destroyed before the photometer object the check reads.
    std::unique_ptr<orva::CommandRunner> m_pStarter;
};

}  // namespace talvex
