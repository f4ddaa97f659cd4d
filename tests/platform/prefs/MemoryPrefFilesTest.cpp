// The store on files in memory: the same damaged folders recover there exactly as on disk (the
// fuzz target's findings hold for the game), SQLite's locks and log behave as the unix VFS's,
// and the file operations fail as the file system's do.
#include "platform/prefs/MemoryPrefFiles.h"
#include "platform/core/Log.h"
#include "platform/prefs/DiskPrefFiles.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/StoreDamage.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <sqlite3.h>

namespace fl {
namespace {
namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns. The parent folder must exist already: the open is not checked, and without the folder
// nothing would be written.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Names set aside carry the time to the second; two runs a second apart must still compare.
std::string unstamped(const std::string& s) {
    // Eight digits, a dash and six digits become a fixed word, so "x.broken-12345678-123456"
    // compares as "x.broken-<when>". Being static, the pattern is compiled once.
    static const std::regex stamp("[0-9]{8}-[0-9]{6}");
    return std::regex_replace(s, stamp, "<when>");
}

// What one start of the game makes of a folder: the viewer's verdict, the log lines, the keys,
// and the files left after a write and a clean exit.
struct Outcome {
    std::string problem, note;
    std::vector<std::string> lines;
    std::string keys;
    // Taken straight after opening, before the write.
    bool saves = false;
    std::vector<std::string> files;
    std::string keysAfter; // the next start
};

// The order of the openings matters. The viewer goes first, because the game's opening may set
// files aside and would change what the viewer finds. The game then opens, writes one value and
// closes, and a second opening shows what the first one left. `list` is passed in because disk and
// memory list their files differently.
Outcome start(const fs::path& db, PrefFiles& files,
              const std::function<std::vector<std::string>()>& list) {
    Outcome o;
    {
        // A null view adds nothing to `keys`, so a store readable on one side only shows up as a
        // difference there too, besides the one in `problem`.
        auto view = PrefStore::read(db, o.problem, o.note, files);
        if (view) o.keys = "viewer " + view->toJson();
    }
    // Drops whatever the viewer logged, so that `lines` holds the game's session alone.
    Log::clear();
    {
        // The scope ends the session: the value set here is saved by the store's destructor, so
        // files and log lines are collected only after the close.
        auto s = PrefStore::open(db, files);
        o.keys += " game " + s->toJson();
        o.saves = s->saves();
        s->setInt("TotalEarning", 100);
    }
    // Read before the second opening below, whose own messages would otherwise be mixed in.
    for (const auto& l : Log::lines()) o.lines.push_back(unstamped(l));
    for (const auto& f : list()) o.files.push_back(unstamped(f));
    // Opened after the files are listed, so nothing this session creates or removes can enter
    // `files`.
    o.keysAfter = PrefStore::open(db, files)->toJson();
    o.problem = unstamped(o.problem);
    o.note = unstamped(o.note);
    return o;
}

class MemoryPrefFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    void TearDown() override { Log::clear(); }
    // Always written on disk, with the default file layer; a memory copy is made from the result
    // where one is needed. The store closes on return, so a case may then damage or replace its
    // files. The 4321 is the value the reader test expects to find.
    void goodStore(const fs::path& file) {
        auto s = PrefStore::open(file);
        s->setInt("TotalEarning", 4321);
        s->setInt("UnLockLevel", 6);
        s->setFloat("Sound", -7);
        s->setString("playerName", "Ana");
    }
    // Every file under `folder`, with a trailing '/' for a folder, relative to it.
    static std::vector<std::string> diskFiles(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            out.push_back(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
        // Directory iteration has no set order. Only this side is sorted: the memory side is
        // compared in the order its names() gives, so that must be the same byte order, with the
        // folder's slash included.
        std::sort(out.begin(), out.end());
        return out;
    }
    test::TempDir tmp{"memfiles"};
    // Built from `tmp`, as `db` is built from `data`, so the three members must stay declared in
    // this order.
    fs::path data = tmp / "data";
    fs::path db = data / "prefs.db";
};

TEST_F(MemoryPrefFilesTest, DamagedFoldersRecoverInMemoryExactlyAsOnDisk) {
    // A fixed seed gives the same damage on each run. The cases share the generator, so adding or
    // moving one that draws noise changes the bytes of those after it.
    std::mt19937 rng(11);
    const auto noise = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    };
    // Beside `data` and not inside it, so the second store is neither copied into memory nor
    // listed in an outcome.
    const fs::path other = tmp / "other" / "prefs.db";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a good store", [&] { goodStore(db); }},
        {"no store yet", [] {}},
        {"an empty file", [&] { writeBytes(db, ""); }},
        {"a store cut short",
         [&] {
             // The first 100 bytes are exactly SQLite's database header, so the file still looks
             // like a database but has lost its pages.
             goodStore(db);
             writeBytes(db, test::fileBytes(db).substr(0, 100));
         }},
        {"random bytes", [&] { writeBytes(db, noise(8192)); }},
        {"another application's database",
         [&] {
             sqlite3* raw = nullptr;
             sqlite3_open(db.c_str(), &raw);
             sqlite3_exec(raw, "CREATE TABLE notes(id INTEGER); INSERT INTO notes VALUES(1)", 0, 0,
                          0);
             sqlite3_close(raw);
         }},
        {"a session that did not close",
         [&] {
             goodStore(db);
             test::crashAfter(db, [](PrefStore& s) { s.setInt("TotalEarning", 99); });
         }},
        {"a log damaged in a frame before its last save",
         [&] {
             goodStore(db);
             test::crashAfterSaves(db, 4);
             std::string wal = test::fileBytes(db.string() + "-wal");
             size_t pageSize = 0;
             const auto frames = test::logFrames(wal, pageSize);
             ASSERT_GE(frames.size(), 4u);
             // A frame is a 24-byte header followed by one page, so this flips a bit in the middle
             // of the page of the last frame but one. With pages of 4096 bytes that is 2072 bytes
             // into the frame. The checksums run on from frame to frame, so the frames after it
             // stop counting as well.
             wal[frames[frames.size() - 2].first + 24 + pageSize / 2] ^= 0x20;
             writeBytes(db.string() + "-wal", wal);
         }},
        {"another store's log",
         [&] {
             test::crashAfter(other, [](PrefStore& s) { s.setInt("TotalEarning", 1); });
             goodStore(db);
             // copy_file throws if the target exists, so this relies on goodStore having closed
             // cleanly and left no log of its own.
             fs::copy_file(other.string() + "-wal", db.string() + "-wal");
         }},
        {"bytes that are not a log",
         [&] {
             goodStore(db);
             writeBytes(db.string() + "-wal", noise(5000));
         }},
        {"this store's own unfinished save in its journal",
         [&] {
             goodStore(db);
             test::killedInJournalSave(db, 31000);
             ASSERT_TRUE(fs::exists(db.string() + "-journal"));
         }},
        {"a journal of another store",
         [&] {
             goodStore(other);
             test::killedInJournalSave(other, 31000);
             goodStore(db);
             fs::copy_file(other.string() + "-journal", db.string() + "-journal");
         }},
        {"bytes that are not a journal",
         [&] {
             goodStore(db);
             writeBytes(db.string() + "-journal", noise(3000));
         }},
        {"a store whose index misses its rows",
         [&] { writeBytes(db, test::storeWithIndexMissingItsRows()); }},
        {"an index without its log",
         [&] {
             goodStore(db);
             writeBytes(db.string() + "-shm", std::string(32768, '\0'));
         }},
        {"a row this build cannot read",
         [&] {
             goodStore(db);
             sqlite3* raw = nullptr;
             sqlite3_open(db.c_str(), &raw);
             // 99999999999 is far above 2147483647, the largest 32-bit int. SQLite stores it
             // without complaint, so the row is sound for the database and unreadable only for the
             // store.
             sqlite3_exec(raw, "INSERT INTO prefs VALUES('Huge', 1, 99999999999)", 0, 0, 0);
             sqlite3_close(raw);
         }},
        {"prefs.db being a folder", [&] { fs::create_directories(db / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmp / "other");
        fs::remove_all(data);
        // Made for the case without a store too; the cases that write bytes directly need the
        // folder to be there.
        fs::create_directories(data);
        c.make();
        // An ASSERT inside a case's lambda leaves only that lambda. Without this check the
        // comparison would go on with a folder that was half prepared.
        ASSERT_FALSE(HasFatalFailure());
        // The same files at the same names, in memory.
        MemoryPrefFiles memory;
        std::error_code ec;
        memory.createFolders(data, ec);
        // Copied before either run, since the run on disk changes the folder. The iterator gives a
        // folder before its contents, so each folder exists in memory before the files in it are
        // put there.
        for (const auto& e : fs::recursive_directory_iterator(data)) {
            if (e.is_directory())
                memory.createFolders(e.path(), ec);
            else
                memory.put(e.path(), test::fileBytes(e.path()));
        }
        // Both runs use the same path, so messages that contain it can be compared as text.
        const Outcome onDisk = start(db, PrefFiles::disk(), [&] { return diskFiles(data); });
        const Outcome inMemory = start(db, memory, [&] {
            std::vector<std::string> out;
            // Keeps what lies below the data folder, leaves out the folder itself and cuts the
            // prefix with its slash: "/t/data/prefs.db" becomes "prefs.db", the form diskFiles
            // gives.
            for (const auto& f : memory.names())
                if (f.rfind(data.string() + "/", 0) == 0 && f != data.string() + "/")
                    out.push_back(f.substr(data.string().size() + 1));
            return out;
        });
        EXPECT_EQ(inMemory.problem, onDisk.problem);
        EXPECT_EQ(inMemory.note, onDisk.note);
        EXPECT_EQ(inMemory.lines, onDisk.lines);
        EXPECT_EQ(inMemory.keys, onDisk.keys);
        EXPECT_EQ(inMemory.saves, onDisk.saves);
        EXPECT_EQ(inMemory.files, onDisk.files);
        EXPECT_EQ(inMemory.keysAfter, onDisk.keysAfter);
        // Equal outcomes could also be equally wrong, so this checks the disk's result by itself:
        // after each kind of damage the next start must find the value just saved.
        EXPECT_NE(onDisk.keysAfter.find("\"TotalEarning\": 100"), std::string::npos)
            << onDisk.keysAfter;
    }
}

// Two connections through the memory VFS, as two of the game's would meet on disk: one writer at
// a time, readers on their snapshot, and the log folded into the file and removed only when the
// last connection closes.
TEST_F(MemoryPrefFilesTest, SqliteLocksAndTheLogBehaveAsOnDisk) {
    MemoryPrefFiles memory;
    std::error_code ec;
    // This folder exists only in the memory object; nothing is created at that path on disk.
    memory.createFolders("/m", ec);
    const std::string file = "/m/t.db";
    auto open = [&] {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  memory.sqliteVfs()),
                  SQLITE_OK);
        return raw;
    };
    // Gives -1 when the query fails, which no count can be. Finalizing ends the read, so the next
    // call starts on a new snapshot and can see later commits.
    auto count = [](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    sqlite3* a = open();
    // WAL mode is recorded in the file itself, so the connections opened later use it without
    // asking.
    ASSERT_EQ(sqlite3_exec(a, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1)",
                           0, 0, 0),
              SQLITE_OK);
    sqlite3* b = open();
    EXPECT_EQ(count(b), 1);
    ASSERT_EQ(sqlite3_exec(a, "BEGIN IMMEDIATE; INSERT INTO t VALUES(2)", 0, 0, 0), SQLITE_OK);
    // No busy timeout is set, so the refused lock is reported at once instead of being waited for.
    EXPECT_EQ(sqlite3_exec(b, "BEGIN IMMEDIATE", 0, 0, 0), SQLITE_BUSY) << "one writer at a time";
    EXPECT_EQ(count(b), 1) << "a reader sees the last commit";
    ASSERT_EQ(sqlite3_exec(a, "COMMIT", 0, 0, 0), SQLITE_OK);
    EXPECT_EQ(count(b), 2);
    EXPECT_GT(memory.get(file + "-wal")->size(), 0u) << "commits go to the log";
    sqlite3_close(a);
    EXPECT_NE(memory.get(file + "-wal"), nullptr) << "still in use by the other connection";
    ASSERT_EQ(sqlite3_exec(b, "INSERT INTO t VALUES(3)", 0, 0, 0), SQLITE_OK);
    sqlite3_close(b);
    EXPECT_EQ(memory.get(file + "-wal"), nullptr) << "the last close folds the log in";
    EXPECT_EQ(memory.get(file + "-shm"), nullptr);
    sqlite3* c = open();
    // The three rows come from three commits made through two connections. The log is gone by now,
    // so they can only be in the file.
    EXPECT_EQ(count(c), 3);
    sqlite3_close(c);

