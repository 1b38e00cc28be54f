// The export batches: the folder search and its list, report names, refused
// documents, failures and the closing message, and a colour library that
// could not be initialised.
#include <algorithm>
#include <filesystem>

#include "formattool/ExportBatch.h"
#include "formattool/FileSearch.h"
#include "formattool_fixture.h"

using namespace fmt_test;
namespace fs = std::filesystem;

namespace {

// Builds on the fixture that loads the colour tables, so a batch can run on real documents in the
// scratch directory. Each test writes its documents into folders made by Folder, calls the search
// or an export directly without a dialog, and compares the files left behind.
struct BatchTest : FormatToolTest {
    // A directory iterator gives its entries in no fixed order, so the names are sorted bytewise
    // to compare with a literal list. It looks at one level only, and a subfolder counts as a name
    // too.
    std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    ExportSettings Orva(const std::string& src, const std::string& out) {
        ExportSettings s;
        s.m_strOrvaPath = src, s.m_strExOrvaPath = out;
        return s;
    }
};

}  // namespace

// The extension matches in either case, and the order ignores case as well: bytewise, C.ORVA would
// come before a.orva. notes.txt holds a valid document, so only its name keeps it out.
TEST_F(BatchTest, SearchListsDocumentsInOrderAndNeverAFolder) {
    const std::string src = Folder("src");
    for (const char* name : {"b.orva", "a.orva", "C.ORVA", "notes.txt"}) WriteRun(src + name, {Result("N")});
    Folder("src/d.orva");  // a folder named like a document is searched, not read
    WriteRun(src + "d.orva/e.orva", {Result("N")});
    // The link carries the document extension and leads back to src. Following it would list the
    // same files again under src/loop.orva/, level after level.
    fs::create_directory_symlink(src, src + "loop.orva");  // and a link back is not followed

    std::vector<std::string> files;
    bool listed = false;
    ASSERT_EQ(ListFiles(src, ".orva", files, &listed), 1);
    EXPECT_TRUE(listed);
    const std::vector<std::string> want = {src + "a.orva", src + "b.orva", src + "C.ORVA", src + "d.orva/e.orva"};
    EXPECT_EQ(files, want);
    std::string list;
    // Temp.dat is written into the searched folder itself, in the order of the search, with a line
    // end after the last path too.
    for (const std::string& f : want) list += f + "\r\n";
    EXPECT_EQ(ReadText(src + "Temp.dat"), list);
}

TEST_F(BatchTest, EmptyFolderFindsNothingButLeavesAnEmptyList) {
    const std::string src = Folder("src"), out = Folder("out");
    for (int english : {1, 0}) {
        BatchResult r = ExportOrva(Orva(src, out), {});
        EXPECT_EQ(r.end, BatchEnd::NoFiles);
        EXPECT_EQ(BatchMessage(r, english).text, "Can't found the orva files!");
        ExportSettings z;
        z.m_strZelPath = src, z.m_strExZelPath = out;
        r = ExportZelb(z, {});
        EXPECT_EQ(BatchMessage(r, english).text, "Can't found the orva files!");
    }
    EXPECT_EQ(ReadText(src + "Temp.dat"), "");
    // src still holds no document, so this also shows that a missing export folder is reported
    // ahead of an empty search.
    EXPECT_EQ(BatchMessage(ExportOrva(Orva(src, ""), {}), 1).text, "Please choose the export folder first!");
}

// In document order the numbers give lamp_A, lamp_A_2, lamp_.._x_y, lamp_A_3 and lamp_A_2_2: a
// repeated number takes the next free suffix, and the real number A_2 finds its own name taken by
// the second A. Both slashes become underscores.
TEST_F(BatchTest, NumberTextsNeverLeaveTheExportFolderNorReplaceEachOther) {
    const std::string src = Folder("src"), out = Folder("box/out");
    WriteRun(src + "lamp.orva", {Result("A"), Result("A", 1), Result("..\\x/y"), Result("A", 2), Result("A_2", 3)});
    BatchResult r = ExportOrva(Orva(src, out), {});
    ASSERT_EQ(r.end, BatchEnd::Done);
    EXPECT_EQ(r.reports, 5);
    const std::vector<std::string> want = {"lamp_.._x_y.txt", "lamp_A.txt", "lamp_A_2.txt", "lamp_A_2_2.txt",
                                           "lamp_A_3.txt"};
    EXPECT_EQ(Names(out), want);
    // A report that climbed out through ".." would land in box, which may hold nothing but the
    // export folder.
    EXPECT_EQ(Names(m_dir + "box"), std::vector<std::string>{"out"});
    // The fourth result was made with i = 2, so its voltage is 220.46 + 2 = 222.46, printed as
    // 222.5. This ties the suffix to the right result.
    EXPECT_EQ(Lines(ReadText(out + "lamp_A_3.txt"), "U[V]"), std::vector<std::string>{"U[V]=222.5"});
    // A second batch replaces its own earlier reports rather than adding to them.
    r = ExportOrva(Orva(src, out), {});
    // Names count as taken only within one batch. If files on disk counted too, this run would add
    // lamp_A_4.txt and others.
    EXPECT_EQ(Names(out), want);
    EXPECT_EQ(BatchMessage(r, 0).text, "数据导出成功!");
}

