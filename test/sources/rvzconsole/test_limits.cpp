// The model table, the form's limits and the display rules.
#include <gtest/gtest.h>

#include <clocale>

#include "rvzconsole/ConsoleControl.h"
#include "rvzconsole/ControlIds.h"
#include "rvzconsole/ViewSettings.h"

using namespace rvzconsole;

// Exercises the console's rules as plain calls, without a window or a source. ApplyModelTable
// turns a model name into a kind, the limits for the letter and framed models, and a digit flag;
// that setup then goes into ValidateLimits together with a kind and a Parameter. ValidateLimits
// answers with a message and the control to focus, or with a result that tests false when nothing
// is broken. FramedDisplay and LetterDisplay need no setup: they turn a reading into values,
// decimals and visibility flags.
TEST(RvzModels, TheModelTableSetsKindAndLimits) {
    const ModelSetup rvz1020 = ApplyModelTable("RVZ1020");
    EXPECT_EQ(rvz1020.kind, kKindLetterFull);
    EXPECT_FLOAT_EQ(rvz1020.letter.iMax150, 18.4f);
    EXPECT_FLOAT_EQ(rvz1020.letter.iMax300, 9.2f);
    EXPECT_FLOAT_EQ(rvz1020.letter.pMax, 2020);
    EXPECT_TRUE(rvz1020.fiveDigits);

    // The number in brackets becomes fMax: 400 here, 65 for the RVZ1030 below. The current limit
    // halves from the 150 V range to the 300 V range, 54 A to 27 A.
    const ModelSetup rvz1060 = ApplyModelTable("RVZ1060 V200(400)");
    EXPECT_EQ(rvz1060.kind, kKindFramed);
    EXPECT_FLOAT_EQ(rvz1060.framed.fMax, 400);
    EXPECT_FLOAT_EQ(rvz1060.framed.pMax, 6060);
    EXPECT_FLOAT_EQ(rvz1060.framed.iMax150, 54);
    EXPECT_FLOAT_EQ(rvz1060.framed.iMax300, 27);
    EXPECT_FALSE(rvz1060.fiveDigits);

    EXPECT_EQ(ApplyModelTable("RVZ1030 V200(65)").framed.fMax, 65);
    EXPECT_EQ(ApplyModelTable("RVZ1005M").kind, kKindLetterReduced);
    EXPECT_FALSE(ApplyModelTable("RVZ1010M").fiveDigits);
    const ModelSetup unknown = ApplyModelTable("");
    EXPECT_EQ(unknown.kind, kKindUnknown);
    // An unknown kind still comes with usable letter limits, so a caller never reads an unset
    // maximum here.
    EXPECT_FLOAT_EQ(unknown.letter.iMax150, 9.2f);
    EXPECT_EQ(FrameTitle("RVZ1020", "COM1"), "RVZ1020(COM1)");
    EXPECT_EQ(FrameTitle("", "COM3"), "(COM3)");
    // The index is a position in the login list; a model added ahead of the separator moves it and
    // breaks both checks.
    EXPECT_TRUE(IsSeparator(LoginModels()[5]));
    EXPECT_EQ(LoginModels()[5], std::string(24, '-'));
}

