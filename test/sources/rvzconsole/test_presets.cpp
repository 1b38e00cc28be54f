// "Settings.dat" and the preset store.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "rvzconsole/PresetStore.h"
#include "rvzconsole/ViewSettings.h"
#include "testsupport/bytes.h"
#include "testsupport/fixture.h"

using namespace rvzconsole;
using testsupport::PutF;
using testsupport::PutI32;
using testsupport::PutStr;

namespace {

// Follows presets from a Parameter through PresetStore to the bytes on disk and back, and the
// form's values through a profile. PutEntry and File build the file image without the store, so a
// save can be compared byte by byte and a load can be fed images the store would not write itself.
// Sample supplies the sets, told apart by their output voltage. Each test works in its own scratch
// directory with an empty store.
Parameter Sample(float volts) {
    Parameter p;
    p.m_iRangeU = 1;
    p.m_iSettingsM = 2;
    p.m_bCurrentEn = 1;
    p.m_bHamonicEn = 0;
    p.m_bOuterISample = true;
    p.m_bOuterUSample = false;
    p.m_fAlarmCurrent = 2.5f;
    p.m_fAlarmPower = 500;
    p.m_fOutputFrequence = 50;
    p.m_fFrequenceLow = 45;
    p.m_fFrequenceUpper = 60;
    p.m_fOuterIFactor = 1.5f;
    p.m_fOutputVoltage = volts;
    p.m_fVoltageLow = 15;
    p.m_fVoltageUpper = 250;
    p.m_bVoltageEn = 1;
    return p;
}

// One entry as the file lays it out, built by hand.
void PutEntry(std::vector<uint8_t>& b, const std::string& gbkName, const Parameter& p) {
    // The name is written as given, so the caller must pass it in GBK already.
    PutStr(b, gbkName);
    PutI32(b, p.m_iRangeU);
    PutI32(b, p.m_iSettingsM);
    PutI32(b, p.m_bCurrentEn);
    PutI32(b, p.m_bHamonicEn);
    // These two flags take one byte each, while the enable flags around them take four; a wrong
    // width shifts everything after it.
    b.push_back(p.m_bOuterISample);
    b.push_back(p.m_bOuterUSample);
    for (float f : {p.m_fAlarmCurrent, p.m_fAlarmPower, p.m_fOutputFrequence, p.m_fFrequenceLow, p.m_fFrequenceUpper,
                    p.m_fOuterIFactor, p.m_fOutputVoltage, p.m_fVoltageLow, p.m_fVoltageUpper})
        PutF(b, f);
    // The voltage enable comes last, behind the floats and apart from the other integers.
    PutI32(b, p.m_bVoltageEn);
}

// The announced count is independent of the entries, which lets a test write -1 or announce an
// entry that never follows.
std::vector<uint8_t> File(int announced, const std::vector<std::pair<std::string, Parameter>>& entries) {
    std::vector<uint8_t> b;
    PutStr(b, "Settings Data");
    PutI32(b, announced);
    for (const auto& [name, p] : entries) PutEntry(b, name, p);
    return b;
}

class PresetFile : public testsupport::ScratchTest {
protected:
    // The name is appended without a separator, so m_dir has to end in one.
    std::string Path() const { return m_dir + kSettingsFile; }
    PresetStore store;
};

}  // namespace

TEST_F(PresetFile, WrittenBytesFollowTheLayoutAndReadBack) {
    store.Add(Sample(220), "Temp1");
    store.Add(Sample(110), "预设1");
    ASSERT_EQ(store.SaveSettingsFile(Path()), 1);
    // The store takes UTF-8 names and the file holds GBK. The literal is split before the 1
    // because a hex escape would otherwise swallow that digit.
    const auto expected = File(2, {{"Temp1", Sample(220)}, {"\xD4\xA4\xC9\xE8" "1", Sample(110)}});
    EXPECT_EQ(testsupport::ReadBytes(Path()), expected);
    // The tag is a length byte plus 13 characters, then comes a 4-byte count. An entry has five
    // integers, two flag bytes and nine floats, 20 + 2 + 36 = 58, plus 6 for either name: 146
    // bytes in total.
    EXPECT_EQ(expected.size(), 14u + 4u + (58u + 6u) * 2);

    // A second store makes sure the entries come from the file and not from memory.
    PresetStore back;
    ASSERT_EQ(back.LoadSettingsFile(Path()), 1);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Names()[1], "预设1");
    Parameter p;
    ASSERT_TRUE(back.Find("预设1", p));
    EXPECT_EQ(p, Sample(110));
}

TEST_F(PresetFile, LoadingAppendsAndNamesMatchExactly) {
    // Loading puts these behind the preset already held, giving Temp1 at 50 V, temp1 at 100 V and
    // Temp1 at 200 V.
    testsupport::WriteBytes(Path(), File(2, {{"temp1", Sample(100)}, {"Temp1", Sample(200)}}));
    store.Add(Sample(50), "Temp1");
    ASSERT_EQ(store.LoadSettingsFile(Path()), 1);
    ASSERT_EQ(store.Count(), 3);
    Parameter p;
    ASSERT_TRUE(store.Find("Temp1", p));
    EXPECT_EQ(p.m_fOutputVoltage, 50.0f);  // the first of that name
    ASSERT_TRUE(store.Find("temp1", p));
    EXPECT_EQ(p.m_fOutputVoltage, 100.0f);
    EXPECT_FALSE(store.Find("TEMP1", p));
    EXPECT_TRUE(store.Delete(0));
    // Index 2 was valid until the deletion above left two entries.
    EXPECT_FALSE(store.Delete(2));
    EXPECT_FALSE(store.Delete(-1));
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"temp1", "Temp1"}));
}

