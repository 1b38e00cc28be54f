// The run document without a window: its settings and "op.dat", save and
// reopen, the automatic "Files\temp.orva", the edits the list view makes, and
// the test commands' checks before a series starts.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppGlobals.h"
#include "Exports.h"
#include "ReportSettings.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "TestInfo.h"
#include "VesmarDoc.h"
#include "platform/appdir.h"
#include "platform/profile.h"
#include "run_fixture.h"
#include "testsupport/event_recorder.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;

namespace {

// Exercises CVesmarDoc directly, with messages to the window caught by an EventRecorder. A
// document reads its settings when built and writes them back when destroyed, provided a run was
// begun with OnNewDocument, so the inner blocks in the tests decide when files are written.
// Results live in m_List, while m_CurItem holds the current one separately, and edits have to
// reach both. The engine, the language and the test switches are globals, which is why SetUp gives
// them known values.
class RunDocumentTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // The base SetUp has to come first, as m_dir is needed here. The program path is then set
        // in both places that hold it, to keep the files of the test inside the scratch folder.
        m_app = m_dir + "app/";
        fs::create_directories(m_app + "Files");
        g_strAppPath = m_app;
        platform::SetProgramDir(m_app);
        g_bEnglish = 1;
        g_bTesting = 0;
        g_bNewEveryCorrect = 0;
        g_bUseStableLamp = 0;
        g_SpecEngine.m_iTestType = 1;
        g_SpecEngine.m_iLamp = 0;
    }
    void TearDown() override {
        // The hooks are shared by all documents and refer to local variables of a test, so they
        // must not outlive it.
        CVesmarDoc::Hooks() = {};
        g_strAppPath = ORVA_APPDIR;
        platform::SetProgramDir(ORVA_APPDIR);
        ScratchTest::TearDown();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        // Makes the folder too, so a test can name a path such as "runs/a.orva" without preparing
        // it.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Each appended result becomes the current one, so after n results the current index is n - 1.
    static void Fill(CVesmarDoc& doc, int n) {
        for (int i = 0; i < n; ++i) doc.AppendResult(MakeResult(i));
    }
    std::string Profile() const { return m_dir + "Local AppWizard-Generated Applications/Orvalux.ini"; }
    std::string m_app;
};

TEST_F(RunDocumentTest, SettingsAreReadWhenBuiltAndWrittenBackOnlyAfterARun) {
    // Both values differ from what a plain start gives: one proves that the file was read, the
    // other that the report diagram is set back to 0 regardless.
    COptionData stored;
    stored.m_iReportDiagram = 1;
    stored.m_bShowdC = 1;
    ASSERT_TRUE(stored.Save(m_app + "op.dat"));
    const std::string options = Read(m_app + "op.dat");
    {
        CVesmarDoc doc;
        EXPECT_EQ(doc.m_List.m_Option.m_bShowdC, 1);
        EXPECT_EQ(doc.m_List.m_Option.m_iReportDiagram, 0);  // every start prints CIE 1931
        // No profile exists yet, so these are the built-in defaults.
        EXPECT_FLOAT_EQ(doc.m_fSetIntTime, 100.0f);
        EXPECT_EQ(doc.m_bAutoTime, 1);
        EXPECT_EQ(g_strTitleE, "OSTRELIN Orvalux Test Report");
        EXPECT_EQ(g_crFailBk, 0xFFFFFF);
    }
    // A start that never reached its first run writes nothing.
    EXPECT_FALSE(fs::exists(Profile()));
    EXPECT_EQ(Read(m_app + "op.dat"), options);
    {
        CVesmarDoc doc;
        // From here on the document counts as used, and its end writes the profile and "op.dat".
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_fSetIntTime = 250.5f;
        g_strChecker = "Zhang";
    }
    const platform::Profile p(Profile());
    // Numbers are stored as text with six decimals, so 250.5 reads back as "250.500000".
    EXPECT_EQ(p.GetString("Test_NEW_Orva2", "IntTime", ""), "250.500000");
    EXPECT_EQ(p.GetString("ERR_COLOR_NewOrva", "m_strChecker", ""), "Zhang");
    COptionData back;
    ASSERT_EQ(back.Load(m_app + "op.dat"), 1);
    EXPECT_EQ(back.m_iReportDiagram, 0);
    EXPECT_EQ(back.m_bShowdC, 1);

    // An options file that was there but refused is never replaced by the defaults.
    Write(m_app + "op.dat", "not an options file");
    {
        CVesmarDoc doc;
        // Even a begun run must not write the options here: the document works with defaults
        // because the file was refused, and the text in it has to survive.
        doc.OnNewDocument();
    }
    EXPECT_EQ(Read(m_app + "op.dat"), "not an options file");
    g_strChecker = "torvek";
}

