// The files and rules of RVZ_Term and GVK_Term: "SettingPC.dat" of both
// programs, "Limit.set", the debug switch, the profile keys, the form's checks
// in their order, and the number and hint texts.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/profile.h"
#include "rvzterm/TermFiles.h"
#include "rvzterm/TermRules.h"
#include "testsupport/bytes.h"
#include "testsupport/fixture.h"

using namespace rvzterm;
using testsupport::PutF;
using testsupport::PutI32;
using testsupport::PutStr;

namespace {

// Runs each test in the scratch folder under a German locale, whose decimal sign is a comma. The
// texts and files below are expected with a decimal point, so code that followed the process
// locale would fail here. Both the locale and the term language are state of the whole process,
// which is why TearDown sets them back before the base class finishes.
class TermFilesTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // Where this locale is not installed, setlocale returns null and changes nothing; the
        // tests still run, but no longer prove independence from the locale.
        setlocale(LC_ALL, "de_DE.UTF-8");
        SetTermLanguage(0);
    }
    void TearDown() override {
        setlocale(LC_ALL, "C");
        SetTermLanguage(0);
        ScratchTest::TearDown();
    }
    // The name is appended without a separator, so m_dir has to end with one.
    std::string Path(const char* name) { return m_dir + name; }
};

// The file of defaults, built field by field from the layout.
std::vector<uint8_t> DefaultFile(int values) {
    // values is the number of values per entry: 11 is eight floats and three integers, 14 adds one
    // float and two integers. The bytes are put together here without TermPresets, so a mistake in
    // its writer cannot hide in the expected data.
    std::vector<uint8_t> b;
    PutStr(b, "Setting__PC_A");
    for (int k = 1; k <= 10; ++k) {
        PutStr(b, k == 10 ? "Setting_10" : "Setting_0" + std::to_string(k));
        // Odd entries are 50 Hz and 220 V, even ones 60 Hz and 110 V. k counts from 1 while the
        // entries array counts from 0, so entries[1] and entries[3] are the 110 V ones that later
        // tests look for.
        for (float v : {45.0f, 100.0f, k % 2 ? 50.0f : 60.0f, 0.0f, 250.0f, k % 2 ? 220.0f : 110.0f, 2.0f, 500.0f})
            PutF(b, v);
        PutI32(b, 1), PutI32(b, 1), PutI32(b, 0);
        if (values == 14) PutF(b, 50.0f), PutI32(b, 0), PutI32(b, 0);
    }
    return b;
}

TEST_F(TermFilesTest, GoldenPresetFilesOfBothPrograms) {
    for (int values : {14, 11}) {
        TermPresets p(values);
        ASSERT_TRUE(p.SaveFile(Path("SettingPC.dat")));
        EXPECT_EQ(testsupport::ReadBytes(Path("SettingPC.dat")), DefaultFile(values)) << values;
    }
    // The tag takes one length byte and 13 characters, 14 in all; a name takes 1 + 10 = 11. Eleven
    // values of four bytes are 44 and fourteen are 56, so the files have 684 and 564 bytes.
    EXPECT_EQ(DefaultFile(14).size(), 14u + 10u * (11u + 56u));
    EXPECT_EQ(DefaultFile(11).size(), 14u + 10u * (11u + 44u));
}

