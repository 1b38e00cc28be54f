/*
 * Appends a result list to a database: Export::Run opens the file, looks up the table and its
 * columns, then inserts one row per result inside a transaction. A failing step leaves a message
 * in m_error and returns false; SQLite errors go through Fail before the transaction has begun and
 * through Rollback after. ExportDatabase shows the outcome. The connection and statements belong
 * to Db and Stmt, so the early returns release them.
 */
#include "DatabaseExport.h"

#include "Exports.h"
#include "GradingGlobals.h"

#include <platform/message.h>
#include <platform/path.h>
#include <platform/textfile.h>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// A name taken from the database itself, quoted so that it can only ever be a name.
std::string QuoteIdent(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // Doubling an embedded quote is how SQL escapes it: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// SQLite returns null for an SQL NULL, which std::string must not be built from. The copy is
// needed because the pointer lasts only until the statement moves on.
std::string ColumnText(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? reinterpret_cast<const char*>(t) : "";
}

Stmt Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return Stmt();
    }
    return Stmt(st);
}

class Export {
public:
    Export(const CSpecDataList& list, const std::string& path) : m_list(list), m_path(path) {}

    bool Run() {
        sqlite3* raw = nullptr;
        // Never create a file: the database and its table come from the user.
        const int rc = sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite normally hands out a handle even when opening fails. Owning it before rc is
        // checked lets Fail read its message and gets it closed.
        m_db.reset(raw);
        if (rc != SQLITE_OK) return Fail();
        sqlite3_busy_timeout(m_db.get(), 3000);

        std::string table;
        {
            // The underscore is a LIKE wildcard, hence the escape: only names that begin with
            // sqlite_ are skipped.
            Stmt st = Prepare(m_db.get(),
                              "SELECT name FROM sqlite_master WHERE type = 'table' "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid LIMIT 1");
            if (!st) return Fail();
            const int step = sqlite3_step(st.get());
            if (step == SQLITE_DONE) {
                m_error = platform::Pick(g_bEnglish, "数据库中没有数据表!", "The database holds no table!");
                return false;
            }
            if (step != SQLITE_ROW) return Fail();
            table = ColumnText(st.get(), 0);
        }

        std::vector<std::string> columns;
        {
            Stmt st = Prepare(m_db.get(), "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
            if (!st) return Fail();
            sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
            int step;
            while ((step = sqlite3_step(st.get())) == SQLITE_ROW)
                columns.push_back(ColumnText(st.get(), 0));
            if (step != SQLITE_DONE) return Fail();
        }
        if (static_cast<int>(columns.size()) < kDatabaseFieldCount) {
            m_error = platform::FormatC(
                platform::Pick(g_bEnglish, "数据表\"%s\"的字段少于%d个!", "The table \"%s\" has fewer than %d fields!")
                    .c_str(),
                table.c_str(), kDatabaseFieldCount);
            return false;
        }

        std::string sql = "INSERT INTO " + QuoteIdent(table) + " (";
        std::string values;
        for (int k = 0; k < kDatabaseFieldCount; ++k) {
            sql += (k ? ", " : "") + QuoteIdent(columns[static_cast<size_t>(k)]);
            values += platform::FormatC(k ? ", ?%d" : "?%d", k + 1);
        }
        sql += ") VALUES (" + values + ")";

        // IMMEDIATE takes the write lock now, so another writer's lock shows here, where Fail is
        // enough because no transaction is open.
        if (!Exec("BEGIN IMMEDIATE")) return Fail();
        Stmt insert = Prepare(m_db.get(), sql);
        if (!insert) return Rollback();
        for (int i = 0; i < m_list.GetCount(); ++i) {
            const std::vector<std::string> texts = DatabaseRowTexts(m_list, i);
            for (int k = 0; k < kDatabaseFieldCount; ++k) {
                const std::string& t = texts[static_cast<size_t>(k)];
                // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so no
                // binding depends on the lifetime of texts.
                sqlite3_bind_text(insert.get(), k + 1, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(insert.get()) != SQLITE_DONE) return Rollback();
            // A statement has to be reset before new values can be bound to it.
            sqlite3_reset(insert.get());
            sqlite3_clear_bindings(insert.get());
        }
        insert.reset();
        if (!Exec("COMMIT")) return Rollback();
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Exec(const char* sql) { return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool Fail() {
        const char* why = m_db ? sqlite3_errmsg(m_db.get()) : "out of memory";
        m_error = platform::Pick(g_bEnglish, "数据保存失败!\n", "Save the data fail!\n") + why;
        return false;
    }

    // Fail comes first because the ROLLBACK call would replace the error text it reads from the
    // connection.
    bool Rollback() {
        Fail();
        Exec("ROLLBACK");
        return false;
    }

    const CSpecDataList& m_list;
    std::string m_path;
    Db m_db;
    std::string m_error;
};

}  // namespace

int ExportDatabase(const CSpecDataList& list, const std::string& path, std::string* error) {
    Export exp(list, platform::ResolvePath(path));
    if (!exp.Run()) {
        if (error) *error = exp.Error();
        platform::ShowMessage(exp.Error(), platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return 0;
    }
    if (error) error->clear();
    platform::ShowMessage2(g_bEnglish, "数据保存成功!", "Save the data succeed!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Info);
    return 1;
}