TEST_F(RunDocumentTest, SaveReopenAndTheAutomaticSaveGoesOnlyAfterASaveThatWorked) {
    CVesmarDoc doc;
    doc.OnNewDocument();
    Fill(doc, 3);
    EXPECT_TRUE(doc.IsModified());
    const std::string temp = m_app + "Files/temp.orva";
    ASSERT_TRUE(doc.SaveTempRun());
    EXPECT_TRUE(doc.IsModified());  // the automatic save is no save of the document
    EXPECT_TRUE(doc.GetPathName().empty());

    // A save that fails keeps the previous file and the automatic save.
    const std::string path = m_dir + "runs/a.orva";
    Write(path, "previous");
    {
        // The run of three results does not fit under the limit, so the save fails. The old text
        // "previous" shows whether the file was touched.
        FileSizeLimit full(1000);
        EXPECT_FALSE(doc.OnSaveDocument(path));
    }
    EXPECT_EQ(Read(path), "previous");
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_TRUE(doc.IsModified());

    // Saving the automatic file itself keeps it; any other save removes it.
    EXPECT_TRUE(doc.OnSaveDocument(temp));
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "a.orva");

    CVesmarDoc again;
    ASSERT_EQ(again.OnOpenDocument(path), RunFileStatus::Ok);
    ASSERT_EQ(again.m_List.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FormatSpecialRow(*again.m_List.GetAt(i)), FormatSpecialRow(*doc.m_List.GetAt(i)));
    EXPECT_EQ(again.m_CurItem.m_Data.m_strNumber, "N-00001");
    // Opening makes the first result current, whereas appending makes the last one current.
    EXPECT_EQ(again.GetCurIndex(), 0);
    EXPECT_GT(again.GetRunSerial(), 0);
}

TEST_F(RunDocumentTest, ARunOfAnotherPhotometricTypeSwitchesTheEngineAndAnEmptyRunKeepsTheCurrentResult) {
    const std::string path = m_dir + "e.orva";
    {
        CVesmarDoc doc;
        doc.OnNewDocument();
        CSpecData d = MakeResult(0);
        // SetUp put the engine on type 1, so a result of type 2 forces the switch when the run is
        // opened.
        d.m_iPhType = 2;
        doc.AppendResult(d);
        ASSERT_TRUE(doc.OnSaveDocument(path));
        CVesmarDoc empty;
        empty.OnNewDocument();
        ASSERT_TRUE(empty.OnSaveDocument(m_dir + "empty.orva"));
    }
    // Created after the files are written, so it counts the messages of the opens below and none
    // from the preparation.
    testsupport::EventRecorder events;
    CVesmarDoc doc;
    doc.OnNewDocument();
    // A marker that no made-up result carries: it survives if opening the empty run leaves the
    // current result alone.
    doc.m_CurItem.m_Data.m_strNumber = "kept";
    ASSERT_EQ(doc.OnOpenDocument(m_dir + "empty.orva"), RunFileStatus::Ok);
    EXPECT_EQ(doc.m_CurItem.m_Data.m_strNumber, "kept");
    EXPECT_TRUE(events.Events(kMsgTypeChanged).empty());
    ASSERT_EQ(doc.OnOpenDocument(path), RunFileStatus::Ok);
    EXPECT_EQ(g_SpecEngine.m_iTestType, 2);
    EXPECT_EQ(events.Events(kMsgTypeChanged).size(), 1u);
    // A file that cannot be read leaves the run as it was.
    Write(m_dir + "bad.orva", "garbage");
    EXPECT_NE(doc.OnOpenDocument(m_dir + "bad.orva"), RunFileStatus::Ok);
    // The count and the path still belong to the run opened before, so a failed open replaces
    // neither.
    EXPECT_EQ(doc.m_List.GetCount(), 1);
    EXPECT_EQ(doc.GetPathName(), path);
}