// RVZ_Term, then GVK_Term, then RVZ_Term in one folder: each program keeps
// what it set, and neither ever reads shifted values.
TEST_F(TermFilesTest, BothProgramsShareOnePresetFile) {
    const std::string file = Path("SettingPC.dat");
    {
        TermPresets rvz(14);
        EXPECT_EQ(rvz.LoadFile(file), TermPresets::Load::Missing);
        // A name of another length than the default moves all that follows it in the file, so a
        // reader with fixed offsets would fail on the next entry.
        rvz.entries[2].name = "灯 A";
        rvz.entries[2].voltOut = 120.5f;
        rvz.entries[2].outerFactor = 12.5f;
        rvz.entries[2].sampling = 1;
        rvz.entries[9].voltageAdjust = 1;
        ASSERT_TRUE(rvz.SaveFile(file));
    }
    {
        TermPresets gvk(11);
        // Other means that the file has the other program's layout: the 11 common values are taken
        // over. Entry 3 is checked as well as entry 2, because skipping the three additional
        // values wrongly would show first in the entry that follows.
        EXPECT_EQ(gvk.LoadFile(file), TermPresets::Load::Other);
        EXPECT_EQ(gvk.entries[2].name, "灯 A");
        EXPECT_EQ(gvk.entries[2].voltOut, 120.5f);
        EXPECT_EQ(gvk.entries[3].name, "Setting_04");
        EXPECT_EQ(gvk.entries[3].voltOut, 110.0f);
        gvk.entries[4].freqOut = 55.0f;
        // Saving from the 11-value program has to keep the file in its 14-value layout, with the
        // three values this program does not hold. The next block proves it: the file loads as
        // Own, with 12.5 and both switches still there beside the new 55 Hz.
        ASSERT_TRUE(gvk.SaveFile(file));
    }
    {
        TermPresets rvz(14);
        EXPECT_EQ(rvz.LoadFile(file), TermPresets::Load::Own);
        EXPECT_EQ(rvz.entries[2].outerFactor, 12.5f);
        EXPECT_EQ(rvz.entries[2].sampling, 1);
        EXPECT_EQ(rvz.entries[9].voltageAdjust, 1);
        EXPECT_EQ(rvz.entries[4].freqOut, 55.0f);
    }
    // A file of GVK_Term's own layout gives RVZ_Term the common values and
    // keeps the defaults of the rest.
    testsupport::WriteBytes(file, DefaultFile(11));
    TermPresets rvz(14);
    // Set before loading, to a value that is not the default 50, so the check below can tell a
    // field left alone from one reset by the load.
    rvz.entries[0].outerFactor = 7.0f;
    EXPECT_EQ(rvz.LoadFile(file), TermPresets::Load::Other);
    EXPECT_EQ(rvz.entries[0].outerFactor, 7.0f);
    EXPECT_EQ(rvz.entries[1].voltOut, 110.0f);
    ASSERT_TRUE(rvz.SaveFile(file));
    // Here the layout does change: the 14-value program writes its own, and the file grows from
    // 564 to 684 bytes.
    EXPECT_EQ(testsupport::ReadBytes(file).size(), DefaultFile(14).size());
}

// A file of neither layout is refused whole and never overwritten.
TEST_F(TermFilesTest, MalformedPresetFilesAreRefusedAndKept) {
    const std::vector<uint8_t> good = DefaultFile(14);
    std::vector<uint8_t> wrongTag = good;
    // Byte 0 is the length of the tag, so byte 1 is its first letter; the length stays right and
    // just the text is wrong.
    wrongTag[1] = 'X';
    std::vector<uint8_t> extra = good;
    extra.push_back(0);
    std::vector<uint8_t> absurd;
    PutStr(absurd, "Setting__PC_A");
    absurd.push_back(0xFF), absurd.push_back(0xFF), absurd.push_back(0xFF);  // a string longer than the file
    // Besides the wrong tag: one byte short, one byte too many, an impossible length, an empty
    // file, and a length byte of 13 with no text behind it. The empty file counts as Refused, not
    // as Missing, so it is protected from overwriting too.
    const std::vector<std::vector<uint8_t>> files = {
        wrongTag, std::vector<uint8_t>(good.begin(), good.end() - 1), extra, absurd, {}, {0x0D}};
    for (const auto& bytes : files) {
        testsupport::WriteBytes(Path("SettingPC.dat"), bytes);
        TermPresets p(14);
        EXPECT_EQ(p.LoadFile(Path("SettingPC.dat")), TermPresets::Load::Refused) << bytes.size();
        EXPECT_EQ(p.entries[1].name, "Setting_02");
        // A save after a refused load has to fail and leave the bytes as they were, or a file of
        // unknown origin would be lost to the defaults.
        EXPECT_FALSE(p.SaveFile(Path("SettingPC.dat")));
        EXPECT_EQ(testsupport::ReadBytes(Path("SettingPC.dat")), bytes);
    }
}