TEST_F(PresetFile, AtMost128PresetsAreTaken) {
    std::vector<std::pair<std::string, Parameter>> many;
    for (int i = 0; i < 129; ++i) many.emplace_back(std::to_string(i), Sample(static_cast<float>(i)));
    testsupport::WriteBytes(Path(), File(129, many));
    // Too many presets give 128 as the result instead of 1, and none is added, not even the first
    // 128.
    EXPECT_EQ(store.LoadSettingsFile(Path()), 128);
    EXPECT_EQ(store.Count(), 0);
    many.pop_back();
    testsupport::WriteBytes(Path(), File(128, many));
    EXPECT_EQ(store.LoadSettingsFile(Path()), 1);
    EXPECT_EQ(store.Count(), 128);
}

TEST_F(PresetFile, AFileThatDoesNotFitAddsNothingAndIsKeptAtTheNextSave) {
    // Entry A stays whole when the image is cut short in B, so the load must hold back what it has
    // read until the entire file fits.
    const auto good = File(2, {{"A", Sample(1)}, {"B", Sample(2)}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> longName = File(1, {});
    // The length byte promises 200 characters and only two follow.
    longName.push_back(200);  // a name longer than what is left
    longName.insert(longName.end(), {'x', 'y'});
    std::vector<uint8_t> negative = File(-1, {});
    std::vector<uint8_t> otherTag;
    // The same length as the right tag with only the last letter changed, so the text itself has
    // to be compared.
    PutStr(otherTag, "Settings Date");
    PutI32(otherTag, 0);
    const Case cases[] = {
        {"truncated in the second entry", std::vector<uint8_t>(good.begin(), good.end() - 5)},
        {"a name longer than the file", longName},
        {"a negative count", negative},
        {"another tag", otherTag},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        testsupport::WriteBytes(Path(), c.bytes);
        PresetStore s;
        // A preset held beforehand shows that a failed load neither adds nor removes anything.
        s.Add(Sample(9), "kept");
        EXPECT_EQ(s.LoadSettingsFile(Path()), 0) << c.what;
        EXPECT_EQ(s.Names(), std::vector<std::string>{"kept"}) << c.what;
        // The save keeps the file it could not read, under another name.
        ASSERT_EQ(s.SaveSettingsFile(Path()), 1) << c.what;
        // The copy must equal the unreadable input byte for byte, so nothing is lost when the save
        // writes its own file.
        EXPECT_EQ(testsupport::ReadBytes(Path() + ".refused"), c.bytes) << c.what;
        // Removed so that the next case cannot find this one's copy.
        std::filesystem::remove(Path() + ".refused");
    }
    EXPECT_EQ(store.LoadSettingsFile(m_dir + "missing.dat"), 0);
    // Saving does not create missing folders; it reports 0.
    EXPECT_EQ(store.SaveSettingsFile(m_dir + "no/such/folder/Settings.dat"), 0);
}

TEST_F(PresetFile, TheFormsStoredValuesRoundTripAndAPresetNameIsNotTaken) {
    platform::Profile profile(m_dir + "RVZConsole.ini");
    ViewSettings fresh;
    fresh.Load(profile);
    EXPECT_EQ(fresh.form, ViewSettings::Defaults());
    EXPECT_EQ(fresh.form.m_fOutputVoltage, 60.0f);

    ViewSettings s;
    s.form = Sample(123.5f);
    s.m_strSettingsName = "Temp1";
    ASSERT_TRUE(s.Save(profile));
    // 123.5 has an exact float value, so the text form reads back equal in the comparison below.
    EXPECT_EQ(profile.GetString(kViewSection, "m_fOutputVoltage", ""), "123.5");
    EXPECT_EQ(profile.GetInt(kViewSection, "m_bOuterISample", -1), 1);
    EXPECT_EQ(profile.GetString(kViewSection, "m_strSettingsName", ""), "Temp1");
    ViewSettings back;
    back.Load(profile);
    EXPECT_EQ(back.form, Sample(123.5f));
    // Save writes the name, but Load does not bring it back.
    EXPECT_EQ(back.m_strSettingsName, "");

    // Indexes the form's lists do not have take their defaults.
    profile.WriteInt(kViewSection, "m_iRangeU", 7);
    profile.WriteInt(kViewSection, "m_iSettingsM", -1);
    back.Load(profile);
    // back held range 1 and set 2 from the load before, so these zeros show that bad indexes
    // replace old values rather than leave them.
    EXPECT_EQ(back.form.m_iRangeU, 0);
    EXPECT_EQ(back.form.m_iSettingsM, 0);
}