    // A file renamed while open keeps its log at close, as SQLite does on disk: the log may now
    // lie beside another file of that name.
    a = open();
    ASSERT_EQ(sqlite3_exec(a, "INSERT INTO t VALUES(4)", 0, 0, 0), SQLITE_OK);
    // Only the main file is renamed; its log stays under the old name. The connection closed next
    // is the last one and would otherwise have removed that log.
    memory.rename(file, "/m/moved.db", ec);
    ASSERT_FALSE(ec);
    sqlite3_close(a);
    EXPECT_NE(memory.get(file + "-wal"), nullptr);
}

// A connection that only reads takes no write lock, on disk (its descriptor is read-only) as in
// memory: at close it neither folds a log into the file nor removes it, even one SQLite takes
// nothing from (a header and a frame cut short), so a log the store looked at through a reader
// is still there to be set aside with its file.
TEST_F(MemoryPrefFilesTest, AReaderLeavesTheLogWhereItWas) {
    goodStore(db);
    test::crashAfter(db, [](PrefStore& s) { s.setInt("TotalEarning", 99); });
    ASSERT_TRUE(fs::exists(db.string() + "-wal"));
    // A log header takes 32 bytes and a frame header 24, so 100 bytes leave only 44 of the first
    // page. No frame is whole, and the 99 saved in the log is lost to any reader.
    writeBytes(db.string() + "-wal", test::fileBytes(db.string() + "-wal").substr(0, 100));
    MemoryPrefFiles memory;
    memory.put(db, test::fileBytes(db));
    memory.put(db.string() + "-wal", test::fileBytes(db.string() + "-wal"));
    // A null name selects SQLite's default VFS, which is the disk; otherwise the memory VFS reads
    // its own copy under the same path. The -1 tells a failed query from a stored value.
    auto readThrough = [&](const char* vfs) {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, vfs), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        int earning = -1;
        if (sqlite3_prepare_v2(raw, "SELECT value FROM prefs WHERE key = 'TotalEarning'", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            earning = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return earning;
    };
    const std::string wal = test::fileBytes(db.string() + "-wal");
    // The value from the file, not the 99 of the log that was cut short.
    EXPECT_EQ(readThrough(nullptr), 4321);
    EXPECT_EQ(test::fileBytes(db.string() + "-wal"), wal) << "on disk";
    EXPECT_EQ(readThrough(memory.sqliteVfs()), 4321);
    ASSERT_NE(memory.get(db.string() + "-wal"), nullptr) << "in memory";
    EXPECT_EQ(*memory.get(db.string() + "-wal"), wal);
}

// The same operations on disk and in memory end the same way, errors included: the store's
// messages name these errors.
TEST_F(MemoryPrefFilesTest, FileOperationsFailAsOnDisk) {
    const fs::path root = tmp / "ops";
    MemoryPrefFiles memory;
    struct Op {
        const char* name;
        std::function<std::error_code(PrefFiles&, const fs::path&)> run;
    };
    // Turns an operation that reports through an out-parameter into one that returns its error,
    // with a fresh error code for each run. The operation is captured by copy because the result
    // is kept in a table after this call has returned.
    const auto code = [](auto&& f) {
        return [f](PrefFiles& p, const fs::path& r) {
            std::error_code ec;
            f(p, r, ec);
            return ec;
        };
    };
    // `a`, `c` and `sub/f` exist before each operation; `none` and `nofolder` do not. No expected
    // error is written down: the disk's answer is the expectation, for the operations that succeed
    // as well.
    const Op ops[] = {
        {"rename a missing file", code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.rename(r / "none", r / "b", ec);
         })},
        {"rename into a missing folder",
         code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.rename(r / "a", r / "nofolder" / "b", ec);
         })},
        {"rename over a file", code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.rename(r / "a", r / "c", ec);
         })},
        {"rename a folder with its files",
         code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.rename(r / "sub", r / "moved", ec);
         })},
        {"rename a folder onto a file",
         code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.rename(r / "sub", r / "c", ec);
         })},
        {"copy onto a file", code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.copy(r / "a", r / "c", ec);
         })},
        {"copy a missing file", code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.copy(r / "none", r / "d", ec);
         })},
        {"copy into a missing folder",
         code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.copy(r / "a", r / "nofolder" / "d", ec);
         })},
        {"remove a missing file", code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.remove(r / "none", ec);
         })},
        {"remove a folder with a file in it",
         code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.remove(r / "sub", ec);
         })},
        {"create folders through a file",
         code([](PrefFiles& p, const fs::path& r, std::error_code& ec) {
             p.createFolders(r / "a" / "x", ec);
         })},
        {"the size of a folder",
         code([](PrefFiles& p, const fs::path& r, std::error_code& ec) { p.size(r / "sub", ec); })},
        {"the size of a missing file", code([](PrefFiles& p, const fs::path& r,
                                               std::error_code& ec) { p.size(r / "none", ec); })},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        // Rebuilt for each operation, since the one before may have moved, replaced or removed
        // something.
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        writeBytes(root / "a", "aaa");
        writeBytes(root / "c", "c");
        writeBytes(root / "sub" / "f", "f");
        memory.clear();
        // Only files are put. The folder `sub` has to come into being with `sub/f`, or the
        // listings below would differ.
        for (const auto& f : {"a", "c", "sub/f"}) memory.put(root / f, test::fileBytes(root / f));
        const std::error_code disk = op.run(PrefFiles::disk(), root);
        const std::error_code mem = op.run(memory, root);
        // The numbers are compared, and the two messages are printed only on failure.
        EXPECT_EQ(mem.value(), disk.value()) << mem.message() << " / " << disk.message();
        // And the files are where the disk has them.
        std::vector<std::string> onDisk, inMemory;
        // One line for each entry, holding its content, so a file with the right name and the
        // wrong bytes is caught: after copying `a` onto `c` the line for `c` ends in "c=aaa".
        // Folders end in a slash instead.
        for (const auto& e : fs::recursive_directory_iterator(root))
            onDisk.push_back(e.path().string() +
                             (e.is_directory() ? "/" : "=" + test::fileBytes(e.path())));
        for (const auto& n : memory.names())
            if (n.rfind(root.string() + "/", 0) == 0 && n != root.string() + "/")
                inMemory.push_back(n + (n.ends_with("/") ? "" : "=" + *memory.get(n)));
        std::sort(onDisk.begin(), onDisk.end());
        EXPECT_EQ(inMemory, onDisk);
    }
}

} // namespace
} // namespace fl