TEST_F(TermFilesTest, LongPresetNameUsesTheLongStringForm) {
    TermPresets p(11);
    p.entries[0].name = std::string(300, 'n');
    ASSERT_TRUE(p.SaveFile(Path("SettingPC.dat")));
    const auto bytes = testsupport::ReadBytes(Path("SettingPC.dat"));
    // Guards the indexing below: the first name starts at byte 14, right after the tag, and its
    // marker and length take bytes 14 to 16.
    ASSERT_GT(bytes.size(), 17u);
    // A length that does not fit one byte is written as 0xFF and then 16 bits, low byte first: 300
    // is 0x012C, so 2C 01.
    EXPECT_EQ(bytes[14], 0xFF);
    EXPECT_EQ(bytes[15] | bytes[16] << 8, 300);
    TermPresets q(11);
    EXPECT_EQ(q.LoadFile(Path("SettingPC.dat")), TermPresets::Load::Own);
    EXPECT_EQ(q.entries[0].name.size(), 300u);
}

TEST_F(TermFilesTest, PresetsAndTheForm) {
    TermForm f;
    f.name = "P";
    f.overCurrent = 1;
    f.range = 0;
    f.memorySlot = 2;
    f.outerFactor = 3.5f;
    Preset old;
    old.outerFactor = 9.0f;
    Preset p = PresetFromForm(f, old, false);
    // The two sides count in opposite directions: index 1 of the form's overCurrent is off in the
    // preset, and index 0 is on.
    EXPECT_EQ(p.currentOn, 0);
    EXPECT_EQ(p.memorySlot, 2);
    EXPECT_EQ(p.outerFactor, 9.0f) << "without the instrument's extra controls the value stays";
    p = PresetFromForm(f, old, true);
    EXPECT_EQ(p.outerFactor, 3.5f);
    // Indices from a file choose among the combos' entries only.
    p.range = 7, p.memorySlot = -1, p.sampling = 9, p.currentOn = 5;
    TermForm g;
    PresetToForm(p, g, true);
    EXPECT_EQ(g.range, 1);
    EXPECT_EQ(g.memorySlot, 0);
    EXPECT_EQ(g.sampling, 1);
    EXPECT_EQ(g.overCurrent, 0);
}

