#include "platform/prefs/PrefStore.h"

#include "platform/core/Log.h"
#include "platform/prefs/PrefJson.h"
#include "platform/prefs/PrefRecovery.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <sqlite3.h>
#include <string_view>
#include <system_error>

namespace fl {
namespace fs = std::filesystem;

namespace {

static_assert(sizeof(int) == 4, "values are 32-bit integers");

// The file is ours: the prefs table, the session row that ties a log to its file
// (PrefRecovery), and the schema version in user_version. The session table was added later
// without a new version: a file without it reads as before and gets it on its next open.
constexpr int kSchemaVersion = 1;
#define FL_PREFS_TABLE                                                                             \
    "CREATE TABLE IF NOT EXISTS prefs("                                                            \
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID"
#define FL_SESSION_TABLE                                                                           \
    "CREATE TABLE IF NOT EXISTS session("                                                          \
    "id INTEGER PRIMARY KEY CHECK (id = 1), token INTEGER NOT NULL, base INTEGER NOT NULL)"
constexpr const char* kCreateSchema = "BEGIN IMMEDIATE;" FL_PREFS_TABLE ";"
                                      "PRAGMA user_version = 1;"
                                      "COMMIT;";
constexpr const char* kCreateSession = FL_SESSION_TABLE;
// Everything a new file holds, in one transaction.
constexpr const char* kNewStore = "BEGIN IMMEDIATE;" FL_PREFS_TABLE ";" FL_SESSION_TABLE ";"
                                  "PRAGMA user_version = 1;"
                                  "COMMIT;";
#undef FL_PREFS_TABLE
#undef FL_SESSION_TABLE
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

bool folderWritable(const PrefFiles& files, const fs::path& file) {
    return files.writable(file.has_parent_path() ? file.parent_path() : fs::path("."));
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

int64_t newToken() {
    std::random_device rd;
    const uint64_t t = (uint64_t(rd()) << 32 | rd()) & 0x7fffffffffffffffull;
    return t == 0 ? 1 : static_cast<int64_t>(t);
}

const char* const kUnsaved = "; this session's changes will not be saved";

// SQLite says "disk I/O error" when the disk fills up while it extends its index file, and
// "database or disk is full" elsewhere: either way, when the folder's disk has no room left, that
// is what the player needs to hear.
std::string diskProblem(const PrefFiles& files, const fs::path& file, const std::string& said) {
    const auto avail = files.freeBytes(file.has_parent_path() ? file.parent_path() : fs::path("."));
    if (!avail) return said;
    const unsigned long long room = *avail;
    if (room >= 64 * 1024) return said;
    return "the disk is full: " + std::to_string(room / 1024) + " KB free (" + said + ")";
}

// An empty store in memory, made once: a new file is a page copy of it (SQLite's backup), which
// costs a third of making its tables anew. Null when it could not be made.
sqlite3* emptyStore() {
    static const SqliteHandle store = [] {
        int rc;
        SqliteHandle db = openSqlite(":memory:", SQLITE_OPEN_READWRITE, 0, rc);
        if (rc != SQLITE_OK || sqlite3_exec(db.get(), kNewStore, 0, 0, 0) != SQLITE_OK) db.reset();
        return db;
    }();
    return store.get();
}

int pageSize(sqlite3* db, int& out) {
    SqlStatement st(db, "PRAGMA page_size");
    if (!st.ok()) return errorCode(db);
    const int rc = st.step();
    if (rc != SQLITE_ROW) return rc;
    out = sqlite3_column_int(st.get(), 0);
    return SQLITE_OK;
}

// Fills a new file with the empty store. The copy needs the file's pages to be the size of the
// store's in memory; where the file system asks for others, the tables are made in the file.
int fillNewStore(sqlite3* db) {
    sqlite3* from = emptyStore();
    int want = 0, have = 0;
    int rc = from ? pageSize(from, want) : SQLITE_NOMEM;
    if (rc == SQLITE_OK) rc = pageSize(db, have);
    if (rc != SQLITE_OK) return rc;
    if (want != have) return sqlite3_exec(db, kNewStore, 0, 0, 0);
    sqlite3_backup* copy = sqlite3_backup_init(db, "main", from, "main");
    if (!copy) return errorCode(db);
    rc = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    return rc != SQLITE_DONE ? rc : finished;
}

// A new store is built beside its place and moved in whole, so a kill while it is being made
// never leaves an empty prefs.db (which the next start would take for a damaged one). The file is
// private until it is moved, so it is held in exclusive locking mode: its log needs no index
// file beside it.
int createStoreFile(PrefFiles& files, const fs::path& dbFile) {
    const fs::path tmp = dbFile.string() + ".new";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) files.remove(tmp.string() + suffix, ec);
    int rc = SQLITE_OK;
    {
        SqliteHandle db = openSqlite(tmp.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     kOpenBusyMs, rc, files.sqliteVfs());
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_exec(db.get(), "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL", 0, 0,
                          0);
        if (rc != SQLITE_OK || (rc = fillNewStore(db.get())) != SQLITE_OK) return rc;
    } // closing the last connection folds the log into the file
    files.rename(tmp, dbFile, ec);
    return ec ? SQLITE_CANTOPEN : SQLITE_OK;
}

} // namespace

std::unique_ptr<PrefStore> PrefStore::inMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore(PrefFiles::disk()));
}

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& dbFile, PrefFiles& files) {
    const std::string name = dbFile.string();

    std::error_code ec;
    if (dbFile.has_parent_path()) files.createFolders(dbFile.parent_path(), ec);
    if (ec) {
        Log::error("prefs: cannot create the folder of " + name + " (" + ec.message() + ")" +
                   kUnsaved);
        return inMemory();
    }

    // A journal is rolled back only onto the file it was written on; any other goes aside, as
    // SQLite would otherwise write its pages over this file before anything is read.
    const PrefRecovery::Journal journal = PrefRecovery::checkJournal(files, dbFile);
    if (journal == PrefRecovery::Journal::Foreign ||
        journal == PrefRecovery::Journal::NotAJournal) {
        const bool foreign = journal == PrefRecovery::Journal::Foreign;
        const std::string what = foreign ? "was not written on top of it (a journal of another "
                                           "copy of the store)"
                                         : "is not a SQLite journal";
        fs::path aside;
        std::string why;
        if (!PrefRecovery::setAsideJournal(files, dbFile, foreign ? "foreign" : "broken", aside,
                                           why)) {
            Log::error("prefs: the journal beside " + name + " " + what +
                       " and could not be moved (" + why + ")" + kUnsaved);
            return inMemory();
        }
        Log::error("prefs: the journal beside " + name + " " + what + "; moved it to " +
                   aside.string() + " unread and opened the store as it is");
    } else if (journal == PrefRecovery::Journal::Ours) {
        Log::info("prefs: the last session did not finish a save; it is undone from " +
                  PrefRecovery::companion(dbFile, "-journal").string());
    }

    // A log is replayed only onto the file it was written on; any other goes aside first.
    const PrefRecovery::LogCheck log = PrefRecovery::checkLog(files, dbFile);
    if (log.verdict == PrefRecovery::Log::Foreign || log.verdict == PrefRecovery::Log::NotALog) {
        fs::path aside;
        std::string why;
        const std::string what =
            log.verdict == PrefRecovery::Log::Foreign
                ? "was not written on top of it (a log of another copy of the store)"
            : log.damagedAt > 0
                ? "is damaged at its frame " + std::to_string(log.damagedAt) + " of " +
                      std::to_string(log.frames) + ", before any whole save"
                : "is not a SQLite log";
        if (!PrefRecovery::setAsideLog(
                files, dbFile, log.verdict == PrefRecovery::Log::Foreign ? "foreign" : "broken",
                aside, why)) {
            Log::error("prefs: the log beside " + name + " " + what + " and could not be moved (" +
                       why + ")" + kUnsaved);
            return inMemory();
        }
        Log::error("prefs: the log beside " + name + " " + what + "; moved it to " +
                   aside.string() + " unread and opened the store as it is");
    } else if (log.verdict == PrefRecovery::Log::Ours && log.damagedAt > 0) {
        // SQLite takes the saves before the damage and drops the rest: they are kept in a copy.
        fs::path copy;
        std::string why;
        const std::string what = "prefs: the log beside " + name + " is damaged at its frame " +
                                 std::to_string(log.damagedAt) + " of " +
                                 std::to_string(log.frames) + "; " + std::to_string(log.commits) +
                                 " saved frames before it are taken";
        if (!PrefRecovery::keepCopyOfLog(files, dbFile, copy, why)) {
            Log::error(what + ", but the log could not be copied (" + why + ")" + kUnsaved);
            return inMemory();
        }
        Log::error(what + " and the whole log is kept in " + copy.string());
    } else if (log.verdict == PrefRecovery::Log::Ours) {
        Log::info("prefs: the last session did not close the store; " +
                  std::to_string(log.commits) + " saved frames are taken from its log");
    } else if (log.verdict == PrefRecovery::Log::None &&
               !files.present(PrefRecovery::companion(dbFile, "-wal")) &&
               files.present(PrefRecovery::companion(dbFile, "-shm"))) {
        // An index without its log holds nothing; it goes aside rather than being reused.
        fs::path aside;
        std::string why;
        if (PrefRecovery::setAsideIndex(files, dbFile, aside, why))
            Log::info("prefs: " + PrefRecovery::companion(dbFile, "-shm").string() +
                      " lay there without its log; moved it to " + aside.string());
    }

    OpenProblem problem;
    std::string reason;
    const bool hadLog = files.present(PrefRecovery::companion(dbFile, "-wal"));
    const bool hadIndex = files.present(PrefRecovery::companion(dbFile, "-shm"));
    Readable readable;
    auto store = tryOpen(files, dbFile, problem, reason, false, &readable);
    // An open that could not write (a full disk) may have made an empty log and its index on
    // the way; left there, they would outlive the session that never used them.
    if (!store || !store->saves()) PrefRecovery::dropUnusedLog(files, dbFile, hadLog, hadIndex);
    if (store) return store;
    if (problem == OpenProblem::Unavailable) {
        Log::error("prefs: cannot open " + name + " (" + reason + "); the file was left as it is" +
                   kUnsaved);
        return inMemory();
    }

    fs::path aside;
    std::string why;
    if (!PrefRecovery::setAside(files, dbFile, aside, why)) {
        Log::error("prefs: " + name + " cannot be read (" + reason +
                   ") and could not be moved aside (" + why + ")" + kUnsaved);
        return inMemory();
    }
    std::string reasonNew;
    store = tryOpen(files, dbFile, problem, reasonNew, /*quiet=*/true);
    if (!store) {
        Log::error("prefs: " + name + " cannot be read (" + reason + "); moved it to " +
                   aside.string() + " but no new store could be made there (" + reasonNew + ")" +
                   kUnsaved);
        return inMemory();
    }
    // What can still be read of the old file goes into the new one, and is saved there.
    const int carried = readable.known ? store->carry(readable.entries) : store->carryOver(aside);
    Log::error("prefs: " + name + " cannot be read (" + reason + "); moved it to " +
               aside.string() +
               (carried > 0 ? " and started a new store with the " + std::to_string(carried) +
                                  (carried == 1 ? " key" : " keys") + " still readable in it"
                            : " and started an empty store"));
    return store;
}

