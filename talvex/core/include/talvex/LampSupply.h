#pragma once
// Talvex's driver of the BT2401 electronic ballast: its port, its limits
// ("limit.set"), the lamp types with their rated values ("btsta.dat"), a
// second lamp table ("GBsta.dat"), the settings last checked, and the five
// commands. One process-wide object, g_LampSupply; the ballast dialogs and the
// test start use it.
//
// The warm-up exchange runs on a worker thread; the user-interface thread only
// sets the stop request. Every other command runs on one thread at a time.
#include <atomic>
#include <string>
#include <vector>

#include "Serial.h"
#include "bt2401/Bt2401.h"

namespace talvex {

// One rated entry of a lamp type, with the lamp current it allows (mA).
struct LampEntry {
    float power = 0;         // rated power, W
    float current = 0;       // rated current, A
    float voltage = 0;       // rated voltage Us, V
    float currentMin = 0;    // allowed lamp current, mA
    float currentMax = 0;
};

struct LampType {
    std::string name;  // one word of the file, at most kMaxLampName bytes
    std::vector<LampEntry> entries;
};

// A row of "GBsta.dat".
struct LampDataRow {
    float power = 0, voltage = 0, current = 0, resistance = 0;
};

class CLampSupply {
public:
    static constexpr int kMaxTypes = 10;
    static constexpr int kMaxEntries = 100;
    static constexpr int kMaxDataRows = 100;
    static constexpr size_t kMaxLampName = 63;

    explicit CLampSupply(const SerialOptions& form = Serial::TalvexForm());
    virtual ~CLampSupply();

    // The files, from the program directory. "limit.set" is opened by exactly
    // that name (another program keeps a "Limit.set" of its own); a missing or
    // damaged file sets the defaults, says so and gives 0.
    int ReadLimitSet(const std::string& directory);
    // A missing or damaged file says so and gives 0; the tables stay as they were.
    int ReadBTsta();
    int ReadGBsta();

    // Stores the five settings and checks them against the limits; 0 (after
    // its message) when they are refused.
    int CheckLimits(float P, float Irated, float F, float V, float C);

    // 0 done, 1 port or handshake failure, 2 stopped by the user, 3 the
    // ballast answered 'F', 4 'B', 5 'P'.
    int Exchange();
    // Up to three exchanges while they fail, then the message of the last
    // code. A stop by the user is final: no further attempt, no message.
    int ExchangeRetry();
    // 1 when the ballast answered with the complement.
    int Stop();
    int Reset();
    int AuxTriggerOn();
    int AuxTriggerOff();
    // Up to three attempts, then "Communication fail!" (the trigger forms only
    // when `report` is nonzero) and 0.
    int StopRetry();
    int ResetRetry();
    int AuxTriggerOnRetry(int report);
    int AuxTriggerOffRetry(int report);

    // The settings last stored by CheckLimits.
    bt2401::Settings Settings() const;

    std::string m_strPort = "COM2";
    std::atomic<int> m_bStop{0};  // set by the warm-up dialog's cancel
    float m_fL = 0.5f;            // tolerance of the allowed current range
    std::vector<LampType> m_types;
    std::vector<LampDataRow> m_gbRows;
    // limit.set
    float m_fVolMin = 0, m_fVolMax = 600;
    float m_fFreqMin = 20, m_fFreqMax = 30;
    float m_fCurrMin = 0, m_fCurrMax = 600;
    // The settings of the last CheckLimits.
    float m_fP = 0, m_fIrated = 0, m_fF = 0, m_fV = 0, m_fC = 0;

    // Directory of btsta.dat and GBsta.dat, with a trailing '/' (the program directory).
    std::string m_strDir;

private:
    int Letter(uint8_t letter, int timeoutMs);
    int Retry(int (CLampSupply::*command)(), int report);
    Serial m_serial;
};

// The allowed lamp current of a rated current (A) with tolerance L, in mA:
// (1 - L) and (1 + L) times the current, each rounded up to a multiple of
// 10 mA, then held within the limits' current range.
void AllowedCurrent(float ratedA, float L, float limitMin, float limitMax, float* minMa, float* maxMa);

// The process-wide ballast driver.
extern CLampSupply g_LampSupply;

}  // namespace talvex
