// The flux calibration lists: their bytes, the older entry tag, and files that
// are refused whole.
#include <cstring>

#include "FluxCalList.h"
#include "fixture.h"

namespace {

// The archive's pieces, written out by hand.
std::string Str(const std::string& s) { return std::string(1, char(s.size())) + s; }
std::string I32(int32_t v) {
    std::string b(4, '\0');
    std::memcpy(b.data(), &v, 4);  // the test machines are little-endian, as the files are
    return b;
}
std::string F32(float v) {
    std::string b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

CFluxCalData Entry(const std::string& name, float k) {
    CFluxCalData e;
    e.m_strTime = "2024-03-05,07:09";
    e.m_fCurr = 0.35f;
    e.m_strName = name;
    e.m_fStaFlux = 1000;
    // The two factors set after this one differ from 1, the value older entries are read with, so
    // a factor lost on the way would show.
    e.m_fK = k;
    e.m_fModeK = 1.25f;
    e.m_fSelfK = 0.5f;
    return e;
}

std::string EntryBytes(const char* tag, const CFluxCalData& e, bool factors) {
    std::string b = Str(tag) + Str(e.m_strTime) + F32(e.m_fCurr) + Str(e.m_strName) + F32(e.m_fStaFlux) + F32(e.m_fK);
    // Without the factors this is the older layout, which ends after m_fK and is 8 bytes shorter.
    if (factors) b += F32(e.m_fModeK) + F32(e.m_fSelfK);
    return b;
}

TEST_F(EngFilesTest, FluxListsHaveTheirLayout) {
    CFluxCalList empty;
    ASSERT_EQ(empty.Save(dir + "Cal\\Flux_multi.cal"), 1);
    // The literal is split because "\x07Ca" would be read as one longer hex escape. The length is
    // given since the four zero bytes of the count would otherwise end the string.
    EXPECT_EQ(Read("cal/Flux_multi.cal"), std::string("\x07" "CalFe_A\0\0\0\0", 12));

    CFluxCalList list;
    list.Add(Entry("A-100", 0.125f));
    list.Add(Entry("标准灯", 2.0f));  // GBK on disk: two bytes a character
    ASSERT_EQ(list.Save(dir + "Cal\\Flux_multi.cal"), 1);
    CFluxCalData gbk = Entry("\xB1\xEA\xD7\xBC\xB5\xC6", 2.0f);
    const std::string golden =
        Str("CalFe_A") + I32(2) + EntryBytes("CAL_B", Entry("A-100", 0.125f), true) + EntryBytes("CAL_B", gbk, true);
    EXPECT_EQ(Read("cal/Flux_multi.cal"), golden);
    // For each entry: tag 1 + 5, time 1 + 16, current 4, name 1 + 5 or 1 + 6, and four floats.
    // With the 12 bytes of the head that makes 12 + 49 + 50 = 111.
    EXPECT_EQ(golden.size(), 12u + (6 + 17 + 4 + 6 + 16) + (6 + 17 + 4 + 7 + 16));

    CPLFluxCalList pl;
    CPLFluxCalData p;
    p.m_strTime = "2024-03-05,07:09";
    p.m_strName = "PL";
    p.m_fStaFlux = 500;
    p.m_fK = 1.5f;
    pl.Add(p);
    ASSERT_EQ(pl.Save(dir + "Cal\\PLFlux.cal"), 1);
    // The list tag is the same as in the multi-group file; the entry tag differs, and an entry has
    // no current and two floats in place of four.
    EXPECT_EQ(Read("cal/PLFlux.cal"),
              Str("CalFe_A") + I32(1) + Str("PL_CAL_A") + Str(p.m_strTime) + Str("PL") + F32(500) + F32(1.5f));

    CFluxCalList back;
    ASSERT_EQ(back.Load(dir + "Cal\\Flux_multi.cal"), 1);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.At(1).m_strName, "标准灯");
    EXPECT_FLOAT_EQ(back.At(0).m_fK, 0.125f);
    EXPECT_FLOAT_EQ(back.At(0).m_fSelfK, 0.5f);
    EXPECT_FALSE(back.Refused());
}

TEST_F(EngFilesTest, OlderEntriesReadWithFactorsOfOneAndAreWrittenCurrent) {
    const CFluxCalData e = Entry("old", 3.0f);
    Write("cal/Flux_multi.cal", Str("CalFe_A") + I32(1) + EntryBytes("CAL_A", e, false));
    CFluxCalList list;
    ASSERT_EQ(list.Load(dir + "Cal\\Flux_multi.cal"), 1);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_FLOAT_EQ(list.At(0).m_fModeK, 1.0f);
    EXPECT_FLOAT_EQ(list.At(0).m_fSelfK, 1.0f);
    // Saving upgrades the file: the entry read as CAL_A goes out as CAL_B with both factors
    // written as 1.
    ASSERT_EQ(list.Save(dir + "Cal\\Flux_multi.cal"), 1);
    CFluxCalData current = e;
    current.m_fModeK = current.m_fSelfK = 1.0f;
    EXPECT_EQ(Read("cal/Flux_multi.cal"), Str("CalFe_A") + I32(1) + EntryBytes("CAL_B", current, true));
}

TEST_F(EngFilesTest, MalformedListFilesAreRefusedWhole) {
    // A valid entry to build the cases from. Its tag takes the first 6 bytes, so good.substr(6) is
    // the body that is put behind a foreign tag.
    const std::string good = EntryBytes("CAL_B", Entry("x", 1), true);
    const std::string plEntry = Str("PL_CAL_A") + Str("t") + Str("n") + F32(1) + F32(2);
    // A foreign list tag gives result 1 like a good file, yet the old entries stay; Refused() is
    // what tells the two apart. The other refusals give 0, also when a valid entry comes before
    // the bad one.
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        bool keeps;  // the entries held before stay
    } cases[] = {
        {"foreign list tag", Str("CalFe_B") + I32(1) + good, 1, true},
        {"foreign entry tag inside", Str("CalFe_A") + I32(2) + good + Str("CAL_C") + good.substr(6), 0, true},
        {"the other list's entries", Str("CalFe_A") + I32(1) + plEntry, 0, true},
        {"truncated entry", Str("CalFe_A") + I32(1) + good.substr(0, good.size() - 3), 0, true},
        {"count above what the file holds", Str("CalFe_A") + I32(3) + good + good, 0, true},
        {"absurd count", Str("CalFe_A") + I32(0x7fffffff) + good, 0, true},
        {"negative count", Str("CalFe_A") + I32(-1), 0, true},
        {"no count", Str("CalFe_A"), 0, true},
        {"empty file", "", 0, true},
        {"two good entries", Str("CalFe_A") + I32(2) + good + good, 1, false},
    };
    for (const auto& c : cases) {
        Write("cal/Flux_multi.cal", c.bytes);
        CFluxCalList list;
        list.Add(Entry("before", 7));
        EXPECT_EQ(list.Load(dir + "Cal\\Flux_multi.cal"), c.result) << c.what;
        if (c.keeps) {
            ASSERT_EQ(list.GetSize(), 1) << c.what;
            EXPECT_EQ(list.At(0).m_strName, "before") << c.what;
            EXPECT_TRUE(list.Refused()) << c.what;
        } else {
            // Two and not three: a successful load replaces the entry held before.
            EXPECT_EQ(list.GetSize(), 2) << c.what;
            EXPECT_FALSE(list.Refused()) << c.what;
        }
    }
    // The flux-correction list refuses the multi-group list's entries the same way.
    Write("cal/PLFlux.cal", Str("CalFe_A") + I32(1) + good);
    // Both lists share the list tag, so the entry tag is what gives the wrong file away.
    CPLFluxCalList pl;
    EXPECT_EQ(pl.Load(dir + "Cal\\PLFlux.cal"), 0);
    EXPECT_EQ(pl.GetSize(), 0);
    EXPECT_EQ(pl.Load(dir + "Cal\\missing.cal"), 0);
}

TEST_F(EngFilesTest, PutReplacesTheEntryOfTheSameNameCaseSensitively) {
    CFluxCalList list;
    // Put returns the index of the entry. The third call finds "Lamp" again and overwrites it in
    // place, so the order stays and index 0 now holds factor 3.
    EXPECT_EQ(list.Put(Entry("Lamp", 1)), 0);
    EXPECT_EQ(list.Put(Entry("lamp", 2)), 1);
    EXPECT_EQ(list.Put(Entry("Lamp", 3)), 0);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_FLOAT_EQ(list.At(0).m_fK, 3);
    EXPECT_FLOAT_EQ(list.At(1).m_fK, 2);
    EXPECT_EQ(list.FindName("LAMP"), -1);
}

}  // namespace
