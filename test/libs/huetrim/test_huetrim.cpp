/*
 * Checks how named colour and photometric correction sets are stored in a list file, edited in
 * memory and handed out through the library's exported functions. The early tests work on list
 * objects of their own, saving and loading them in a scratch folder. The later ones go through the
 * process-wide state: Init remembers a path and loads its list, the getters answer from the
 * selected set, and SetUseCorrect switches the correction and saves to that path. Throughout, a
 * file that can't be read must cost neither the list in memory nor its own bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ColorPhCorrect.h"
#include "HueTrim.h"
#include "platform/message.h"
#include "testsupport/bytes.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Builds a set whose six numbers differ from one another for most arguments, with dy the negative
// of dx, so that two fields swapped in a file or a getter show up. The fields that are not
// parameters are the same in every set.
CColorPhCorrectData Set(const std::string& name, float dx, float phk, const std::string& date) {
    CColorPhCorrectData d;
    d.m_strName = name;
    d.m_fdx = dx;
    d.m_fdy = -dx;
    d.m_fdLp = 1.5f;
    d.m_fPhK = phk;
    d.m_fPheK = 0.9f;
    d.m_fRa = 2;
    d.m_strPower = "10W";
    d.m_strTc = "3000K";
    d.m_strDate = date;
    return d;
}

// The library keeps its list for the life of the process; each test starts
// from an empty one, as a freshly loaded library does.
class HueTrimFiles : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // The refused flag has to go along with the list: left over from an earlier test, it would
        // hold back saves in the next one. The language is not reset here and stays as the last
        // test left it until Init sets it.
        HueTrim_State().list = CColorPhCorrectListData();
        HueTrim_State().refused = false;
    }
};

}  // namespace

TEST_F(HueTrimFiles, ListFileLayoutByteByByte) {
    CColorPhCorrectListData l;
    l.Add(Set("Lamp", 0.01f, 1.1f, "2024-05-06"));
    l.m_iUse = 1;
    l.m_iSelect = 0;
    ASSERT_EQ(l.Save(m_dir + "a.ccd"), 1);
    // The expected bytes are built by hand, not by the library, so a change made to both Save and
    // Load still fails here. The use flag and the selection come after the last set, which means a
    // reader reaches them only once every set has been parsed.
    std::vector<uint8_t> want;
    PutStr(want, "ColorPhCorrectListData_A");
    PutI32(want, 1);
    PutStr(want, "ColorPhCorrectData_C");
    PutStr(want, "Lamp");
    for (float f : {0.01f, -0.01f, 1.5f, 1.1f, 0.9f, 2.0f}) PutF(want, f);
    PutStr(want, "10W");
    PutStr(want, "3000K");
    PutStr(want, "2024-05-06");
    PutI32(want, 1);
    PutI32(want, 0);
    EXPECT_EQ(ReadBytes(m_dir + "a.ccd"), want);
}

TEST_F(HueTrimFiles, OlderSetLayoutsLoadAndAreSavedAsTheNewest) {
    std::vector<uint8_t> f;
    PutStr(f, "ColorPhCorrectListData_A");
    PutI32(f, 2);
    // The tag stands before each set, not once per file, so one list can mix layouts. Layout A
    // ends after five floats; B adds the Ra value and the power and Tc strings; only C has a date.
    PutStr(f, "ColorPhCorrectData_A");
    PutStr(f, "old");
    for (float v : {0.01f, 0.02f, 1.0f, 1.2f, 1.3f}) PutF(f, v);
    PutStr(f, "ColorPhCorrectData_B");
    PutStr(f, "mid");
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f}) PutF(f, v);
    PutStr(f, "5W");
    PutStr(f, "\xc9\xab\xce\xc2");  // "色温" in GBK
    PutI32(f, 1);
    PutI32(f, 1);
    WriteBytes(m_dir + "old.ccd", f);
    CColorPhCorrectListData l;
    ASSERT_EQ(l.Load(m_dir + "old.ccd"), 1);
    ASSERT_EQ(l.GetCount(), 2);
    // Fields the older layout lacks come out as 0 or empty. The fifth float must still land in
    // m_fPheK, which shows that reading stopped at the right place.
    EXPECT_EQ(l.m_sets[0].m_fRa, 0);
    EXPECT_EQ(l.m_sets[0].m_strPower, "");
    EXPECT_FLOAT_EQ(l.m_sets[0].m_fPheK, 1.3f);
    EXPECT_EQ(l.m_sets[1].m_fRa, 4);
    EXPECT_EQ(l.m_sets[1].m_strTc, "色温");
    EXPECT_EQ(l.m_sets[1].m_strDate, "");
    EXPECT_EQ(l.m_iUse, 1);
    EXPECT_EQ(l.m_iSelect, 1);
    ASSERT_EQ(l.Save(m_dir + "new.ccd"), 1);
    std::vector<uint8_t> bytes = ReadBytes(m_dir + "new.ccd");
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("ColorPhCorrectData_A"), std::string::npos);
    EXPECT_NE(text.find("ColorPhCorrectData_C"), std::string::npos);
    CColorPhCorrectListData back;
    ASSERT_EQ(back.Load(m_dir + "new.ccd"), 1);
    EXPECT_EQ(back.m_sets[1].m_strTc, "色温");
}

TEST_F(HueTrimFiles, DamagedListFilesAreRefusedWhole) {
    CColorPhCorrectListData good;
    good.Add(Set("a", 0.01f, 1.1f, "d"));
    good.Add(Set("b", 0.02f, 1.2f, "e"));
    ASSERT_EQ(good.Save(m_dir + "good.ccd"), 1);
    std::vector<uint8_t> g = ReadBytes(m_dir + "good.ccd");
    // Patches a fresh copy of the good file, so each case carries a single kind of damage. The
    // offset is not checked: the bytes must fit inside the file.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> v = g;
        size_t i = at;
        for (uint8_t b : bytes) v[i++] = b;
        return v;
    };
    // A string is stored as one length byte and its text. The list tag has 24 characters, so the
    // count sits at 1 + 24 = 25, and after its four bytes the first set's tag starts at 29. Adding
    // 19 to that lands inside the tag's text.
    const size_t countAt = 25, firstSetTag = 29;
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wrong list tag", with(1, {'X'})},
        {"unknown set tag", with(firstSetTag + 19, {'Z'})},
        {"truncated body", std::vector<uint8_t>(g.begin(), g.end() - 10)},
        {"missing selection", std::vector<uint8_t>(g.begin(), g.end() - 4)},
        {"absurd count", with(countAt, {0xff, 0xff, 0xff, 0x7f})},
        {"negative count", with(countAt, {0xfe, 0xff, 0xff, 0xff})},
        {"count beyond the sets", with(countAt, {3, 0, 0, 0})},
        {"empty", {}},
    };
    // Each load goes into a list that already holds a set and a selection of 5, a value none of
    // the files contains, so even a partial overwrite is noticed. Cutting 10 bytes removes both
    // closing integers and the last set's two-byte date; the sets before that parse well and must
    // still not be taken over.
    for (auto& c : cases) {
        CColorPhCorrectListData l;
        l.Add(Set("keep", 0, 1, ""));
        l.m_iSelect = 5;
        WriteBytes(m_dir + "bad.ccd", c.bytes);
        l.Load(m_dir + "bad.ccd");
        ASSERT_EQ(l.GetCount(), 1) << c.what;
        EXPECT_EQ(l.m_sets[0].m_strName, "keep") << c.what;
        EXPECT_EQ(l.m_iSelect, 5) << c.what;
    }
    CColorPhCorrectListData l;
    EXPECT_EQ(l.Load(m_dir + "good.ccd"), 1);
    EXPECT_EQ(l.GetCount(), 2);
    // A missing file gives 0 and, like a damaged one, leaves the loaded sets in place.
    EXPECT_EQ(l.Load(m_dir + "missing.ccd"), 0);
    EXPECT_EQ(l.GetCount(), 2);
}

TEST_F(HueTrimFiles, ListOperations) {
    CColorPhCorrectListData l;
    for (const char* n : {"a", "b", "c"}) l.Add(Set(n, 0, 1, ""));
    // Valid indexes are 0 to 2 here; one past the end and a negative one both give -1.
    EXPECT_EQ(l.Delete(3), -1);
    EXPECT_EQ(l.Modify(-1, Set("x", 0, 1, "")), -1);
    EXPECT_EQ(l.Modify(1, Set("B", 0.05f, 2, "d")), 1);
    EXPECT_EQ(l.m_sets[1].m_strName, "B");
    EXPECT_FLOAT_EQ(l.m_sets[1].m_fPhK, 2);
    // Deleting the selected set without choosing again: the index now names the next set.
    l.m_iSelect = 1;
    EXPECT_EQ(l.Delete(1), 1);
    ASSERT_NE(l.Selected(), nullptr);
    EXPECT_EQ(l.Selected()->m_strName, "c");
    // Only "a" is left, while the selection is still 1. Selected has to answer null for such an
    // index, so callers must check it before use.
    l.Delete(1);
    EXPECT_EQ(l.Selected(), nullptr);
    // A new set is neutral: its flux factor is 1, not 0, so applying it changes nothing.
    CColorPhCorrectData d;
    EXPECT_EQ(d.m_strName, "None Correct");
    EXPECT_EQ(d.m_fPhK, 1);
}

TEST_F(HueTrimFiles, ExportsReadTheSelectedSet) {
    CColorPhCorrectListData l;
    l.Add(Set("first", 0.01f, 1.1f, "2024-01-01"));
    l.Add(Set("二号", 0.03f, 1.3f, "2024-02-02"));
    l.m_iUse = 1;
    l.m_iSelect = 1;
    ASSERT_EQ(l.Save(m_dir + "cal.ccd"), 1);
    ASSERT_EQ(HueTrim_Init((m_dir + "cal.ccd").c_str(), 1), 1);

    float dx, dy, v;
    HueTrim_GetCorrectdXdY(&dx, &dy);
    EXPECT_FLOAT_EQ(dx, 0.03f);
    EXPECT_FLOAT_EQ(dy, -0.03f);
    HueTrim_GetCorrectPhK(&v);
    EXPECT_FLOAT_EQ(v, 1.3f);
    HueTrim_GetCorrectPheK(&v);
    EXPECT_FLOAT_EQ(v, 0.9f);
    HueTrim_GetCorrectdLp(&v);
    EXPECT_FLOAT_EQ(v, 1.5f);
    HueTrim_GetCorrectRa(&v);
    EXPECT_FLOAT_EQ(v, 2);

    char buf[64];
    EXPECT_EQ(HueTrim_GetCorrectNameStr(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "二号 2024-02-02");
    // A small buffer is never overrun; the text is cut on a character boundary.
    char small[8];
    // Each of these characters takes three bytes in UTF-8. With size 5, four bytes remain beside
    // the terminator, so the second character would not fit and is left out whole. The filler at
    // index 5, the first byte past the given size, shows that nothing was written there.
    std::memset(small, 'Z', sizeof small);
    EXPECT_EQ(HueTrim_GetCorrectNameStr(small, 5), 1);
    EXPECT_STREQ(small, "二");
    EXPECT_EQ(small[5], 'Z');
    EXPECT_EQ(HueTrim_GetCorrectNameStr(small, 1), 1);
    EXPECT_STREQ(small, "");

    // Selected index outside the list: neutral values, empty name, result 1.
    HueTrim_State().list.m_iSelect = 7;
    HueTrim_GetCorrectPhK(&v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(HueTrim_GetCorrectNameStr(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    HueTrim_State().list.m_iSelect = 0;

    // Off: neutral values, the empty text and 0; the flag is saved.
    EXPECT_EQ(HueTrim_SetUseCorrect(0), 1);
    HueTrim_GetCorrectPhK(&v);
    EXPECT_EQ(v, 1);
    HueTrim_GetCorrectdXdY(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(HueTrim_GetCorrectNameStr(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    CColorPhCorrectListData back;
    ASSERT_EQ(back.Load(m_dir + "cal.ccd"), 1);
    EXPECT_EQ(back.m_iUse, 0);
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(HueTrimFiles, FailedSaveIsReported) {
    // A folder that is a plain file: no temporary file can be made beside the target.
    std::ofstream(m_dir + "notadir") << "x";
    HueTrim_Init((m_dir + "notadir/cal.ccd").c_str(), 0);
    HueTrim_SetUseCorrect(1);
    // Exactly one message also means that Init itself said nothing about the unreadable path.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("保存文件失败", 0), 0u);
    // The language is looked up when the message is made, so changing it after Init takes effect
    // on the next failed save.
    HueTrim_State().english = 1;
    m_messages.clear();
    HueTrim_SetUseCorrect(0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("Can not save the file:", 0), 0u);
}

TEST_F(HueTrimFiles, MissingDataFileLeavesTheList) {
    HueTrim_State().list = {};
    HueTrim_State().list.Add(Set("x", 0, 1, ""));
    // The load finds nothing, yet the language argument still takes effect.
    HueTrim_Init((m_dir + "none.ccd").c_str(), 1);
    EXPECT_EQ(HueTrim_State().list.GetCount(), 1);
    EXPECT_EQ(HueTrim_State().english, 1);
    // The operator password falls back to the default setting.
    EXPECT_TRUE(HueTrim_State().passwords.Check("583947"));
}

// A data file the library refuses keeps its bytes through start-up (Init, then
// the host's SetUseCorrect) and exit: no save that did not start from its
// content may replace it.
TEST_F(HueTrimFiles, RefusedDataFileKeepsItsBytes) {
    CColorPhCorrectListData good;
    good.Add(Set("a", 0.01f, 1.1f, "d"));
    ASSERT_EQ(good.Save(m_dir + "good.ccd"), 1);
    const std::vector<uint8_t> g = ReadBytes(m_dir + "good.ccd");
    std::vector<uint8_t> unknownTag = g, wrongList = g;
    unknownTag[29 + 19] = 'Z';  // "ColorPhCorrectData_Z"
    wrongList[1] = 'X';
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"set of an unknown tag", unknownTag},
                 {"list of another tag", wrongList},
                 {"truncated", std::vector<uint8_t>(g.begin(), g.end() - 6)},
                 {"empty", {}}};
    for (const auto& c : cases) {
        const std::string path = m_dir + "cal.ccd";
        WriteBytes(path, c.bytes);
        HueTrim_State().list = {};
        // Init gives 1 even for a refused file; the refusal shows only in the flag.
        ASSERT_EQ(HueTrim_Init(path.c_str(), 1), 1);
        EXPECT_TRUE(HueTrim_State().refused) << c.what;
        // Both calls report success although nothing is written. Trying off and on makes sure that
        // neither value slips a save through.
        EXPECT_EQ(HueTrim_SetUseCorrect(0), 1);
        EXPECT_EQ(HueTrim_SetUseCorrect(1), 1);
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
        // Setting the file aside belongs to saving an edited list, so merely switching the flag
        // must not create the copy.
        EXPECT_FALSE(std::filesystem::exists(path + ".refused")) << c.what;
    }
    EXPECT_TRUE(m_messages.empty());
}

// A list the operator edited and saves over a refused file: the refused file
// is kept under a name that says so, with a message, and the list is written.
TEST_F(HueTrimFiles, EditedListSetsTheRefusedFileAside) {
    const std::string path = m_dir + "cal.ccd";
    const std::vector<uint8_t> refused = {3, 'b', 'a', 'd', 1, 2, 3};
    WriteBytes(path, refused);
    WriteBytes(path + ".refused", {9});  // an earlier one is never replaced
    HueTrim_Init(path.c_str(), 1);
    HueTrim_State().list.Add(Set("new", 0.01f, 1.0f, "2024-01-01"));
    // With ".refused" already taken, the old file moves on to ".refused2", and the message has to
    // name that path so the operator can find it.
    ASSERT_TRUE(HueTrim_State().SaveList(true));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(path + ".refused2"), std::string::npos) << m_messages[0];
    EXPECT_EQ(ReadBytes(path + ".refused2"), refused);
    EXPECT_EQ(ReadBytes(path + ".refused"), std::vector<uint8_t>{9});
    CColorPhCorrectListData back;
    // Starts as true so that the check below proves Load clears it on success.
    bool wasRefused = true;
    ASSERT_EQ(back.Load(path, &wasRefused), 1);
    EXPECT_FALSE(wasRefused);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.m_sets[0].m_strName, "new");
    // From now on the file is the library's own: later saves write it directly.
    HueTrim_SetUseCorrect(1);
    // The messages were not cleared, so a count still at 1 means this save set nothing aside a
    // second time.
    EXPECT_EQ(m_messages.size(), 1u);
    ASSERT_EQ(back.Load(path), 1);
    EXPECT_EQ(back.m_iUse, 1);
}
