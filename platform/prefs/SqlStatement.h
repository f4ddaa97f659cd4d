#pragma once
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace fl {

// One prepared SQLite statement, finalized with its owner. Prepared once and reused, so a
// frame's flush never parses SQL.
class SqlStatement {
  public:
    SqlStatement() = default;
    SqlStatement(sqlite3* db, std::string_view sql); // check ok(); the reason is sqlite3_errmsg
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    int step();   // sqlite3_step's result code
    void reset(); // ready for the next run; bindings cleared
    bool run();   // steps to the end and resets; true when it finished without error

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

using SqliteHandle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
// sqlite3_open_v2 with extended result codes and a busy timeout. A failed open still hands back
// a handle (to close, and to ask for the message); rc is the open's result. vfs: SQLite's VFS by
// name, null for its default.
SqliteHandle openSqlite(const std::string& name, int flags, int busyMs, int& rc,
                        const char* vfs = nullptr);

} // namespace fl
