/*
 * Checks the result list from its columns to its cell texts and fail marks. SetupListColumns
 * builds columns and rows from the list's options, type and lamp kind and from the global language
 * and grading switches, so the tests set those first and call it again after a change. It also
 * updates shared globals: the column channels, the row fail flags and the photon column flag.
 * InsertListRow then adds the row of a new result, and UpdateCellMarks works out which cells fail
 * their limits.
 */
#include "exports_fixture.h"

#include "CellMarks.h"
#include "Exports.h"
#include "LevelTable.h"
#include "NewLEDClass.h"
#include "grading_test_util.h"

#include <platform/textfile.h>

#include <vector>

namespace {

using Titles = std::vector<std::string>;

Titles ColumnTitles(const CResultList& rl) {
    Titles t;
    for (const ListColumn& c : rl.GetColumns()) t.push_back(c.title);
    return t;
}

// The text of the first column with the given title.
std::string Cell(const CResultList& rl, int row, const std::string& title) {
    // Titles are compared whole, leading blanks included, as in "  Ip". An unknown title records a
    // failure and yields an empty text, so the test goes on.
    for (int c = 0; c < rl.GetColumnCount(); ++c)
        if (rl.GetColumn(c).title == title) return rl.GetCellText(row, c);
    ADD_FAILURE() << "no column " << title;
    return {};
}

// Level table binning the colour temperature: 2000..4000 K is "0", 4000..7000 K "1".
CLevelLimit CctLimit() {
    // Channel 15 is the one the Tc(K) column carries. With these bins 3000 K gives "0", 5000 K
    // gives "1", and 9000 K, outside both, gives "*".
    CLevelLimit lim;
    lim.m_iChannel = 15;
    lim.m_nCount = 2;
    lim.m_fLower[0] = 2000;
    lim.m_fUpper[0] = 4000;
    lim.m_fLower[1] = 4000;
    lim.m_fUpper[1] = 7000;
    return lim;
}

using ResultListTest = ExportsTest;

TEST_F(ResultListTest, DefaultOptionsGiveTheDefaultColumnsInBothLanguages) {
    CSpecDataList list;
    list.Add(MakeResult(0.31f, 0.32f, 6500, 100));
    CResultList rl(&list);

    rl.SetupListColumns();
    EXPECT_EQ(ColumnTitles(rl), (Titles{"SN.", " Number", "LEVEL", "WHITE", "Flux(lm)", "Fe(mW)", "Eff.(lm/W)", "x,y",
                                        "Tc(K)", "  Ip", "Ld(nm)", "Pur(%)", "Lp(nm)", "FWHM(nm)", "Red Ratio(%)",
                                        "Ra", "SDCM"}));
    std::vector<int> widths, channels;
    for (const ListColumn& c : rl.GetColumns()) {
        widths.push_back(c.width);
        channels.push_back(c.channel);
    }
    EXPECT_EQ(widths, (std::vector<int>{60, 120, 60, 120, 80, 80, 80, 100, 60, 85, 80, 80, 80, 80, 80, 80, 80}));
    // A channel ties a column to the quantity that limits are set for; -999 stands at columns
    // without one, such as SN. and SDCM.
    EXPECT_EQ(channels, (std::vector<int>{-999, -999, -999, -999, 5, 8, 20, 11, 15, -999, 16, 18, 17, -999, -999, 19, -999}));
    EXPECT_EQ(g_cellMarkTable.m_arColumnChannel, channels);

    g_bEnglish = 0;
    // The titles follow the language at the time of the call, and a rebuild replaces the old
    // columns instead of adding to them.
    rl.SetupListColumns();
    EXPECT_EQ(ColumnTitles(rl), (Titles{"序号", " 编号", "分级(LEVEL)", "白光分类(WHITE)", "Φ(lm)", "Φe(mW)",
                                        "光效(lm/W)", "色坐标 x,y", "色温(K)", "  Ip", "主波长(nm)", "色纯度(%)",
                                        "峰值波长(nm)", "半波宽(nm)", "红色比(%)", "Ra", "SDCM"}));
}

TEST_F(ResultListTest, ColumnsFollowOptionsListTypeAndLampKind) {
    CSpecDataList list;
    CSpecData d = MakeResult(0.31f, 0.32f, 6500, 100);
    list.Add(d);
    // op refers to the list's own options, so later changes through it, even the reset to
    // COptionData(), reach the next SetupListColumns.
    COptionData& op = list.m_Option;
    op.m_bShowI = op.m_bShowU = op.m_bShowP = op.m_bShowUpVp = op.m_bShowdC = 1;
    op.m_bShowScotopic = op.m_bShowPhosphor = op.m_bShowColorCorrect = op.m_bShowRiList = 1;
    op.m_bShowNumber = op.m_bShowLevel = op.m_bShowWhite = 0;
    g_bShowCRI = 1;
    list.m_iListType = 6;
    CResultList rl(&list);
    rl.SetupListColumns();
    Titles t = ColumnTitles(rl);
    Titles expect{"SN.", "E(lx)", "Scotopic", "S/P", "Ee(W/m2)", "x,y", "u',v'", "Tc(K)", "dC", "  Ip", "Ld(nm)",
                  "Pur(%)", "Lp(nm)", "FWHM(nm)", "Red Ratio(%)", "Ra", "CRI"};
    for (int k = 1; k <= 15; ++k) expect.push_back(platform::FormatC("R%d", k));
    for (const char* s : {"SDCM", "I(A)", "U(V)", "P(W)", "PF", "Fmol(umol/m2/s)", "Fluorescence and blue light ratio",
                          "Fluorescent efficiency", "Color Correct Info."})
        expect.push_back(s);
    EXPECT_EQ(t, expect);
    EXPECT_EQ(g_bPhotonColumns, 1);

    // Intensity: the radiometric column with its condition; no efficacy.
    list.m_iListType = 1;
    op = COptionData();
    rl.SetupListColumns();
    t = ColumnTitles(rl);
    EXPECT_EQ(t[4], "I(cd)");
    EXPECT_EQ(t[5], "Ie(mW/sr)(CIE A/B)");
    EXPECT_EQ(t[6], "x,y");
    EXPECT_EQ(g_bPhotonColumns, 0);

    // A relative lamp kind: "L()" and no radiometric or efficacy column.
    list.m_iListType = 0;
    list.GetAt(0)->m_Data.m_iLamp = 1;
    rl.SetupListColumns();
    t = ColumnTitles(rl);
    EXPECT_EQ(t[4], "L()");
    EXPECT_EQ(t[5], "x,y");

    // Without results the engine's lamp kind decides.
    CSpecDataList empty;
    SetResultEngineStateSource([] { return ResultEngineState{2, 0}; });
    EXPECT_EQ(GetRunLampKind(empty), 2);
    // The engine still says 2 here, but a list with results goes by its own lamp kind, set to 1
    // above.
    EXPECT_EQ(GetRunLampKind(list), 1);
}

TEST_F(ResultListTest, FailingGradeTexts) {
    // The cases fit one rule: a grade fails when it holds '-' or '*' anywhere or is exactly "OUT"
    // in capitals. That is why "A-1" fails but "OUTX" and "out" do not.
    struct Case {
        const char* grade;
        bool failing;
    } cases[] = {{"-", true}, {"A*", true}, {"OUT", true}, {"OUTX", false}, {"---", true},
                 {"01", false}, {"", false}, {"A-1", true}, {"out", false}};
    for (const Case& c : cases) EXPECT_EQ(IsFailingGrade(c.grade), c.failing) << c.grade;
}

TEST_F(ResultListTest, GradeCellCarriesFailMarkAndRowFlags) {
    CSpecDataList list;
    list.m_LevelTable.m_arLimit.push_back(CctLimit());
    list.Add(MakeResult(0.40f, 0.40f, 3000, 100));  // "0"
    list.Add(MakeResult(0.31f, 0.32f, 9000, 100));  // "*"
    CResultList rl(&list);
    rl.SetupListColumns();
    ASSERT_EQ(rl.GetRowCount(), 2);
    EXPECT_EQ(Cell(rl, 0, "LEVEL"), "0");
    EXPECT_EQ(Cell(rl, 1, "LEVEL"), "*[Fail]");
    EXPECT_EQ(g_rowFailFlags, (std::vector<int>{0, 1}));
    EXPECT_EQ(Cell(rl, 0, "SN."), " 0001");
    EXPECT_TRUE(rl.IsChecked(0));

    // A new result appends its row and its flag.
    list.Add(MakeResult(0.31f, 0.32f, 5000, 100));
    // InsertListRow takes the index of a result already in the list. Three results make 2 the last
    // valid index, so 5 is refused.
    EXPECT_TRUE(rl.InsertListRow(2));
    EXPECT_FALSE(rl.InsertListRow(5));
    EXPECT_EQ(Cell(rl, 2, "LEVEL"), "1");
    EXPECT_EQ(g_rowFailFlags, (std::vector<int>{0, 1, 0}));

    // Without the LEVEL column no flag is kept.
    list.m_Option.m_bShowLevel = 0;
    rl.SetCheckBoxMode(false);
    rl.SetupListColumns();
    EXPECT_TRUE(g_rowFailFlags.empty());
    EXPECT_FALSE(rl.IsChecked(0));
}

TEST_F(ResultListTest, CellTexts) {
    CSpecDataList list;
    list.m_Option.m_bShowI = list.m_Option.m_bShowU = list.m_Option.m_bShowP = 1;
    CSpecData a = MakeResult(0.3127f, 0.3290f, 6504.4f, 123.456f);
    a.m_fPeakAD = 20000;  // 31 % of full scale: enough signal
    CSpecData b = a;
    b.m_fPeakAD = 10000;  // 15 %: marked
    // Flux stays, but efficacy is lost with the power it divides by.
    b.m_bElecValid = 0;
    CSpecData c = a;
    // m_bColorValid stays 1 here, yet x,y shows "-": without a spectrum the colour cells have no
    // value either.
    c.m_bSpecValid = 0;
    c.m_bPhValid = 0;
    list.Add(a);
    list.Add(b);
    list.Add(c);
    CResultList rl(&list);
    rl.SetupListColumns();

    // Some texts are padded on the left, so blanks count. Fe is 0.1234 * 1000 = 123.40 and Eff. is
    // 123.456 / 4.2 = 29.39. A missing value shows "-", while WHITE is left empty.
    struct Case {
        int row;
        const char* title;
        const char* text;
    } cases[] = {
        {0, "Flux(lm)", " 123.46"}, {0, "Fe(mW)", " 123.40"},   {0, "Eff.(lm/W)", "29.39"},
        {0, "x,y", "0.3127 0.3290"}, {0, "Tc(K)", "  6504"},   {0, "  Ip", "20000( 31%) "},
        {1, "  Ip", "10000( 15%)*"}, {0, "Ld(nm)", "575.2"},     {0, "Pur(%)", " 12.3"},
        {0, "Lp(nm)", "450.5"},     {0, "FWHM(nm)", " 20.2"},  {0, "Red Ratio(%)", " 15.5"},
        {0, "Ra", " 82.5"},         {0, "SDCM", "  0.0"},      {0, "I(A)", "0.3500"},
        {0, "U(V)", "12.00"},       {0, "P(W)", "4.200"},      {0, "PF", "0.9800"},
        {1, "I(A)", "-"},           {1, "U(V)", "-"},          {1, "P(W)", "-"},
        {1, "PF", "-"},             {1, "Eff.(lm/W)", "-"},    {1, "Flux(lm)", " 123.46"},
        {2, "x,y", "-"},            {2, "  Ip", "-"},          {2, "Lp(nm)", "-"},
        {2, "Flux(lm)", "-"},       {2, "Fe(mW)", "-"},        {2, "SDCM", "-"},
        {2, "WHITE", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(Cell(rl, k.row, k.title), k.text) << k.row << " " << k.title;
}

TEST_F(ResultListTest, CriIsTheMeanOfR1ToR14InTheListAndTheExport) {
    g_bShowCRI = 1;
    CSpecDataList list;
    CSpecData d = MakeResult(0.31f, 0.32f, 6500, 100);  // R1..R14 = 70..83, R15 = 84
    list.Add(d);
    d.m_bColorValid = 0;
    list.Add(d);
    CResultList rl(&list);
    rl.SetupListColumns();
    // (70 + 83) / 2 = 76.5; counting R15 as well would give 77.0.
    EXPECT_EQ(Cell(rl, 0, "CRI"), " 76.5");
    EXPECT_EQ(Cell(rl, 1, "CRI"), "-");

    ScratchDir dir;
    ASSERT_EQ(ExportXls(list, dir / "cri.xls"), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(dir / "cri.xls", lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\tRa\tCRI\tSDCM"), std::string::npos);
    EXPECT_NE(lines[1].find("\t82.5\t76.5\t"), std::string::npos) << lines[1];
    // The export leaves a missing value empty between tabs where the list shows "-".
    EXPECT_NE(lines[2].find("\t\t\t"), std::string::npos) << lines[2];
}

TEST_F(ResultListTest, IntensityDistanceLabels) {
    CSpecDataList list;
    list.m_iListType = 1;
    // The distance in metres picks the label: 0.1 is CIE B, 0.316 is CIE A, and 0.5, which is
    // neither, is written out with three decimals.
    struct Case {
        float distance;
        const char* text;
    } cases[] = {{0.1f, " 123.40(CIE B)"}, {0.316f, " 123.40(CIE A)"}, {0.5f, " 123.40(0.500 m)"}};
    for (const Case& c : cases) {
        CSpecData d = MakeResult(0.31f, 0.32f, 6500, 100);
        d.m_fDistance = c.distance;
        list.Add(d);
    }
    CResultList rl(&list);
    rl.SetupListColumns();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Cell(rl, i, "Ie(mW/sr)(CIE A/B)"), cases[i].text);
}

TEST_F(ResultListTest, ClassSetMarksTheFailingCells) {
    g_iLevelMode = 1;
    CSpecDataList list;
    list.m_Option.m_bShowUpVp = 1;
    CNewLEDClass& set = list.m_NewLEDClass;
    // Limits run parallel to the channels: m_arLower[0] and m_arUpper[0] belong to channel 11, the
    // x,y column, and index 1 to channel 15, Tc(K).
    set.m_arChannel = {11, 15};
    CNewLED cls;
    cls.m_strName = "A1";
    cls.m_arLower = {0.30f, 2000};
    cls.m_arUpper = {0.35f, 4000};
    set.m_arClass.push_back(cls);
    list.Add(MakeResult(0.32f, 0.33f, 3000, 100));  // A1
    list.Add(MakeResult(0.40f, 0.40f, 3000, 100));  // OUT by x
    CResultList rl(&list);
    rl.SetupListColumns();
    EXPECT_EQ(Cell(rl, 0, "LEVEL"), "A1");
    EXPECT_EQ(Cell(rl, 1, "LEVEL"), "OUT[Fail]");

    rl.UpdateCellMarks();
    // Positions shift with the options, so the columns are found by title.
    int xy = -1, tc = -1, upvp = -1;
    for (int c = 0; c < rl.GetColumnCount(); ++c) {
        if (rl.GetColumn(c).title == "x,y") xy = c;
        if (rl.GetColumn(c).title == "Tc(K)") tc = c;
        if (rl.GetColumn(c).title == "u',v'") upvp = c;
    }
    EXPECT_TRUE(rl.IsCellMarked(1, xy));
    EXPECT_FALSE(rl.IsCellMarked(1, tc));
    // The u',v' column is shown, but the class set has no limit for it, so it cannot fail.
    EXPECT_FALSE(rl.IsCellMarked(1, upvp));
    EXPECT_FALSE(rl.IsCellMarked(0, xy));

    // Nothing is redone while counts stay and the table is clean.
    g_cellMarkTable.AddMark(0, 15);
    rl.UpdateCellMarks();
    EXPECT_TRUE(rl.IsCellMarked(0, tc));
    // A new result redoes every row.
    list.Add(MakeResult(0.32f, 0.33f, 3000, 100));
    rl.InsertListRow(2);
    rl.UpdateCellMarks();
    // The redo wiped the planted mark and found the failing x of row 1 again.
    EXPECT_FALSE(rl.IsCellMarked(0, tc));
    EXPECT_TRUE(rl.IsCellMarked(1, xy));

    // With the level table nothing is marked.
    g_iLevelMode = 0;
    rl.SetupListColumns();
    rl.UpdateCellMarks();
    EXPECT_FALSE(rl.IsCellMarked(1, xy));
}

}  // namespace
