/*
 * Exports a small run into real SQLite files in a scratch directory and reads the tables back with
 * plain SQL, independently of the exporter. Sql() both prepares databases and queries them
 * afterwards, while MessageRecorder catches the messages. The fixture's three results differ on
 * purpose: one complete, one without electrical values and with SQL inside its texts, one without
 * a spectrum. The tests cover values by position, the choice of table, an empty run, unusable
 * files and the undoing of a partly stored run.
 */
#include "exports_fixture.h"

#include "DatabaseExport.h"
#include "Exports.h"
#include "grading_test_util.h"

#include <sqlite3.h>

#include <filesystem>

namespace {

// Runs SQL on a database file; the rows of the last statement as texts.
std::vector<std::vector<std::string>> Sql(const std::string& path, const std::string& sql) {
    // sqlite3_open creates a file that does not exist, which is how the tests make their
    // databases. A path that must stay absent may not be passed here.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::vector<std::vector<std::string>> rows;
    char* err = nullptr;
    // SQLite calls this once per result row; a null pointer stands for SQL NULL and becomes
    // "<NULL>", so it differs from an empty text. Returning 0 lets the query go on.
    auto collect = [](void* out, int n, char** values, char**) {
        auto& r = *static_cast<std::vector<std::vector<std::string>>*>(out);
        r.emplace_back();
        for (int k = 0; k < n; ++k) r.back().push_back(values[k] ? values[k] : "<NULL>");
        return 0;
    };
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), collect, &rows, &err), SQLITE_OK) << (err ? err : "");
    // sqlite3_free accepts the null left when there was no error.
    sqlite3_free(err);
    sqlite3_close(db);
    return rows;
}

// A table of n text columns named f0 .. f(n-1).
std::string CreateTable(const std::string& name, int n) {
    // The name goes in as given, so an odd one must arrive already quoted. For n = 2 and the name
    // t the result is CREATE TABLE t (f0 TEXT, f1 TEXT);
    std::string sql = "CREATE TABLE ";
    sql += name;
    sql += " (";
    for (int k = 0; k < n; ++k) sql += (k ? ", f" : "f") + std::to_string(k) + " TEXT";
    return sql + ");";
}

class DatabaseExportTest : public ExportsTest {
protected:
    ScratchDir dir;
    std::string path = dir / "results.db";
    CSpecDataList list;

    void SetUp() override {
        ExportsTest::SetUp();
        CSpecData a = MakeResult(0.3127f, 0.3290f, 6504.4f, 123.456f);
        a.m_strNumber = "S-1";
        a.m_strModel = "型号A";
        CSpecData b = MakeResult(0.4476f, 0.4074f, 2856.0f, 80.5f);
        b.m_bElecValid = 0;
        b.m_strNumber = "x'); DROP TABLE results; --";
        b.m_strRemark = "\"; DELETE FROM results; SELECT \"";
        CSpecData c = MakeResult(0.31f, 0.32f, 6000, 50);
        c.m_bSpecValid = 0;
        c.m_strNumber = "S-3";
        list.Add(a);
        list.Add(b);
        list.Add(c);
    }
};