TEST(RvzLimits, TheFirstBrokenLimitIsReportedWithItsControl) {
    // This locale writes 4,6 where the expected texts have 4.6. It applies to the whole process,
    // so it is set back at the end of the test.
    setlocale(LC_ALL, "de_DE.UTF-8");  // the messages keep a decimal point
    Parameter ok = ViewSettings::Defaults();  // 45-60 Hz, 15-220 V, 60 V, 50 Hz, 2 A, 100 W, 0-150 V
    const ModelSetup letter = ApplyModelTable("RVZ1010M");
    const ModelSetup framed = ApplyModelTable("RVZ1030 V200(65)");
    // The defaults pair a 220 V upper limit with the 0-150 V range, which a letter model accepts
    // and a framed one does not.
    EXPECT_FALSE(ValidateLimits(kKindLetterFull, ok, letter));
    // A framed source in the 0-150 V range also keeps its upper voltage limit at 150 V.
    EXPECT_EQ(ValidateLimits(kKindFramed, ok, framed).focus, ids::kVoltageUpper);
    // From here on the set is valid for both kinds, so each failure below comes from the case's
    // own change.
    ok.m_fVoltageUpper = 150;
    EXPECT_FALSE(ValidateLimits(kKindFramed, ok, framed));

    struct Case {
        const char* what;
        int kind;
        // A plain function pointer is enough because the lambdas capture nothing; whatever they
        // need is written into the Parameter.
        void (*change)(Parameter&);
        const char* message;
        int focus;
    };
    // Some cases break several limits at once and so pin the order of the checks. A lower
    // frequency of 70 Hz also lies above the 60 Hz upper limit and the 50 Hz output, yet the lower
    // frequency is the one reported.
    const Case cases[] = {
        {"lower frequency 70 Hz on a letter model", kKindLetterFull, [](Parameter& p) { p.m_fFrequenceLow = 70; },
         "请合理设置频率下限值,应在40-65Hz之间！", ids::kFrequenceLow},
        {"upper frequency below the lower one", kKindLetterFull, [](Parameter& p) { p.m_fFrequenceUpper = 44; },
         "请合理设置频率上限值,应在45Hz-65Hz之间！", ids::kFrequenceUpper},
        {"lower voltage", kKindFramed, [](Parameter& p) { p.m_fVoltageLow = 1; }, "请合理设置电压下限值,应在2V-300V之间！",
         ids::kVoltageLow},
        {"upper voltage above the table", kKindFramed, [](Parameter& p) { p.m_fVoltageUpper = 301; },
         "请合理设置电压上限值,应在15V-300V之间！", ids::kVoltageUpper},
        {"alarm current in the 0-300 V range", kKindLetterFull,
         [](Parameter& p) {
             // Range index 1 is 0-300 V. There 4.7 A exceeds the 4.6 A maximum, while the 0-150 V
             // range takes up to 9.2 A, as the edge set below shows.
             p.m_iRangeU = 1;
             p.m_fAlarmCurrent = 4.7f;
         },
         "0-300V 报警电流应该在 0.0A－4.6A 之间！", ids::kAlarmCurrent},
        {"alarm current below the minimum", kKindFramed,
         [](Parameter& p) {
             // Breaking the lower bound gives the same message as the upper one would, with the
             // framed model's 13.5 A as its maximum.
             p.m_iRangeU = 1;
             p.m_fAlarmCurrent = -0.1f;
         },
         "0-300V 报警电流应该在 0.0A－13.5A 之间！", ids::kAlarmCurrent},
        {"alarm power", kKindLetterFull, [](Parameter& p) { p.m_fAlarmPower = 1011; }, "报警功率应在 0W－1010W 之间！",
         ids::kAlarmPower},
        {"external current factor when sampled outside", kKindLetterFull,
         [](Parameter& p) {
             p.m_bOuterISample = true;
             p.m_fOuterIFactor = 0;
         },
         "外电流系数应在 0.01-99.99 之间！", ids::kOuterIFactor},
        {"output voltage above the 150 V range", kKindLetterFull,
         [](Parameter& p) {
             // The upper limit has to rise first: with 150 V left in place, 150.1 V would also
             // break the protection limits. At 200 V only the range is exceeded.
             p.m_fVoltageUpper = 200;
             p.m_fOutputVoltage = 150.1f;
         },
         "输出电压超过量程!", ids::kOutputVoltage},
        {"framed upper voltage in the 150 V range", kKindFramed, [](Parameter& p) { p.m_fVoltageUpper = 150.5f; },
         "0-150档电压上限应小于150V！", ids::kVoltageUpper},
        {"output frequency outside the limits", kKindFramed, [](Parameter& p) { p.m_fOutputFrequence = 61; },
         "输出频率应在保护范围内!", ids::kOutputFrequence},
        {"output voltage outside the limits", kKindLetterFull, [](Parameter& p) { p.m_fOutputVoltage = 14; },
         "输出电压应在保护范围内!", ids::kOutputVoltage},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so no change carries over to the next one.
        Parameter p = ok;
        c.change(p);
        // The setup must match the kind, since the maxima in the messages come from the model: 4.6
        // A for the letter one, 13.5 A for the framed one.
        const LimitFailure f = ValidateLimits(c.kind, p, c.kind == kKindFramed ? framed : letter);
        EXPECT_EQ(f.message, c.message) << c.what;
        EXPECT_EQ(f.focus, c.focus) << c.what;
    }
    // The edges are inside: exactly 150 V in the 150 V range, the table's maxima.
    Parameter edge = ok;
    edge.m_fVoltageUpper = 150;
    edge.m_fOutputVoltage = 150;
    edge.m_fAlarmCurrent = 9.2f;
    edge.m_fAlarmPower = 1010;
    EXPECT_FALSE(ValidateLimits(kKindLetterFull, edge, letter));
    // Kind 1 and an unknown kind check nothing.
    Parameter wild = ok;
    // 1000 Hz is far outside the 40-65 Hz a full letter model allows, so a pass can only mean that
    // the kind is not checked.
    wild.m_fFrequenceLow = 1000;
    EXPECT_FALSE(ValidateLimits(kKindLetterReduced, wild, letter));
    EXPECT_FALSE(ValidateLimits(kKindUnknown, wild, letter));
    setlocale(LC_ALL, "C");
}