TEST_F(RunDocumentTest, DeletingKeepsTheCurrentResultOnARowThatExists) {
    CVesmarDoc doc;
    doc.OnNewDocument();
    Fill(doc, 5);
    doc.SetModifiedFlag(false);
    ASSERT_EQ(doc.GetCurIndex(), 4);
    // The row named twice is removed and counted once, and the order of the rows does not matter.
    // Of five results N-00001, N-00003 and N-00005 remain.
    EXPECT_EQ(doc.RemoveResults({3, 1, 3}), 2);
    ASSERT_EQ(doc.m_List.GetCount(), 3);
    EXPECT_EQ(doc.m_List.GetAt(1)->m_Data.m_strNumber, "N-00003");
    // The old index 4 lies beyond the three rows left, so it drops to the last one, 2, and the
    // current result is loaded from there.
    EXPECT_EQ(doc.GetCurIndex(), 2);
    EXPECT_EQ(doc.m_CurItem.m_Data.m_strNumber, "N-00005");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_bRebuildList, 1);
    // A row past the end is ignored and not counted.
    EXPECT_EQ(doc.RemoveResults({7}), 0);
    EXPECT_EQ(doc.RemoveResults({0, 1, 2}), 3);
    // Index 0 does not mean that a result exists. With an empty run HasCurRecord tells the
    // difference.
    EXPECT_EQ(doc.GetCurIndex(), 0);
    EXPECT_FALSE(doc.HasCurRecord());
}

TEST_F(RunDocumentTest, EditedValuesReachTheResultTheCurrentResultAndTheNextNumber) {
    CVesmarDoc doc;
    doc.OnNewDocument();
    Fill(doc, 2);
    // Appending left the last result current. The first one is chosen so that the edits of row 0
    // must also show up in m_CurItem.
    doc.SetCurRecord(0);
    doc.SelectCurRecord();
    EXPECT_TRUE(doc.EditElectrical(0, 110.0f, 0.5f, 50.0f, 0.91f));
    EXPECT_FLOAT_EQ(doc.m_List.GetAt(0)->m_Data.m_fU, 110.0f);
    EXPECT_FLOAT_EQ(doc.m_CurItem.m_Data.m_fPF, 0.91f);
    // With two results the valid rows are 0 and 1, so row 2 is refused.
    EXPECT_FALSE(doc.EditElectrical(2, 1, 1, 1, 1));

    // Starts from the texts of the result itself, so the fields not set below keep their values.
    TestInfoTexts t = TestInfoTexts::From(doc.m_List.GetAt(0)->m_Data);
    t.text[0] = "LAMP-7";
    t.text[1] = "N-00100";
    t.text[3] = "24.5";
    t.text[6] = "2024-06-01 10:00";
    ASSERT_TRUE(doc.EditTestInfo(0, t));
    const CSpecData& r = doc.m_List.GetAt(0)->m_Data;
    EXPECT_EQ(r.m_strModel, "LAMP-7");
    EXPECT_FLOAT_EQ(r.m_fEnvT, 24.5f);
    EXPECT_FLOAT_EQ(doc.m_CurItem.m_Data.m_fEnvT, 24.5f);
    EXPECT_EQ(doc.m_strNextNumber, "N-00100");
    // The texts are the defaults of later tests; the test time is not one.
    CSpecData defaults;
    // Reads the stored defaults into a fresh record, which shows that the edit was saved beyond
    // this document.
    ReadTestInfoDefaults(defaults);
    EXPECT_EQ(defaults.m_strModel, "LAMP-7");
    EXPECT_EQ(defaults.m_strT, "24.5");
}

