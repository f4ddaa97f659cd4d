#include "platform/prefs/PrefStore.h"

#include "platform/core/Log.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <sqlite3.h>
#include <string_view>
#include <system_error>

namespace fl {
namespace fs = std::filesystem;

namespace {

static_assert(sizeof(int) == 4, "values are 32-bit integers");

// The file is ours: one table, and the schema version in user_version.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
    " WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
// The kind column: the value's index in PrefStore::Value, plus one.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

// Waiting for another process that holds the file is fine at start-up; in a frame it is not:
// a busy flush is retried by the next one.
constexpr int kOpenBusyMs = 500;

// Codes that mean the file's content is bad, as opposed to the file being unavailable (busy,
// locked, no permission, disk error), which is no reason to move it away.
bool isBadContent(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
        return true;
    default:
        return false;
    }
}

int errorCode(sqlite3* db) {
    return sqlite3_extended_errcode(db);
}

// Runs a statement that yields one integer.
int queryInt(sqlite3* db, const char* sql, int& out) {
    SqlStatement st(db, sql);
    if (!st.ok()) return errorCode(db);
    int rc = st.step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    out = sqlite3_column_int(st.get(), 0);
    return SQLITE_OK;
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// The companions SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Renames file (and its companions) to "<file>.broken-YYYYmmdd-HHMMSS", with "-2", "-3"... when
// that name is taken: an earlier broken file is never replaced.
bool setAside(const fs::path& file, fs::path& aside, std::string& why) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".broken-" + stamp;

    auto taken = [](const std::string& name) {
        if (present(name)) return true;
        for (const char* c : kCompanions)
            if (present(name + c)) return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    aside = name;

    std::error_code ec;
    if (present(file)) fs::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    for (const char* c : kCompanions) {
        const std::string from = file.string() + c;
        if (!present(from)) continue;
        // A companion left behind would be read as part of the new store.
        fs::rename(from, name + c, ec);
        if (ec) {
            why = "cannot move " + from + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool sameValue(const PrefStore::Value& a, int b) {
    const int* v = std::get_if<int>(&a);
    return v && *v == b;
}
bool sameValue(const PrefStore::Value& a, float b) {
    // Bitwise, so that -0.0 replaces 0.0 and a NaN is not rewritten every frame.
    const float* v = std::get_if<float>(&a);
    return v && std::bit_cast<std::uint32_t>(*v) == std::bit_cast<std::uint32_t>(b);
}
bool sameValue(const PrefStore::Value& a, const std::string& b) {
    const std::string* v = std::get_if<std::string>(&a);
    return v && *v == b;
}

// Length of the valid UTF-8 sequence that starts at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return len;
}

// JSON must be UTF-8: a byte that is not part of a valid sequence is written as U+FFFD.
void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t len = utf8Length(s, i);
            if (len == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(s.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

// Shortest text that reads back as the same float; always marked as a float ("-20.0", "1e-07").
void appendFloat(std::string& out, float f) {
    if (!std::isfinite(f)) {
        out += "null";
        return;
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

} // namespace

std::unique_ptr<PrefStore> PrefStore::inMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore);
}

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& dbFile) {
    const std::string name = dbFile.string();
    const std::string unsaved = "; this session's changes will not be saved";

    std::error_code ec;
    if (dbFile.has_parent_path()) fs::create_directories(dbFile.parent_path(), ec);
    if (ec) {
        Log::error("prefs: cannot create the folder of " + name + " (" + ec.message() + ")" +
                   unsaved);
        return inMemory();
    }

    OpenProblem problem;
    std::string reason;
    if (auto store = tryOpen(dbFile, problem, reason)) {
        Log::info("prefs: " + name + " (" + std::to_string(store->entries_.size()) + " keys)");
        return store;
    }
    if (problem == OpenProblem::Unavailable) {
        Log::error("prefs: cannot open " + name + " (" + reason + "); the file was left as it is" +
                   unsaved);
        return inMemory();
    }

    fs::path aside;
    std::string why;
    if (!setAside(dbFile, aside, why)) {
        Log::error("prefs: " + name + " cannot be read (" + reason +
                   ") and could not be moved aside (" + why + ")" + unsaved);
        return inMemory();
    }
    std::string reasonNew;
    auto store = tryOpen(dbFile, problem, reasonNew);
    if (!store) {
        Log::error("prefs: " + name + " cannot be read (" + reason + "); moved it to " +
                   aside.string() + " but no new store could be made there (" + reasonNew + ")" +
                   unsaved);
        return inMemory();
    }
    Log::error("prefs: " + name + " cannot be read (" + reason + "); moved it to " +
               aside.string() + " and started an empty store");
    return store;
}

std::unique_ptr<PrefStore> PrefStore::tryOpen(const fs::path& dbFile, OpenProblem& problem,
                                              std::string& reason) {
    using Db = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
    auto fail = [&](sqlite3* db, int code, std::string why = {}) {
        problem = isBadContent(code) ? OpenProblem::BadFile : OpenProblem::Unavailable;
        reason = !why.empty() ? why : db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        return nullptr;
    };
    // A failed open still hands back a handle to close.
    auto openDb = [&](int flags, Db& out) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(dbFile.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        out = Db(raw, sqlite3_close_v2);
        if (raw) {
            sqlite3_extended_result_codes(raw, 1);
            sqlite3_busy_timeout(raw, kOpenBusyMs);
        }
        return rc;
    };

    std::unique_ptr<PrefStore> store(new PrefStore);
    store->file_ = dbFile;
    int rc;
    int version = 0;
    std::error_code ec;
    if (present(dbFile) && fs::file_size(dbFile, ec) != 0) {
        // Inspect it read-only first: SQLite leaves the file and its log exactly as they were,
        // so a file that turns out bad is set aside untouched.
        Db db(nullptr, nullptr);
        if ((rc = openDb(SQLITE_OPEN_READONLY, db)) != SQLITE_OK) return fail(db.get(), rc);
        int tables = 0;
        if ((rc = queryInt(db.get(), "PRAGMA user_version", version)) != SQLITE_OK)
            return fail(db.get(), rc);
        if ((rc = queryInt(db.get(), "SELECT count(*) FROM sqlite_master", tables)) != SQLITE_OK)
            return fail(db.get(), rc);
        if (version == 0 && tables != 0)
            return fail(db.get(), SQLITE_NOTADB,
                        "it holds a database that is not a preference store");
        if (version != 0 && version != kSchemaVersion)
            return fail(db.get(), SQLITE_FORMAT,
                        "schema version " + std::to_string(version) + ", this build reads " +
                            std::to_string(kSchemaVersion));
        if (version != 0) {
            SqlStatement st(db.get(), "PRAGMA quick_check");
            if (!st.ok()) return fail(db.get(), errorCode(db.get()));
            if ((rc = st.step()) != SQLITE_ROW) return fail(db.get(), rc);
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
            if (!verdict || std::string_view(verdict) != "ok")
                return fail(db.get(), SQLITE_CORRUPT,
                            std::string("damaged: ") + (verdict ? verdict : "?"));
            std::string why;
            if ((rc = store->load(db.get(), why)) != SQLITE_OK) return fail(db.get(), rc, why);
        }
    }

    Db db(nullptr, nullptr);
    if ((rc = openDb(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db)) != SQLITE_OK)
        return fail(db.get(), rc);
    // WAL: a commit is a single append to the log, and a transaction that did not commit is
    // invisible after a crash. synchronous=NORMAL skips the fsync at each commit: a committed
    // frame is in the OS once write() returns, so it survives the process being killed; only a
    // power loss can drop the last commits, and even then the file stays consistent. FULL would
    // put an fsync into every frame.
    {
        SqlStatement st(db.get(), "PRAGMA journal_mode=WAL");
        if (!st.ok()) return fail(db.get(), errorCode(db.get()));
        if ((rc = st.step()) != SQLITE_ROW) return fail(db.get(), rc);
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        if (!mode || std::string_view(mode) != "wal")
            Log::info("prefs: " + dbFile.string() + " runs in journal mode " + (mode ? mode : "?") +
                      ", not wal");
    }
    if ((rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", 0, 0, 0)) != SQLITE_OK)
        return fail(db.get(), rc);
    if (version == 0 && (rc = sqlite3_exec(db.get(), kCreateSchema, 0, 0, 0)) != SQLITE_OK) {
        auto result = fail(db.get(), rc);
        sqlite3_exec(db.get(), "ROLLBACK", 0, 0, 0);
        return result;
    }
    store->db_ = std::move(db);
    std::string why;
    if ((rc = store->prepare(why)) != SQLITE_OK) return fail(store->db_.get(), rc, why);
    sqlite3_busy_timeout(store->db_.get(), 0);
    problem = OpenProblem::None;
    return store;
}

int PrefStore::prepare(std::string& reason) {
    sqlite3* db = db_.get();
    begin_ = SqlStatement(db, "BEGIN IMMEDIATE");
    commit_ = SqlStatement(db, "COMMIT");
    rollback_ = SqlStatement(db, "ROLLBACK");
    // Preparing this also checks the table: the columns exist and key is unique.
    upsert_ = SqlStatement(db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
                               " ON CONFLICT(key) DO UPDATE SET kind = ?2, value = ?3");
    if (begin_.ok() && commit_.ok() && rollback_.ok() && upsert_.ok()) return SQLITE_OK;
    reason = sqlite3_errmsg(db);
    const int rc = errorCode(db);
    return rc == SQLITE_ERROR ? SQLITE_FORMAT : rc; // "no such column" and the like: not ours
}

int PrefStore::load(sqlite3* db, std::string& reason) {
    SqlStatement st(db, "SELECT key, kind, value FROM prefs");
    if (!st.ok()) {
        reason = sqlite3_errmsg(db);
        const int rc = errorCode(db);
        return rc == SQLITE_ERROR ? SQLITE_FORMAT : rc;
    }
    sqlite3_stmt* s = st.get();
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            reason = "a key that is not text";
            return SQLITE_FORMAT;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const int kind = sqlite3_column_int(s, 1);
        const int type = sqlite3_column_type(s, 2);
        Value value;
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                reason = "key \"" + key + "\" holds an integer out of 32-bit range";
                return SQLITE_FORMAT;
            }
            value = static_cast<int>(v);
        } else if (kind == kKindFloat && type == SQLITE_FLOAT) {
            // Stored as the double the float widens to, so narrowing gives it back exactly.
            value = static_cast<float>(sqlite3_column_double(s, 2));
        } else if (kind == kKindFloat && type == SQLITE_NULL) {
            value = std::numeric_limits<float>::quiet_NaN(); // SQLite stores NaN as NULL
        } else if (kind == kKindString && type == SQLITE_TEXT) {
            value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)),
                                static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        } else {
            reason = "key \"" + key + "\" holds kind " + std::to_string(kind) +
                     " with a value of SQLite type " + std::to_string(type);
            return SQLITE_FORMAT;
        }
        entries_.try_emplace(std::move(key), Entry{std::move(value)});
    }
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
        return rc;
    }
    return SQLITE_OK;
}

