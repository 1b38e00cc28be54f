#pragma once
// The control ids of RVZConsole's main form. The windows use them as their
// widgets' object names; the core names the controls it enables, disables
// or focuses by them.
namespace rvzconsole::ids {

// form values
inline constexpr int kFrequenceLow = 1011, kFrequenceUpper = 1012, kVoltageUpper = 1013, kVoltageLow = 1014;
inline constexpr int kOutputFrequence = 1015, kOutputVoltage = 1016, kAlarmCurrent = 1017, kAlarmPower = 1018;
inline constexpr int kOuterIFactor = 1019, kCurrentEn = 1023, kVoltageEn = 1024, kSettingsName = 1027;
inline constexpr int kRangeU = 1028, kSettingsM = 1030, kHamonicEn = 1036, kOuterUSample = 1039;
inline constexpr int kOuterISample = 1040, kBurnIn = 1055;
// buttons
inline constexpr int kStartOutput = 1020, kReset = 1021, kEnterRemote = 1025, kExitProgram = 1026;
inline constexpr int kPresetManager = 1029, kSetParameters = 1031, kExitRemote = 1037;
// displays and their labels
inline constexpr int kVoltageDisplay = 1032, kCurrentDisplay = 1033, kPowerDisplay = 1034;
inline constexpr int kFrequencyDisplay = 1035, kPowerFactorDisplay = 1038;
inline constexpr int kVoltageLabel = 1043, kPowerFactorLabel = 1047;

}  // namespace rvzconsole::ids
