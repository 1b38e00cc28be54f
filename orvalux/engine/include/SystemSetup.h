#pragma once
// The System Setup sheet's values and their exchange with the engine.
//
// CSpecEngine::ShowSystemSetup re-reads the timed-test file, repairs the pulse
// settings, copies the engine's settings, a few globals and the program's
// lamp-supply settings into one SystemSetupValues, and hands that copy to the
// sheet the program installed. Only when the sheet ends with OK are the edited
// values copied back (wavelength range ordered and kept inside the head's,
// list calibration entry cleared when unused), the light filter selected, the
// fixture controller given its port, and the settings and "MutiTime.dat"
// written. Cancel changes nothing but the two repairs and the re-read file.
//
// The engine knows no window: the program installs its sheet, and the
// supply settings its main window keeps, with SetSystemSetupHost.
#include <functional>
#include <string>
#include <vector>

class CSpecEngine;

// The power meter and the lamp supply (the main window's "PowerSet").
struct SetupPowerValues {
    int havePower = 0;    // electrical values from a power meter or the DC supply
    int manualPower = 0;  // electrical values typed in
    std::string powType = "QW9811/10";
    std::string powCom = "COM1";
    int souType = 2;  // 0 HLX-500B, 1 ZJ5010, 2 GVK1010B, 3 KEITHLEY
    std::string souComm = "COM1";
    int autoLamp = 0;        // switch the lamp on before a test
    int perTime = 10;        // preheat, s
    int setType = 1;         // AC range: 0 0-150 V, 1 0-300 V
    float setVol = 220.0f;   // AC voltage, V
    float setCurr = 50.0f;   // AC frequency, Hz
    int setType2 = 1;        // DC regulation: 0 voltage, 1 current
    float setVol2 = 0.0f;    // DC voltage, V
    float setCurr2 = 0.0f;   // DC current, A (mA for the KEITHLEY)
};

// How a test is measured.
struct SetupTestValues {
    int autoLimit = 60000;  // ms
    int testType = 1;       // 0 none, 1 flux, 2 illuminance, 3 intensity, 4 luminance
    int bin = 0;
    int mode = 0;  // 0 fast, 1 precise, 2 typical sample
    int par = 0;   // typical sample
    int bAtt = 0;
    int iAtt = 0;  // 0 strong (wheel 2), 1 weak (wheel 3)
    int lamp = 0;  // 0 electric light source, 1 phosphor
    int bPE = 0;   // phosphor excitation device
    int phProbe = 0;
    int trigMode = 0;  // 0 input, 1 output
    int bTrig = 0;
    float distance = 0.1f;  // m
    float intK = 1.0f;
    int angleSele = 0;  // viewing angle of luminance
    int pulseNum = 1;
    float pulseTime = 10.0f;  // ms
    float wl1 = 380.0f, wl2 = 780.0f;  // recorded range, nm
    int listCalSele = 0;
    int useListCal = 0;
};

// The timed test: on, and the times after lamp-on in minutes.
struct SetupTimedValues {
    int timeTest = 0;
    std::vector<int> times;
};

struct SetupSpecValues {
    std::string specName;
    std::string specCom = "COM1";
    int demo = 0;
    int dateType = 1;  // 0 date, 1 date and time
};

struct SetupFixtureValues {
    int have = 0;
    float setTemp = 30.0f;  // °C
    std::string com = "COM5";
    int type = 0;  // 0 "MX-100 常规", 1 "MX-100 大功率型"
};

// What the pages need to know and cannot change.
struct SetupContext {
    float headWL1 = 380.0f, headWL2 = 780.0f;  // the head's range
    int binMode = 1;                           // sensitivity ranges of the head
    int edition = 0;
    std::string specType;
    std::vector<std::string> angleNames;
    std::vector<std::string> typicalNames;
    int fromService = 0;     // opened by a service, calibration or curve dialog
    int multiCalOption = 0;  // the list calibrations are offered
    // Moves the head's filter wheel at once; called off the user-interface
    // thread. 1 when moved.
    std::function<int(int position)> moveWheel;

    bool UvHead() const { return headWL1 == 200.0f && headWL2 == 400.0f; }
    bool EndsAbove780() const { return headWL2 > 780.0f; }
};

struct SystemSetupValues {
    SetupTestValues test;
    SetupTimedValues timed;
    SetupSpecValues spec;
    SetupPowerValues power;
    SetupFixtureValues fixture;
    SetupContext context;
};

// What the program provides around the exchange.
struct SystemSetupHost {
    std::function<SetupPowerValues()> readPower;
    std::function<void(const SetupPowerValues&)> writePower;
    // Runs the sheet modally on the values; true when it ended with OK, the
    // values then holding the edits.
    std::function<bool(SystemSetupValues&)> runSheet;
    // Optional: the work after OK starts (true) and ends (false).
    std::function<void(bool)> busy;
};
// Installs the host; returns the previous one.
SystemSetupHost SetSystemSetupHost(SystemSetupHost host);

// The sheet's values from the engine, the globals and the supply settings.
SystemSetupValues CollectSystemSetup(const CSpecEngine& e, const SetupPowerValues& power);
// Copies the values back to the engine and the globals: the list calibration
// entry becomes 0 when the list calibrations are off, the recorded range is
// put in order and kept inside the head's. The supply values are the host's.
void ApplySystemSetup(CSpecEngine& e, const SystemSetupValues& v);