int PrefStore::carryOver(const fs::path& damaged) {
    std::error_code ec;
    if (files_->status(damaged, ec) != fs::file_type::regular) return 0;
    // A private copy with the log that went aside with it: SQLite may replay and index it.
    const bool withLog =
        files_->status(PrefRecovery::companion(damaged, "-wal"), ec) == fs::file_type::regular;
    PrefRecovery::Copy copy(*files_, damaged, withLog);
    if (!copy.ok()) return 0;
    int rc;
    auto db = openSqlite(copy.file().string(), SQLITE_OPEN_READWRITE, 0, rc, files_->sqliteVfs());
    int version = 0;
    if (rc != SQLITE_OK || queryInt(db.get(), "PRAGMA user_version", version) != SQLITE_OK ||
        version != kSchemaVersion)
        return 0; // not a store of ours: nothing in it is a key of the game
    PrefStore old(*files_);
    std::string reason;
    old.load(db.get(), reason, /*quiet=*/true); // the rows up to the first it cannot read
    return carry(old.entries_);
}

int PrefStore::carry(const Entries& readable) {
    for (const auto& [key, entry] : readable) {
        if (auto* i = std::get_if<int>(&entry.value))
            setInt(key, *i);
        else if (auto* f = std::get_if<float>(&entry.value))
            setFloat(key, *f);
        else
            setString(key, std::get<std::string>(entry.value));
    }
    flush();
    return static_cast<int>(readable.size());
}