TEST(RvzDisplays, FramedReadingsAreTruncatedAndTheFrequencyOffset) {
    rvzframe::Measurement m;
    // The frame's order is voltage, current, power factor, frequency, power. The display is
    // indexed by name instead, so frequency and power must not be swapped on the way.
    m.values = {229.96f, 1.23456f, 0.98765f, 49.99f, 1234.56f, 0, 0, 0, 0, 0, 0};
    const DisplayValues d = FramedDisplay(m);
    // Rounding would give 230.0; cutting after one decimal gives 229.9. Current and power factor
    // keep three decimals, power one.
    EXPECT_NEAR(d.value[kVoltage], 229.9, 1e-9);
    EXPECT_NEAR(d.value[kCurrent], 1.234, 1e-9);
    EXPECT_NEAR(d.value[kPowerFactor], 0.987, 1e-9);
    EXPECT_NEAR(d.value[kPower], 1234.5, 1e-9);
    // Frequency is not truncated: 49.99 plus 0.015 shows as 50.005.
    EXPECT_NEAR(d.value[kFrequency], 49.99f + 0.015, 1e-9);
    EXPECT_EQ(d.decimals, (std::array<int, 5>{-1, -1, -1, -1, -1}));
    // Rounding down would turn -0.0019 into -0.002.
    m.values[1] = -0.0019f;  // toward zero
    EXPECT_NEAR(FramedDisplay(m).value[kCurrent], -0.001, 1e-9);

    // Kind 0 chooses the decimals of current and power by their size and leaves the frequency.
    LetterReading r{220, 12.5f, 1000, 0.9f, '0'};
    DisplayValues l = LetterDisplay(kKindLetterFull, r);
    EXPECT_EQ(l.decimals[kCurrent], 2);
    EXPECT_EQ(l.decimals[kPower], 0);
    EXPECT_FALSE(l.show[kFrequency]);
    // Just under the steps each value gains a decimal: 9.99 A has three where 12.5 A had two, and
    // 999.9 W has one where 1000 W had none.
    r.current = 9.99f;
    r.power = 999.9f;
    l = LetterDisplay(kKindLetterFull, r);
    EXPECT_EQ(l.decimals[kCurrent], 3);
    EXPECT_EQ(l.decimals[kPower], 1);
    // The same reading under the reduced kind gets no decimals by size; -1 stands in their place.
    l = LetterDisplay(kKindLetterReduced, r);
    EXPECT_EQ(l.decimals[kCurrent], -1);
    EXPECT_TRUE(l.show[kPowerFactor]);
    EXPECT_FALSE(l.show[kFrequency]);
}
