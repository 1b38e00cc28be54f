/*
 * Checks supply settings, sends them to the chosen supply, switches its output, and runs the
 * temperature fixture, turning each outcome into a SetupReply of text and failure flag. The supply
 * functions branch on souType, and an empty reply means there is nothing for the page to show.
 * SupplySet sends the values as they stand, so the range rules hold only if CheckSupplyValues ran
 * before it. The GVK actions share one global driver object, and each of them enters remote
 * operation again before its commands.
 */
#include "SupplySetup.h"

#include <vector>

#include "GVKSupply.h"
#include "LedTempCtrl.h"
#include "SpecDevices.h"
#include "Supplies.h"

namespace {

const char* Pick(int english, const char* zh, const char* en) { return english ? en : zh; }

SetupReply Ok(int english) { return {Pick(english, "OK", "OK"), false}; }
SetupReply CommOk(int english) { return {Pick(english, "通讯成功!", "Communication OK!"), false}; }
SetupReply CommFail(int english) { return {Pick(english, "通讯失败!", "Communication Fail!"), true}; }
SetupReply CommResult(bool ok, int english) { return ok ? CommOk(english) : CommFail(english); }

// One range rule of the check: the value, its bounds, what replaces it and the message.
struct RangeRule {
    // A pointer to member lets one loop test and correct whichever field of SetupPowerValues a
    // rule names.
    float SetupPowerValues::*field;
    float min, max, replacement;
    const char *zh, *en;
};

// Both bounds are allowed values: with 45-65, 45 and 65 pass and 65.5 does not.
bool Outside(float v, float min, float max) { return v < min || v > max; }

// The GVK driver object on the page's port, in remote operation. False when
// remote operation could not be entered (the driver has said why).
bool GvkRemote(const SetupPowerValues& v, int english) {
    // Language and port are set before SetRemote, so that the connection and the driver's own
    // messages use the page's values.
    CRVZ1010MComm::s_bEnglish = english;
    g_GVKSupply.m_strPort = v.souComm;
    return g_GVKSupply.SetRemote(1) != 0;
}

// The controller of `type` opened on the port's number; null for a type with
// no controller (the factory has said so).
CMX100LEDTMP* OpenFixture(int type, const std::string& port) {
    CMX100LEDTMP* c = CMX100LEDTMP_Factory::GetInstance(type);
    if (c) c->Open(LEDTMPPortNumber(port));
    return c;
}

template <class F>
bool Tries(int n, F command) {
    // Stops at the first success and repeats at once without a pause; false means that all n tries
    // failed.
    for (int i = 0; i < n; ++i)
        if (command()) return true;
    return false;
}

SetupReply FixtureFail(int english) { return {Pick(english, "通讯失败!", "Comm. Fail!"), true}; }

}  // namespace

// Reports one violation per call and replaces the bad value in v itself; an empty string means all
// rules passed. For an HLX supply with setType 0, setVol 180 and setCurr 70, the first call sets
// setVol to 110 and returns the voltage message, the second sets setCurr to 50 and returns the
// frequency message, and the third returns empty.
std::string CheckSupplyValues(SetupPowerValues& v, int english) {
    static const RangeRule kAcVoltage[2] = {
        {&SetupPowerValues::setVol, 0, 150, 110, "电压设置错误!0-150V!", "Voltage set error!0-150V!"},
        {&SetupPowerValues::setVol, 0, 300, 220, "电压设置错误!0-300V!", "Voltage set error!0-300V!"},
    };
    // For the HLX and GVK supplies setCurr carries the frequency in Hz, not a current; SupplySet
    // hands it on in the same sense.
    static const RangeRule kHlxFrequency = {&SetupPowerValues::setCurr, 45, 65, 50, "频率设置错误!45-65Hz",
                                            "Frequence set error!45-65Hz!"};
    static const RangeRule kGvkFrequency = {&SetupPowerValues::setCurr, 40, 450, 50, "频率设置错误40-450Hz!",
                                            "Frequence set error!40-450Hz!"};
    static const RangeRule kZjCurrent = {&SetupPowerValues::setCurr2, 0, 10, 0, "ZJ5010电流设置错误!范围0-10A!",
                                         "ZJ5010 current set error!0-10A!"};
    static const RangeRule kZjVoltage = {&SetupPowerValues::setVol2, 0, 50, 0, "ZJ5010电压设置错误!范围0-50V!",
                                         "ZJ5010 voltage set error!0-50V!"};

    std::vector<const RangeRule*> rules;
    switch (v.souType) {
        case kSupplyHlx:
        case kSupplyGvk:
            // setType is the index into kAcVoltage, so it is tested before use; with another value
            // only the frequency is checked.
            if (v.setType == 0 || v.setType == 1) rules.push_back(&kAcVoltage[v.setType]);
            rules.push_back(v.souType == kSupplyHlx ? &kHlxFrequency : &kGvkFrequency);
            break;
        case kSupplyZj:
            rules = {&kZjCurrent, &kZjVoltage};
            break;
        default: break;
    }
    for (const RangeRule* r : rules) {
        float& value = v.*(r->field);
        if (!Outside(value, r->min, r->max)) continue;
        value = r->replacement;
        return Pick(english, r->zh, r->en);
    }
    return {};
}