TEST_F(TermFilesTest, LimitFile) {
    TermLimits l;
    EXPECT_EQ(l.ReadFile(Path("Limit.set")), TermLimits::Load::Missing);
    // A missing file leaves the defaults in place, so what is written here are the default limits.
    // The layout is compared to the byte, with padding and CRLF.
    ASSERT_TRUE(l.WriteFile(Path("Limit.set")));
    const auto bytes = testsupport::ReadBytes(Path("Limit.set"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "Freq     :  40.000    450.000 Hz\r\n"
              "Vol.     :   2.000    300.000 V\r\n"
              "AlarmCurr:   0.000      9.200 A\r\n"
              "AlarmCurr:   0.000      4.600 A\r\n"
              "AlarmPow :   0.000   1010.000 W\r\n");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. Reading is looser than writing: other spacing and plain LF are
    // accepted. The two AlarmCurr lines have the same label, so their order alone decides which
    // index they fill.
    std::ofstream(Path("Limit.set")) << "Freq : 45 400 Hz\nVol.:1 280 V\nAlarmCurr:0.1 9 A\nAlarmCurr:0 4.5 A\nAlarmPow :0 900 W\n";
    TermLimits read;
    ASSERT_EQ(read.ReadFile(Path("Limit.set")), TermLimits::Load::Read);
    EXPECT_EQ(read.freqLow, 45.0f);
    EXPECT_EQ(read.voltUpper, 280.0f);
    EXPECT_EQ(read.currLow[0], 0.1f);
    EXPECT_EQ(read.currUpper[1], 4.5f);
    EXPECT_EQ(read.powUpper, 900.0f);
    // A line missing or without its two numbers refuses the whole file.
    for (const char* bad : {"Freq     : 45 400 Hz\n", "Freq:45 400 Hz\nVol.:1 V\nAlarmCurr:0 9 A\nAlarmCurr:0 4 A\nAlarmPow :0 9 W\n",
                            "Vol.     :1 280 V\n"}) {
        std::ofstream(Path("Limit.set")) << bad;
        TermLimits l2;
        EXPECT_EQ(l2.ReadFile(Path("Limit.set")), TermLimits::Load::Refused) << bad;
        // The first bad text holds a valid frequency line with 400, yet the upper limit stays 450:
        // values are taken over once the whole file has been read well, not line by line.
        EXPECT_EQ(l2.freqUpper, 450.0f);
        EXPECT_EQ(l2.powUpper, 1010.0f);
    }
}

TEST_F(TermFilesTest, DebugSwitchAndProfileKeys) {
    // The switch is case-sensitive and has to end the line or the file, so "DEBUG:ONE" does not
    // count as on.
    const std::pair<const char*, bool> cases[] = {
        {"DEBUG:ON\r\n", true}, {"DEBUG:ON", true}, {"DEBUG:OFF\n", false}, {"DEBUG:ONE\n", false}, {"debug:ON\n", false}, {"", false}};
    for (auto [text, on] : cases) {
        std::ofstream(Path("RVZ_Term.pas")) << text;
        EXPECT_EQ(ReadDebugFile(Path("RVZ_Term.pas")), on) << text;
    }
    EXPECT_FALSE(ReadDebugFile(Path("none.pas")));

    TermProfile p;
    p.Load(RvzTermVariant());
    EXPECT_EQ(p.port, "COM1");
    p.port = "COM3", p.memorySlot = 2, p.preset = 7;
    p.Save(RvzTermVariant());
    const platform::Profile ini = platform::Profile::ForIniFile("RVZ_Term.ini");
    // The section is called GVK_Term in RVZ_Term's file as well, so the file name is what keeps
    // the two programs' settings apart. The default -1 tells a missing key from a stored 0.
    EXPECT_EQ(ini.GetString("GVK_Term", "Com", ""), "COM3");
    EXPECT_EQ(ini.GetInt("GVK_Term", "SeleSave", -1), 2);
    EXPECT_EQ(ini.GetInt("GVK_Term", "Sele", -1), 7);
    TermProfile gvk;
    gvk.Load(GvkTermVariant());  // its own INI file
    EXPECT_EQ(gvk.port, "COM1");
}

// Each row breaks one rule of a good form; the checks run in this order and
// the first that fails is the one reported.
TEST_F(TermFilesTest, ValidationTableInItsOrder) {
    // The form's start values lie outside the default limits (35..300 Hz, 0 V):
    // a form inside them.
    TermForm good;
    good.freqLow = 45, good.freqUpper = 100, good.voltLow = 2, good.alarmCurrent = 4.5f;
    const TermLimits limits;
    ASSERT_EQ(ValidateForm(good, limits, true), kFormOk);
    const std::pair<std::function<void(TermForm&)>, FormCheck> rows[] = {
        {[](TermForm& f) { f.range = 0, f.voltOut = 200, f.freqLow = 500; }, kVoltageRange},
        {[](TermForm& f) { f.freqLow = f.freqUpper = 50; }, kLowerUpper},
        {[](TermForm& f) { f.voltLow = 260; }, kLowerUpper},
        {[](TermForm& f) { f.freqLow = 39.9f; }, kLowerFrequency},
        {[](TermForm& f) { f.freqUpper = 450.1f; }, kUpperFrequency},
        {[](TermForm& f) { f.voltLow = 1; }, kLowerVoltage},
        {[](TermForm& f) { f.voltUpper = 301; }, kUpperVoltage},
        {[](TermForm& f) { f.freqOut = 101; }, kOutputFrequency},
        {[](TermForm& f) { f.voltOut = 251; }, kOutputVoltage},
        {[](TermForm& f) { f.alarmCurrent = 5; }, kAlarmCurrent},  // 0-300 V range: up to 4.6 A
        {[](TermForm& f) { f.alarmPower = 1010.5f; }, kAlarmPower},
        {[](TermForm& f) { f.outerFactor = 0.0f; }, kOuterFactor},
        {[](TermForm& f) { f.outerFactor = 100.0f; }, kOuterFactor},
    };
    for (const auto& [change, check] : rows) {
        TermForm f = good;
        change(f);
        EXPECT_EQ(ValidateForm(f, limits, true), check);
    }
    // Bounds are inclusive; 5 A passes in the 0-150 V range; GVK_Term has no factor.
    TermForm f = good;
    f.freqLow = 40, f.freqOut = 40, f.voltOut = 150, f.alarmCurrent = 5, f.range = 0, f.alarmPower = 1010;
    f.outerFactor = 99.99f;
    EXPECT_EQ(ValidateForm(f, limits, true), kFormOk);
    // A factor of 0 fails in the rows above and passes here, because the last argument turns the
    // factor check off.
    f.outerFactor = 0;
    EXPECT_EQ(ValidateForm(f, limits, false), kFormOk);

    EXPECT_EQ(FormCheckMessage(kVoltageRange), "电压超量程,设定有误!");
    EXPECT_EQ(FormCheckMessage(kOuterFactor), "设定有误,外电流系数超范围!");
    SetTermLanguage(1);
    EXPECT_EQ(FormCheckMessage(kLowerUpper), "Set lower or upper error!");
    EXPECT_EQ(FormCheckMessage(kAlarmCurrent), "Set error,alarm current error!");
}

TEST_F(TermFilesTest, NumbersAndHints) {
    // Four significant digits with trailing zeros kept, so 0.01 becomes "0.01000". Zero is a bare
    // "0", and whole digits beyond four are not cut: 12345 stays as it is.
    const std::pair<float, const char*> values[] = {{220, "220.0"}, {50, "50.00"},    {4.5f, "4.500"}, {1000, "1000"},
                                                    {0.01f, "0.01000"}, {0, "0"},     {-12.5f, "-12.50"}, {12345, "12345"}};
    for (auto [v, text] : values) EXPECT_EQ(FormatValue(v, 4), text) << v;

    // The reading 99999 is replaced by dashes when the flag is set; otherwise the text passes
    // through unchanged.
    EXPECT_EQ(ReadingText("99999", 99999.0f, true), "---");
    EXPECT_EQ(ReadingText("99999", 99999.0f, false), "99999");
    EXPECT_EQ(ReadingText("220.5", 220.5f, true), "220.5");

    EXPECT_EQ(FrequencyHint(40, 450), "可设范围:40.0Hz - 450.0Hz");
    EXPECT_EQ(OutputVoltageHint(0, 250), "可设范围:0.00V - 250.00V");
    SetTermLanguage(1);
    EXPECT_EQ(FrequencyHint(40, 450), "Range:40.0Hz - 450.0Hz");
    EXPECT_EQ(VoltageHint(2, 300), "Range:2.0V - 300.0V");
    EXPECT_EQ(PowerHint(0, 1010), "Range:0W - 1010W");
    EXPECT_EQ(CurrentHint(0, 4.6f), "Range:0.0A - 4.6A");
    EXPECT_EQ(FactorHint(), "Range:0.01 - 99.99");
}

}  // namespace