TEST_F(DatabaseExportTest, ThreeResultsReadBackWithTheirValues) {
    // The earlier row must survive: the export appends, so result i is read back at row i + 1.
    Sql(path, CreateTable("results", 31) + "INSERT INTO results (f0) VALUES ('earlier');");
    MessageRecorder rec;
    ASSERT_EQ(ExportDatabase(list, path), 1);
    EXPECT_EQ(rec.texts, (std::vector<std::string>{"Save the data succeed!"}));

    const auto rows = Sql(path, "SELECT * FROM results ORDER BY rowid");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "earlier");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[static_cast<size_t>(i) + 1], DatabaseRowTexts(list, i)) << i;

    // The values by position, as the lab's table receives them.
    const std::vector<std::string> first{"0001", "S-1", "", "OUT", "0.3500", "12.00", "4.200", "0.9800", "123.5",
                                         "123.4", "29.39", "40000", "0.3127", "0.3290", "0.2105", "0.4732", "6504",
                                         "575.2", "12.3", "450.5", "20.2", "15.5", "82.5", "型号A", "S-1",
                                         "", "", "", "", "", ""};
    // The decimal points hold under the German locale. Efficacy is 123.456 / 4.2 = 29.39, and
    // 575.25, exact in binary, is a tie that goes to the even digit, giving 575.2.
    EXPECT_EQ(rows[1], first);
    // Without electrical values "0.0"; without a spectrum "0.0000" (and "0.0" for the peak).
    EXPECT_EQ(std::vector<std::string>(rows[2].begin() + 4, rows[2].begin() + 8),
              (std::vector<std::string>{"0.0", "0.0", "0.0", "0.0"}));
    // Efficacy needs the electrical power, so it drops out too.
    EXPECT_EQ(rows[2][10], "0.0");
    EXPECT_EQ(rows[3][3], "");
    EXPECT_EQ(rows[3][11], "0.0");
    EXPECT_EQ(std::vector<std::string>(rows[3].begin() + 12, rows[3].begin() + 23),
              std::vector<std::string>(11, "0.0000"));

    // Names full of quotes and semicolons are stored as text and change nothing else.
    EXPECT_EQ(rows[2][1], "x'); DROP TABLE results; --");
    // The number is stored twice, in f1 and again in f24.
    EXPECT_EQ(rows[2][24], "x'); DROP TABLE results; --");
    EXPECT_EQ(rows[2][30], "\"; DELETE FROM results; SELECT \"");
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table'")[0][0], "1");
}

TEST_F(DatabaseExportTest, FirstTableByPositionWhateverItsNames) {
    // An odd table name, more than 31 columns, a second table after it.
    Sql(path, CreateTable("\"my \"\"lab\"\"; data\"", 33) + CreateTable("later", 31));
    // Only the first 31 columns are filled, so f32 stays NULL.
    ASSERT_EQ(ExportDatabase(list, path), 1);
    const auto rows = Sql(path, "SELECT f0, f1, f32 FROM \"my \"\"lab\"\"; data\" ORDER BY rowid");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0002", "x'); DROP TABLE results; --", "<NULL>"}));
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM later")[0][0], "0");
}

TEST_F(DatabaseExportTest, EmptyRunStoresNothingAndSucceeds) {
    Sql(path, CreateTable("results", 31));
    CSpecDataList empty;
    MessageRecorder rec;
    EXPECT_EQ(ExportDatabase(empty, path), 1);
    EXPECT_EQ(rec.texts, (std::vector<std::string>{"Save the data succeed!"}));
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM results")[0][0], "0");
}

TEST_F(DatabaseExportTest, UnusableDatabasesFailAndStoreNothing) {
    const std::string noTable = dir / "empty.db";
    Sql(noTable, "PRAGMA user_version = 1;");
    const std::string narrow = dir / "narrow.db";
    Sql(narrow, CreateTable("results", 30));
    const std::string notDb = dir / "text.db";
    WriteFileBytes(notDb, std::string(4096, 'x'));
    const std::string missing = dir / "missing.db";

    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {noTable, "The database holds no table!"},
        {narrow, "The table \"results\" has fewer than 31 fields!"},
        {notDb, "Save the data fail!\nfile is not a database"},
        {missing, "Save the data fail!\nunable to open database file"},
    };
    for (const Case& c : cases) {
        MessageRecorder rec;
        std::string error;
        EXPECT_EQ(ExportDatabase(list, c.path, &error), 0) << c.path;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(rec.texts, (std::vector<std::string>{c.message}));
    }
    // The export must not create a database when the path leads nowhere.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(Sql(narrow, "SELECT count(*) FROM results")[0][0], "0");

    g_bEnglish = 0;
    MessageRecorder rec;
    EXPECT_EQ(ExportDatabase(list, noTable), 0);
    EXPECT_EQ(rec.texts, (std::vector<std::string>{"数据库中没有数据表!"}));
}

TEST_F(DatabaseExportTest, AFailingRowUndoesTheWholeExport) {
    // The table refuses the third result (no spectrum: peak "0.0").
    Sql(path, CreateTable("results", 31) +
                  "CREATE TRIGGER refuse BEFORE INSERT ON results WHEN NEW.f11 = '0.0' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    MessageRecorder rec;
    EXPECT_EQ(ExportDatabase(list, path), 0);
    // Two rows pass the trigger before the third is refused, so a count of 0 shows that they were
    // rolled back.
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM results")[0][0], "0");
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_NE(rec.texts[0].find("refused"), std::string::npos);
}

}  // namespace