TEST_F(RunDocumentTest, StartCommandsRunTheirChecksAndPostTheStartOnlyWhileNoSeriesRuns) {
    struct Case {
        // The first row of fields is the situation, the second what must follow: how often each
        // check is asked and how many starts are posted.
        int testing, newEvery, stable, waitResult, continuous;
        int colourAsked, waitAsked, posted;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1},
        {0, 0, 1, 0, 0, 0, 1, 0},  // no stable lamp: no test
        {1, 1, 1, 1, 0, 0, 0, 0},  // a series runs: nothing at all
    };
    CVesmarDoc doc;
    doc.OnNewDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.testing << c.newEvery << c.stable << c.waitResult << c.continuous);
        int colour = 0, wait = 0;
        // Counts the question and returns the count, which is at least 1 and so lets the test go
        // on.
        CVesmarDoc::Hooks().selectColourSet = [&] { return ++colour; };
        // The comma counts the call first and then returns the prepared result; 0 means that the
        // lamp did not become stable.
        CVesmarDoc::Hooks().waitStableLamp = [&] { return ++wait, c.waitResult; };
        g_bTesting = c.testing;
        g_bNewEveryCorrect = c.newEvery;
        g_bUseStableLamp = c.stable;
        // A marker that is neither 0 nor 1. If it is still 7 afterwards, a refused start left the
        // single or continuous choice alone.
        g_bContinuous = 7;
        testsupport::EventRecorder events;
        c.continuous ? doc.OnTestContinuous() : doc.OnTestSingle();
        EXPECT_EQ(colour, c.colourAsked);
        EXPECT_EQ(wait, c.waitAsked);
        EXPECT_EQ(events.Events(kMsgStartMeasure).size(), size_t(c.posted));
        EXPECT_EQ(g_bContinuous, c.posted ? c.continuous : 7);
    }
    g_bTesting = 0;
    g_bUseStableLamp = 0;

    // The triggered test needs a typed integration time.
    testsupport::EventRecorder events;
    doc.m_bAutoTime = 1;
    doc.OnTestTrigger();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please cancel auto,you must manu input the integral time!"});
    EXPECT_TRUE(events.Events(kMsgStartMeasure).empty());
    doc.m_bAutoTime = 0;
    doc.OnTestTrigger();
    EXPECT_EQ(events.Events(kMsgStartMeasure).size(), 1u);
    doc.OnTestStop();
    EXPECT_EQ(g_bStopTest, 1);
    g_bStopTest = 0;
}

TEST_F(RunDocumentTest, SystemSetupMayChangeThePhotometricTypeOfAnEmptyRunOnly) {
    CVesmarDoc doc;
    doc.OnNewDocument();
    testsupport::EventRecorder events;
    g_SpecEngine.m_iTestType = 2;
    // The arguments are the type and the lamp from before the setup. The engine already holds the
    // new ones, and the run is empty, so the change is accepted.
    EXPECT_TRUE(doc.AfterSystemSetup(1, 0));
    EXPECT_EQ(doc.m_List.m_iListType, 6);
    EXPECT_EQ(events.Events(kMsgTypeChanged).size(), 1u);

    doc.AppendResult(MakeResult(0));
    g_SpecEngine.m_iTestType = 3;
    g_SpecEngine.m_iLamp = 1;
    // The run now has a result, so the change is refused and the engine gets back the values
    // passed in, type 2 and lamp 0. The list type stays 6.
    EXPECT_FALSE(doc.AfterSystemSetup(2, 0));
    EXPECT_EQ(g_SpecEngine.m_iTestType, 2);
    EXPECT_EQ(g_SpecEngine.m_iLamp, 0);
    EXPECT_EQ(doc.m_List.m_iListType, 6);
    EXPECT_EQ(Messages(), std::vector<std::string>{"can not modify select,pleae new a file and select!"});
    // Type 5 keeps the list type.
    CVesmarDoc empty;
    empty.OnNewDocument();
    g_SpecEngine.m_iTestType = 5;
    EXPECT_TRUE(empty.AfterSystemSetup(2, 0));
    EXPECT_EQ(empty.m_List.m_iListType, 6);
}

}  // namespace