SetupReply SupplySet(const SetupPowerValues& v, int english) {
    switch (v.souType) {
        case kSupplyHlx: return CommResult(HlxSetVI(v.souComm, v.setType, v.setVol, v.setCurr, 1) != 0, english);
        // ZjSetVI reports success as 0, while the HLX and Keithley calls report it as nonzero. The
        // last argument is 0 here and 1 in SupplyLampOn, which otherwise sends the same values.
        case kSupplyZj: return CommResult(ZjSetVI(v.souComm, v.setType2, v.setVol2, v.setCurr2, 0) == 0, english);
        case kSupplyKeithley: return CommResult(K2420Setup(v.souComm, v.setType2, v.setVol2, v.setCurr2) != 0, english);
        case kSupplyGvk: {
            if (!GvkRemote(v, english)) return {};
            CRVZ1010MComm& g = g_GVKSupply;
            g.m_iSettingsM = 1;
            // The frequency limits repeat those of kGvkFrequency and must change together with it.
            // The 0-300 V limits span both voltage ranges; the narrower 0-150 V of setType 0 is
            // kept by CheckSupplyValues.
            g.m_fFrequenceLow = 40.0f;
            g.m_fFrequenceUpper = 450.0f;
            g.m_fOutputFrequence = v.setCurr;
            g.m_fVoltageLow = 0.0f;
            g.m_fVoltageUpper = 300.0f;
            g.m_fOutputVoltage = v.setVol;
            g.m_fAlarmCurrent = 4.6f;
            g.m_fAlarmPower = 1010.0f;
            g.m_bCurrentEn = 1;
            g.m_iRangeU = v.setType;
            // Reset is also what SupplyLampOff uses to stop the output, so the parameters go to a
            // stopped source, after a pause for it to settle.
            g.Reset();
            DeviceSleep(200);
            if (g.SetParamD()) return CommOk(english);
            // A refusal of the source has been shown by the driver with its code.
            if (g.HasDeviceError()) return {};
            return {Pick(english, "设置参数失败[PC_SetParameter]!", "Set parameters fail![PC_SetParameter]!"), true};
        }
        default: return {};
    }
}

// Switches the output on. The HLX and GVK supplies answer OK on success; the other two give an
// empty reply whatever happens.
SetupReply SupplyLampOn(const SetupPowerValues& v, int english) {
    switch (v.souType) {
        case kSupplyHlx: return HlxOutputOn(v.souComm, 0) ? Ok(english) : SetupReply{};
        case kSupplyZj: ZjSetVI(v.souComm, v.setType2, v.setVol2, v.setCurr2, 1); return {};
        case kSupplyKeithley: {
            float volts = 0, amps = 0;
            K2420OutputOn(v.souComm, &volts, &amps);
            return {};
        }
        case kSupplyGvk:
            if (!GvkRemote(v, english)) return {};
            g_GVKSupply.Reset();
            DeviceSleep(200);
            return g_GVKSupply.StartOutput() ? Ok(english) : SetupReply{};
        default: return {};
    }
}

SetupReply SupplyLampOff(const SetupPowerValues& v, int english) {
    switch (v.souType) {
        case kSupplyHlx: return HlxOutputOff(v.souComm, 0) ? Ok(english) : SetupReply{};
        case kSupplyZj: return ZjOutputOff(v.souComm, 0) ? Ok(english) : SetupReply{};
        case kSupplyKeithley: return K2420OutputOff(v.souComm) ? Ok(english) : SetupReply{};
        case kSupplyGvk:
            if (!GvkRemote(v, english)) return {};
            // Reset does the switching off. If it fails, the function leaves before SetRemote(0),
            // so the source stays in remote operation; otherwise the longer pause comes before
            // control is handed back.
            if (!g_GVKSupply.Reset())
                return {Pick(english, "复位控制失败[PC_Output_Stop]!", "Reset fail![PC_Output_Stop]!"), true};
            DeviceSleep(1000);
            g_GVKSupply.SetRemote(0);
            return Ok(english);
        default: return {};
    }
}

SetupReply FixtureControlOn(int type, const std::string& port, float setPoint, int english) {
    CMX100LEDTMP* c = OpenFixture(type, port);
    if (!c) return {};
    // The set point goes first, so control is not switched on with an older target; if both tries
    // fail, SetControl is not sent at all. Success gives an empty reply, without a message.
    if (!Tries(2, [&] { return c->SetTemp(setPoint) != 0; })) return FixtureFail(english);
    if (!Tries(3, [&] { return c->SetControl(1) != 0; })) return FixtureFail(english);
    return {};
}

SetupReply FixtureControlOff(int type, const std::string& port, int english) {
    CMX100LEDTMP* c = OpenFixture(type, port);
    if (!c) return {};
    return Tries(3, [&] { return c->SetControl(0) != 0; }) ? SetupReply{} : FixtureFail(english);
}

SetupReply FixtureReadTemp(int type, const std::string& port, float* temperature, int english) {
    CMX100LEDTMP* c = OpenFixture(type, port);
    // The flag is set although there is no text: an empty reply without it means success here, and
    // the caller must know that no temperature was written.
    if (!c) return {{}, true};
    float second = 0;
    // The controller delivers two readings; only the first goes to the caller.
    return Tries(3, [&] { return c->ReadTemp(temperature, &second) != 0; }) ? SetupReply{} : FixtureFail(english);
}