// The two bad documents sort between two good ones, so the report for d.orva shows that the batch
// carries on after them and still ends as Done.
TEST_F(BatchTest, RefusedDocumentsAreSkippedAndListed) {
    const std::string src = Folder("src"), out = Folder("out");
    CSpecData second = Result("N-2");
    // A voltage other than the default 220.46 shows that d's report holds d's own values and
    // nothing left over from a.
    second.m_fU = 110.0f;
    WriteRun(src + "a.orva", {Result("N-1")});
    testsupport::WriteBytes(src + "b.orva", {3, 'X', 'Y', 'Z'});  // another kind of file
    std::string damaged = ReadText(src + "a.orva");
    // The first 200 bytes of a good document: it starts correctly and breaks off long before its
    // 401 spectrum values are complete.
    testsupport::WriteBytes(src + "c.orva", std::vector<uint8_t>(damaged.begin(), damaged.begin() + 200));
    WriteRun(src + "d.orva", {second});

    BatchResult r = ExportOrva(Orva(src, out), {});
    EXPECT_EQ(r.end, BatchEnd::Done);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a_N-1.txt", "d_N-2.txt"}));
    EXPECT_EQ(Lines(ReadText(out + "d_N-2.txt"), "U[V]"), std::vector<std::string>{"U[V]=110.0"});
    EXPECT_EQ(BatchMessage(r, 1).text,
              "OK!\n\nThese files could not be read and were skipped:\n" + src + "b.orva\n" + src + "c.orva");

    // ZEL-50 files: a wrong tag is told by the reader, an unknown kind only in the list.
    const std::string zsrc = Folder("zsrc"), zout = Folder("zout");
    Zelb wrong, unknown;
    // Only the tag is wrong here: Version falls back to the newest layout for an unknown ending,
    // so the rest of the file is complete.
    wrong.tag = "ZEL-50B_TYPE_X";
    unknown.kind = 4;
    testsupport::WriteBytes(zsrc + "1.ZELB", ZelbBytes(wrong));
    testsupport::WriteBytes(zsrc + "2.ZELB", ZelbBytes(unknown));
    ExportSettings z;
    z.m_strZelPath = zsrc, z.m_strExZelPath = zout;
    m_messages.clear();
    r = ExportZelb(z, {});
    EXPECT_EQ(r.reports, 0);
    EXPECT_TRUE(Names(zout).empty());
    EXPECT_EQ(m_messages, std::vector<std::string>{"Can not open this type file!"});
    // With no report written, the text starts at the list of skipped files, without the success
    // line seen above.
    EXPECT_EQ(BatchMessage(r, 0).text, "以下文件无法读取,已跳过:\n" + zsrc + "1.ZELB\n" + zsrc + "2.ZELB");
}

// The export does not create a missing folder. The first report that fails ends the batch, so the
// message names a_N-1.txt and N-2 is not reported; only the Chinese text carries the path.
TEST_F(BatchTest, ReportThatCannotBeWrittenEndsTheBatchAndSaysSo) {
    const std::string src = Folder("src"), zsrc = Folder("zsrc");
    WriteRun(src + "a.orva", {Result("N-1"), Result("N-2")});
    testsupport::WriteBytes(zsrc + "z.ZELB", ZelbBytes({}));
    const std::string missing = m_dir + "no such folder/";
    BatchResult r = ExportOrva(Orva(src, missing), {});
    EXPECT_EQ(r.end, BatchEnd::CreateFailed);
    EXPECT_EQ(r.reports, 0);
    EXPECT_EQ(BatchMessage(r, 1).text, "Can not create file!");
    EXPECT_EQ(BatchMessage(r, 0).text, "文件" + missing + "a_N-1.txt无法创建!");
    ExportSettings z;
    z.m_strZelPath = zsrc, z.m_strExZelPath = missing;
    EXPECT_EQ(ExportZelb(z, {}).end, BatchEnd::CreateFailed);
}

// Folder returns its text with a slash, so the paths are spelled out here without one. Simply
// joined, the report would become "outlamp_N.txt" beside the folder.
TEST_F(BatchTest, FolderTextsWithoutTrailingSlashStayFolders) {
    const std::string src = Folder("src"), out = Folder("out");
    WriteRun(src + "lamp.orva", {Result("N")});
    const BatchResult r = ExportOrva(Orva(m_dir + "src", m_dir + "out"), {});
    EXPECT_EQ(r.reports, 1);
    EXPECT_EQ(Names(out), std::vector<std::string>{"lamp_N.txt"});
}

TEST_F(BatchTest, FailedColourInitIsToldOnceAndMarksTheIndex) {
    // Right codes but no tables: the library says nothing, FormatTool says it once.
    const std::string dir = Folder("prog");
    fs::copy_file(std::string(ORVA_APPDIR) + "codes.ini", dir + "codes.ini");
    EXPECT_FALSE(InitColourTables(dir));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("N/A"), std::string::npos);
    // Wrong codes: the library's own message is the only one.
    m_messages.clear();
    const std::string other = Folder("other");
    testsupport::WriteBytes(other + "codes.ini", {});
    EXPECT_FALSE(InitColourTables(other));
    ASSERT_EQ(m_messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message.
    EXPECT_EQ(m_messages[0].rfind("Error:PW1=", 0), 0u);

    ReportOptions opt;
    opt.bColourReady = false;
    const std::string report = BuildReport(ReportValues{}, ReportKind::Orva, opt);
    EXPECT_EQ(Lines(report, "CDI"), std::vector<std::string>{"CDI=N/A"});
    // The fixture loads the tables once per process and would not repeat it, so they are restored
    // here for the tests that follow the failed attempts.
    EXPECT_TRUE(InitColourTables(ORVA_APPDIR));
}