std::unique_ptr<PrefStore> PrefStore::read(const fs::path& dbFile, std::string& problem,
                                           std::string& note, PrefFiles& files) {
    const std::string name = dbFile.string();
    std::error_code ec;
    const auto type = files.status(dbFile, ec);
    if (type == fs::file_type::not_found) {
        std::error_code dirEc;
        const auto dir = dbFile.has_parent_path() ? files.status(dbFile.parent_path(), dirEc)
                                                  : fs::file_type::directory;
        if (dir == fs::file_type::directory || dir == fs::file_type::not_found) return inMemory();
        problem = dbFile.parent_path().string() + " is not a folder";
        return nullptr;
    }
    if (ec) {
        problem = name + ": " + ec.message();
        return nullptr;
    }
    if (type != fs::file_type::regular) {
        problem = name + " is not a file";
        return nullptr;
    }
    if (files.size(dbFile, ec) == 0 && !files.present(PrefRecovery::companion(dbFile, "-wal"))) {
        problem = name + " cannot be read (it is empty)";
        return nullptr;
    }

    // Notes of what the game will do at its next start, one per companion it handles.
    auto tell = [&](const std::string& what) { note += (note.empty() ? "" : "; ") + what; };
    const PrefRecovery::Journal journal = PrefRecovery::checkJournal(files, dbFile);
    if (journal == PrefRecovery::Journal::Foreign)
        tell("the journal beside " + name +
             " belongs to another copy of the store; the game will set it aside, unread");
    else if (journal == PrefRecovery::Journal::NotAJournal)
        tell("the journal beside " + name +
             " is not a SQLite journal; the game will set it aside, unread");
    else if (journal == PrefRecovery::Journal::Ours)
        tell("the journal beside " + name +
             " holds a save the last session did not finish; the game will undo it");
    const bool undo = journal == PrefRecovery::Journal::Ours;

    const PrefRecovery::LogCheck log = PrefRecovery::checkLog(files, dbFile);
    if (log.verdict == PrefRecovery::Log::Foreign)
        tell("the log beside " + name +
             " belongs to another copy of the store; the game will set it aside, unread");
    else if (log.verdict == PrefRecovery::Log::NotALog && log.damagedAt > 0)
        tell("the log beside " + name + " is damaged at its frame " +
             std::to_string(log.damagedAt) + " of " + std::to_string(log.frames) +
             ", before any whole save; the game will set it aside, unread");
    else if (log.verdict == PrefRecovery::Log::NotALog)
        tell("the log beside " + name + " is not a SQLite log; the game will set it aside");
    else if (log.verdict == PrefRecovery::Log::Ours && log.damagedAt > 0)
        tell("the log beside " + name + " is damaged at its frame " +
             std::to_string(log.damagedAt) + " of " + std::to_string(log.frames) +
             "; the game will take the " + std::to_string(log.commits) +
             " saved frames before it and keep a copy of the whole log");

    std::unique_ptr<PrefStore> store(new PrefStore(files));
    int rc;
    std::string reason;
    auto inspectAt = [&](const std::string& uri, int flags) {
        auto db = openSqlite(uri, flags, kOpenBusyMs, rc, files.sqliteVfs());
        if (rc != SQLITE_OK) {
            reason = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
            return rc;
        }
        int version = 0;
        return store->inspect(db.get(), version, reason);
    };
    if (log.verdict == PrefRecovery::Log::Ours || undo) {
        // Replayed (or rolled back) in a private copy: SQLite writes there, and the folder must
        // stay as it is.
        PrefRecovery::Copy copy(files, dbFile, log.verdict == PrefRecovery::Log::Ours, undo);
        if (!copy.ok()) {
            problem = name + " could not be copied to be read";
            return nullptr;
        }
        rc = inspectAt(copy.file().string(), SQLITE_OPEN_READWRITE);
    } else {
        rc = inspectAt(PrefRecovery::fileOnlyUri(dbFile), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    if (rc != SQLITE_OK) {
        problem = name + " cannot be read (" + reason + ")";
        return nullptr;
    }
    return store;
}

int PrefStore::inspect(sqlite3* db, int& version, std::string& reason) {
    auto fail = [&](int code, std::string why = {}) {
        reason = !why.empty() ? why : sqlite3_errmsg(db);
        return code;
    };
    int rc;
    int tables = 0;
    if ((rc = queryInt(db, "PRAGMA user_version", version)) != SQLITE_OK) return fail(rc);
    if ((rc = queryInt(db, "SELECT count(*) FROM sqlite_master", tables)) != SQLITE_OK)
        return fail(rc);
    if (version == 0 && tables != 0)
        return fail(SQLITE_NOTADB, "it holds a database that is not a preference store");
    if (version != 0 && version != kSchemaVersion)
        return fail(SQLITE_FORMAT, "schema version " + std::to_string(version) +
                                       ", this build reads " + std::to_string(kSchemaVersion));
    // The whole check, indexes against their tables included: a key missing from its index
    // would take every later write as a second row, and the first row would still be read. A
    // file with no tables yet is checked too: the store is made inside it, and a damaged header
    // (an auto-vacuum setting that does not hold) would damage everything saved there.
    SqlStatement st(db, "PRAGMA integrity_check(1)");
    if (!st.ok()) return fail(errorCode(db));
    if ((rc = st.step()) != SQLITE_ROW) return fail(rc);
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    if (!verdict || std::string_view(verdict) != "ok")
        return fail(SQLITE_CORRUPT, std::string("damaged: ") + (verdict ? verdict : "?"));
    if (version == 0) return SQLITE_OK;
    return load(db, reason);
}

std::unique_ptr<PrefStore> PrefStore::tryOpen(PrefFiles& files, const fs::path& dbFile,
                                              OpenProblem& problem, std::string& reason, bool quiet,
                                              Readable* readable) {
    auto fail = [&](sqlite3* db, int code, std::string why = {}) {
        problem = isBadContent(code) ? OpenProblem::BadFile : OpenProblem::Unavailable;
        reason = !why.empty() ? why : db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        if (problem == OpenProblem::Unavailable) reason = diskProblem(files, dbFile, reason);
        return nullptr;
    };

    std::unique_ptr<PrefStore> store(new PrefStore(files));
    store->file_ = dbFile;
    int rc;
    int version = 0;
    std::error_code ec;
    const auto type = files.status(dbFile, ec);
    if (type == fs::file_type::directory) return fail(nullptr, SQLITE_NOTADB, "it is a folder");
    const bool hasLog = files.present(PrefRecovery::companion(dbFile, "-wal"));
    const char* vfs = files.sqliteVfs();
    // A journal still here is this file's own (open() set any other aside): SQLite rolls it back
    // at the first read, which needs the right to write.
    const bool hasJournal =
        files.present(PrefRecovery::companion(dbFile, "-journal")) && folderWritable(files, dbFile);
    const bool exists = files.present(dbFile);
    const auto size = exists ? files.size(dbFile, ec) : 0;
    // SQLite would take an empty file for a new store; ours never are, so one was cut short.
    if (exists && !ec && size == 0 && !hasLog) {
        if (readable) readable->known = true; // and holds nothing
        return fail(nullptr, SQLITE_NOTADB, "it is empty");
    }
    const bool canWrite =
        folderWritable(files, dbFile) && (!files.reachable(dbFile) || files.writable(dbFile));
    // The connection that saves; it may be the one that inspected the file.
    SqliteHandle db{nullptr, nullptr};
    // The file (and its log) as a copy of it moved aside would read: what is still readable in a
    // file found damaged is taken from the connection that found it.
    auto damaged = [&](sqlite3* at, int code, const std::string& why) {
        if (readable && isBadContent(code)) {
            readable->known = true;
            std::string ignored;
            if (version == kSchemaVersion) store->load(at, ignored, /*quiet=*/true);
            readable->entries = std::move(store->entries_);
        }
        return fail(at, code, why);
    };
    if (exists && (size != 0 || hasLog)) {
        // Inspect before writing, so that a file that turns out bad is set aside untouched.
        std::string why;
        if (!hasJournal && canWrite) {
            // Where it will be saved, the saving connection reads the file first (through its
            // log, when there is one). A connection that turns the file down has written nothing
            // to it: without a log, the empty log it made goes when it closes; with one, it
            // closes without folding that log in, which stays as it was. Anything but damage
            // (busy, an I/O error) is looked at again as a reader would, as below.
            db = openSqlite(dbFile.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            kOpenBusyMs, rc, vfs);
            const bool opened = rc == SQLITE_OK;
            if (opened) rc = store->inspect(db.get(), version, why);
            if (rc != SQLITE_OK) {
                if (hasLog && db)
                    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                if (opened && isBadContent(rc)) return damaged(db.get(), rc, why);
                db.reset();
                store->entries_.clear();
                version = 0;
                why.clear();
            }
        }
        if (!db) {
            // Without a log the file alone is the store: read it as it is, creating nothing
            // beside it (a read-only folder included). With one, SQLite reads through it, under
            // its locks.
            SqliteHandle reader =
                hasJournal
                    ? openSqlite(dbFile.string(), SQLITE_OPEN_READWRITE, kOpenBusyMs, rc, vfs)
                : hasLog ? openSqlite(dbFile.string(), SQLITE_OPEN_READONLY, kOpenBusyMs, rc, vfs)
                         : openSqlite(PrefRecovery::fileOnlyUri(dbFile),
                                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, kOpenBusyMs, rc, vfs);
            if (rc != SQLITE_OK) return fail(reader.get(), rc);
            if ((rc = store->inspect(reader.get(), version, why)) != SQLITE_OK) {
                if (!hasJournal) return damaged(reader.get(), rc, why);
                return fail(reader.get(), rc, why);
            }
        }
    }

    // What was read is played with even where it cannot be saved.
    auto readOnly = [&](const std::string& why) {
        store->file_.clear();
        store->db_.reset();
        Log::error("prefs: " + dbFile.string() + " can only be read (" + why +
                   "): playing from the saved progress (" + std::to_string(store->entries_.size()) +
                   " keys), but this session's progress will not be saved");
        problem = OpenProblem::None;
        return std::move(store);
    };
    if (!canWrite && version != 0) return readOnly("the data folder or the file is read-only");

    // A file made here holds the whole schema already.
    const bool fresh = !exists && canWrite;
    if (fresh && (rc = createStoreFile(files, dbFile)) != SQLITE_OK) return fail(nullptr, rc);
    if (!db)
        db = openSqlite(dbFile.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kOpenBusyMs,
                        rc, vfs);
    else
        rc = SQLITE_OK;
    auto failWrite = [&](int code) -> std::unique_ptr<PrefStore> {
        if (version != 0 && !isBadContent(code)) {
            const std::string why = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code);
            return readOnly(diskProblem(files, dbFile, why));
        }
        return fail(db.get(), code);
    };
    if (rc != SQLITE_OK) return failWrite(rc);
    // WAL: a commit is a single append to the log, and a transaction that did not commit is
    // invisible after a crash. synchronous=NORMAL skips the fsync at each commit: a committed
    // frame is in the OS once write() returns, so it survives the process being killed; only a
    // power loss can drop the last commits, and even then the file stays consistent. FULL would
    // put an fsync into every frame.
    {
        SqlStatement st(db.get(), "PRAGMA journal_mode=WAL");
        if (!st.ok()) return failWrite(errorCode(db.get()));
        if ((rc = st.step()) != SQLITE_ROW) return failWrite(rc);
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        if (!mode || std::string_view(mode) != "wal")
            Log::info("prefs: " + dbFile.string() + " runs in journal mode " + (mode ? mode : "?") +
                      ", not wal");
    }
    if ((rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", 0, 0, 0)) != SQLITE_OK)
        return failWrite(rc);
    if (!fresh && version == 0 &&
        (rc = sqlite3_exec(db.get(), kCreateSchema, 0, 0, 0)) != SQLITE_OK) {
        auto result = failWrite(rc);
        sqlite3_exec(db.get(), "ROLLBACK", 0, 0, 0);
        return result;
    }
    if (!fresh && (rc = sqlite3_exec(db.get(), kCreateSession, 0, 0, 0)) != SQLITE_OK)
        return failWrite(rc);
    int64_t token = 0; // a fresh file has no session yet
    if (!fresh) PrefRecovery::readSession(db.get(), token, store->base_);
    store->base_ = token; // this session's saves are written on top of the file as it is now
    store->session_ = newToken();
    store->db_ = std::move(db);
    std::string why;
    if ((rc = store->prepare(why)) != SQLITE_OK) return fail(store->db_.get(), rc, why);
    sqlite3_busy_timeout(store->db_.get(), 0);
    problem = OpenProblem::None;
    if (!quiet)
        Log::info("prefs: " + dbFile.string() + " (" + std::to_string(store->entries_.size()) +
                  " keys)");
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
    stamp_ = SqlStatement(db, "INSERT INTO session(id, token, base) VALUES(1, ?1, ?2)"
                              " ON CONFLICT(id) DO UPDATE SET token = ?1, base = ?2");
    if (begin_.ok() && commit_.ok() && rollback_.ok() && upsert_.ok() && stamp_.ok())
        return SQLITE_OK;
    reason = sqlite3_errmsg(db);
    const int rc = errorCode(db);
    return rc == SQLITE_ERROR ? SQLITE_FORMAT : rc; // "no such column" and the like: not ours
}

int PrefStore::load(sqlite3* db, std::string& reason, bool quiet) {
    SqlStatement st(db, "SELECT key, kind, value FROM prefs");
    if (!st.ok()) {
        reason = sqlite3_errmsg(db);
        const int rc = errorCode(db);
        return rc == SQLITE_ERROR ? SQLITE_FORMAT : rc;
    }
    sqlite3_stmt* s = st.get();
    int rc;
    // A row this build cannot take (written by another tool) is left in the file and skipped;
    // the rest of the store is kept.
    int skipped = 0;
    std::string firstSkipped;
    auto skip = [&](std::string why) {
        if (skipped++ == 0) firstSkipped = std::move(why);
    };
    while ((rc = st.step()) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            skip("a key that is not text");
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const int kind = sqlite3_column_int(s, 1);
        const int type = sqlite3_column_type(s, 2);
        Value value;
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                skip("\"" + key + "\" holds " + std::to_string(v) + ", beyond 32 bits");
                continue;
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
            skip("\"" + key + "\" holds kind " + std::to_string(kind) +
                 " with a value of SQLite type " + std::to_string(type));
            continue;
        }
        entries_.try_emplace(std::move(key), Entry{std::move(value)});
    }
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
        return rc;
    }
    if (skipped > 0 && !quiet)
        Log::error("prefs: skipped " + std::to_string(skipped) + (skipped == 1 ? " row" : " rows") +
                   " that this build cannot read (" + firstSkipped + (skipped > 1 ? ", ..." : "") +
                   "); kept the other " + std::to_string(entries_.size()) + " keys");
    return SQLITE_OK;
}

PrefStore::~PrefStore() {
    flush();
    // A clean exit leaves the file complete: the log is copied in and removed when the last
    // connection closes, so a copy of prefs.db alone is the whole save.
    if (db_)
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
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

bool PrefStore::flush() {
    if (dirty_.empty()) return true;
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
    // Every save names its session, so that a log left behind can be matched to its file.
    if (ok) {
        sqlite3_bind_int64(stamp_.get(), 1, session_);
        sqlite3_bind_int64(stamp_.get(), 2, base_);
        ok = stamp_.run();
    }
    if (ok) ok = commit_.run();
    if (!ok) {
        const std::string why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) rollback_.run();
        // The changes stay dirty; the next frame tries again. Said once, not every frame.
        if (!saveFailing_)
            Log::error("prefs: cannot save to " + file_.string() + " (" +
                       diskProblem(*files_, file_, why) +
                       "); will retry at the end of every frame");
        saveFailing_ = true;
        return false;
    }
    if (saveFailing_) Log::info("prefs: saving to " + file_.string() + " works again");
    saveFailing_ = false;
    for (auto* node : dirty_) node->second.dirty = false;
    dirty_.clear();
    return true;
}

std::vector<std::pair<std::string, PrefStore::Value>> PrefStore::entries() const {
    std::vector<std::pair<std::string, Value>> out;
    out.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) out.emplace_back(key, entry.value);
    return out;
}

std::string PrefStore::toJson() const {
    PrefJson json;
    for (const auto& [key, entry] : entries_) json.add(key, entry.value);
    return json.finish();
}

} // namespace fl