PrefStore::~PrefStore() {
    flush();
}

int PrefStore::getInt(const std::string& key, int def) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : def;
}

float PrefStore::getFloat(const std::string& key, float def) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    const float* v = std::get_if<float>(&it->second.value);
    return v ? *v : def;
}

std::string PrefStore::getString(const std::string& key, std::string def) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second.value);
    return v ? *v : def;
}

bool PrefStore::hasKey(const std::string& key) const {
    return entries_.contains(key);
}

const PrefStore::Value* PrefStore::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
}

template <class T> void PrefStore::write(const std::string& key, T&& value) {
    auto [it, inserted] = entries_.try_emplace(key);
    Entry& e = it->second;
    // Rewriting the same value is common (screens write on every start) and costs no I/O.
    if (!inserted && sameValue(e.value, value)) return;
    e.value = std::forward<T>(value);
    if (db_ && !e.dirty) {
        e.dirty = true;
        dirty_.push_back(&*it);
    }
}

void PrefStore::setInt(const std::string& key, int value) {
    write(key, value);
}
void PrefStore::setFloat(const std::string& key, float value) {
    write(key, value);
}
void PrefStore::setString(const std::string& key, std::string value) {
    write(key, std::move(value));
}

void PrefStore::flush() {
    if (dirty_.empty()) return;
    sqlite3* db = db_.get();
    sqlite3_stmt* up = upsert_.get();

    bool ok = begin_.run();
    for (size_t i = 0; ok && i < dirty_.size(); ++i) {
        const auto& [key, entry] = *dirty_[i];
        // Key and value stay put until the statement is reset: no copies.
        sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* v = std::get_if<int>(&entry.value)) {
            sqlite3_bind_int(up, 2, kKindInt);
            sqlite3_bind_int(up, 3, *v);
        } else if (const float* f = std::get_if<float>(&entry.value)) {
            sqlite3_bind_int(up, 2, kKindFloat);
            sqlite3_bind_double(up, 3, static_cast<double>(*f));
        } else {
            const auto& str = std::get<std::string>(entry.value);
            sqlite3_bind_int(up, 2, kKindString);
            sqlite3_bind_text(up, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
        }
        ok = upsert_.run();
    }
    if (ok) ok = commit_.run();
    if (!ok) {
        const std::string why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) rollback_.run();
        // The changes stay dirty; the next frame tries again. Said once, not every frame.
        if (!saveFailing_)
            Log::error("prefs: cannot save to " + file_.string() + " (" + why +
                       "); will retry at the end of every frame");
        saveFailing_ = true;
        return;
    }
    if (saveFailing_) Log::info("prefs: saving to " + file_.string() + " works again");
    saveFailing_ = false;
    for (auto* node : dirty_) node->second.dirty = false;
    dirty_.clear();
}

std::vector<std::pair<std::string, PrefStore::Value>> PrefStore::entries() const {
    std::vector<std::pair<std::string, Value>> out;
    out.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) out.emplace_back(key, entry.value);
    return out;
}

std::string PrefStore::toJson() const {
    if (entries_.empty()) return "{}";
    std::string out = "{";
    const char* sep = "\n  ";
    for (const auto& [key, entry] : entries_) {
        out += sep;
        sep = ",\n  ";
        appendJsonString(out, key);
        out += ": ";
        if (const int* v = std::get_if<int>(&entry.value)) {
            char buf[16];
            const auto res = std::to_chars(buf, buf + sizeof buf, *v);
            out.append(buf, res.ptr);
        } else if (const float* f = std::get_if<float>(&entry.value)) {
            appendFloat(out, *f);
        } else {
            appendJsonString(out, std::get<std::string>(entry.value));
        }
    }
    out += "\n}";
    return out;
}

} // namespace fl
