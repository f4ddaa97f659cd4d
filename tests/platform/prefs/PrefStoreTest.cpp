/*
 * Exercises the preference store on real files, with plain SQLite connections and raw bytes used
 * to bring about the states it has to cope with. A typical test prepares a folder, remembers its
 * bytes, clears the log, opens the store, and then compares the entries, the error lines and the
 * files left or set aside. Many open the store once more, to show that the recovered state lasts.
 * The log is shared by preparation and test, so it has to be cleared between the two. Scopes
 * matter throughout: destroying a store saves its last frame and closes its files, so checks on
 * the folder come after the scope.
 */
#include "platform/prefs/PrefStore.h"
#include "platform/core/Log.h"
#include "tests/support/Json.h"
#include "tests/support/StoreDamage.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fl {
namespace {
namespace fs = std::filesystem;
using test::crashAfter;
using test::snapshot;
using test::withoutWriteRights;
using Value = PrefStore::Value;
using Entries = std::vector<std::pair<std::string, Value>>;

// A missing file reads as no bytes and not as an error, which walCommits relies on when there is
// no log yet.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed on return, so the store can open the file right away. The folder must
// already exist.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Floats compare by bits, so that -0.0 and NaN round-trips are checked too.
bool same(const Value& a, const Value& b) {
    // Different kinds are never equal, even for the same number: int 0 and float 0 differ.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

std::string describe(const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) {
        char buf[64];
        // Hexadecimal notation shows a float exactly, so two neighbouring values that would print
        // alike in decimal can be told apart in a failure message.
        std::snprintf(buf, sizeof buf, "float %a", static_cast<double>(*f));
        return buf;
    }
    return "string \"" + std::get<std::string>(v) + "\"";
}

// Compares position by position, so `expected` has to be listed in the order of entries(), which
// is by key. The ASSERT on the size leaves only this function; the calling test goes on.
void expectSameEntries(const Entries& actual, const Entries& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_TRUE(same(actual[i].second, expected[i].second))
            << actual[i].first << ": " << describe(actual[i].second) << ", expected "
            << describe(expected[i].second);
    }
}

// Picks the setter that matches the kind held, so that the tables of cases can store plain values.
// A value that is neither int nor float is taken to be a string.
void set(PrefStore& s, const std::string& key, const Value& v) {
    if (const int* i = std::get_if<int>(&v))
        s.setInt(key, *i);
    else if (const float* f = std::get_if<float>(&v))
        s.setFloat(key, *f);
    else
        s.setString(key, std::get<std::string>(v));
}

// Number of committed transactions in the store's write-ahead log: a commit frame carries the
// database size, other frames carry 0. Frames from an older generation have other salts.
int walCommits(const fs::path& db) {
    const std::string wal = readFile(db.string() + "-wal");
    // Shorter than the log's 32-byte header: no log, or one with nothing in it.
    if (wal.size() < 32) return 0;
    // The log's header fields are big-endian, so the bytes 00 00 10 00 read as 4096. The cast to
    // an unsigned byte keeps a byte such as 0xff from being sign-extended over the bits already
    // collected.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(wal[at + k]);
        return v;
    };
    const uint32_t pageSize = be32(8), salt1 = be32(16), salt2 = be32(20);
    int commits = 0;
    // Needs a whole frame, its 24-byte header and its page, so a tail cut short is not read. With
    // pages of 4096 bytes the frames start at 32, 4152 and 8272. Checksums are not verified; only
    // the salts and the commit mark are looked at.
    for (size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        // After a log is restarted, old frames may remain behind the new ones. The first one with
        // other salts ends the current generation.
        if (be32(at + 8) != salt1 || be32(at + 12) != salt2) break;
        if (be32(at + 4) != 0) ++commits;
    }
    return commits;
}

// A plain SQLite connection beside the store's own, as another process would have.
struct RawDb {
    // Owned by this object and closed by its destructor. A copy would close the same handle twice,
    // so hand it on by reference or in a unique_ptr.
    sqlite3* db = nullptr;
    // Creates the database if there is none, which some cases use to make a file that the store
    // did not write.
    explicit RawDb(const fs::path& p) { sqlite3_open(p.c_str(), &db); }
    ~RawDb() { sqlite3_close(db); }
    int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), 0, 0, 0); }
    // Gives the first column of the first row, so it serves for single values as well as for
    // counts; -1 means that the query failed or found no row.
    int count(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }
};

class PrefStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        std::string tmpl = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, which is why the string must be modifiable
        // and is used as the path afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        db = dir / "data" / "firelane" / "prefs.db"; // the folder does not exist yet
    }
    // Other stores, backups and small disks are all made below this folder, so one removal clears
    // up after each test.
    void TearDown() override { fs::remove_all(dir); }

    // Only lines logged as errors count, so other messages do not disturb the tests that ask for
    // exactly one error or none.
    static std::vector<std::string> errorLines() {
        std::vector<std::string> out;
        for (const auto& l : Log::lines())
            if (l.rfind("error: ", 0) == 0) out.push_back(l);
        return out;
    }
    // A store set aside may take its log and index along under the same name. Those are left out,
    // so that one incident counts as one file. The store's folder must exist, or the iterator
    // throws.
    std::vector<fs::path> brokenFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(db.parent_path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("prefs.db.broken-", 0) == 0 && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                out.push_back(e.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir, db;
};

TEST_F(PrefStoreTest, ReadsOfAbsentOrOtherKindKeysGiveTheDefaultAndCreateNothing) {
    struct Case {
        const char* name;
        std::optional<Value> stored; // what "k" holds before the read
        std::function<Value(const PrefStore&)> read;
        Value expected;
    };
    // A key of another kind is treated as absent and not converted: the string "5" read as an int
    // gives the default 9.
    const Case cases[] = {
        {"absent int, default given", {}, [](auto& s) { return s.getInt("k", 7); }, 7},
        {"absent int, no default", {}, [](auto& s) { return s.getInt("k"); }, 0},
        {"absent float, default given", {}, [](auto& s) { return s.getFloat("k", .5f); }, .5f},
        {"absent float, no default", {}, [](auto& s) { return s.getFloat("k"); }, 0.f},
        {"absent string, default given",
         {},
         [](auto& s) { return s.getString("k", "You"); },
         std::string("You")},
        {"absent string, no default", {}, [](auto& s) { return s.getString("k"); }, std::string()},
        {"int read as float", 3, [](auto& s) { return s.getFloat("k", 1.5f); }, 1.5f},
        {"int read as string", 3, [](auto& s) { return s.getString("k", "d"); }, std::string("d")},
        {"float read as int", 2.f, [](auto& s) { return s.getInt("k", -1); }, -1},
        {"float read as string", 2.f, [](auto& s) { return s.getString("k", "d"); },
         std::string("d")},
        {"string read as int", std::string("5"), [](auto& s) { return s.getInt("k", 9); }, 9},
        {"string read as float", std::string("5"), [](auto& s) { return s.getFloat("k", 9.f); },
         9.f},
        {"matching kind", 42, [](auto& s) { return s.getInt("k", 9); }, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a folder, so no key is carried over from the case before.
        fs::remove_all(db.parent_path());
        Entries before;
        {
            auto s = PrefStore::open(db);
            if (c.stored) {
                set(*s, "k", *c.stored);
                before.emplace_back("k", *c.stored);
            }
            // Saves the prepared value first. If a read created a key, the flush after the reads
            // would then have something new to write, and the reopening below would show it.
            s->flush();
            EXPECT_TRUE(same(c.read(*s), c.expected)) << describe(c.read(*s));
            EXPECT_EQ(s->hasKey("k"), c.stored.has_value());
            expectSameEntries(s->entries(), before);
            s->flush();
        }
        // Opens the file afresh; the entries seen above came from the store's memory.
        expectSameEntries(PrefStore::open(db)->entries(), before); // nothing reached the file
    }
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(PrefStoreTest, PresenceCountsKeysOfEveryKindWhateverTheirValue) {
    auto s = PrefStore::inMemory();
    s->setInt("Privacy", 0);
    s->setFloat("Sound", 0.f);
    s->setString("GameOver", "");
    EXPECT_TRUE(s->hasKey("Privacy"));
    EXPECT_TRUE(s->hasKey("Sound"));
    EXPECT_TRUE(s->hasKey("GameOver"));
    EXPECT_FALSE(s->hasKey("FirstStart"));
    EXPECT_FALSE(s->hasKey("privacy")); // keys are case-sensitive
}

TEST_F(PrefStoreTest, ValuesRoundTripAcrossReopenExactly) {
    // The length is given because a plain literal would end at the zero byte and leave just "a".
    const std::string nul("a\0b", 3);
    // Values at the edges of each kind, and strings that would break a store that pasted them into
    // SQL or stopped at a zero byte. The two "changes" keys are overwritten by the second frame.
    const std::pair<std::string, Value> firstFrame[] = {
        {"zero", 0},
        {"minus one", -1},
        {"int min", INT_MIN},
        {"int max", INT_MAX},
        {"Sound", -20.f},
        {"tenth", 0.1f},
        {"third", 1.f / 3.f},
        {"negative zero", -0.f},
        {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
        {"float max", FLT_MAX},
        {"float lowest", -FLT_MAX},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"empty", std::string()},
        {"quotes", std::string("say \"hi\" it's \\ fine")},
        {"sql", std::string("x'); DROP TABLE prefs; --")},
        {"unicode", std::string("Пожарный 🚒 é")},
        {"embedded nul", nul},
        {"long", std::string(100000, 'x')},
        {"", std::string("empty key")},
        {"ключ \"odd\" key", 5},
        {"changes kind", 1},
        {"changes value", 1},
    };
    // Keeps the last value for each key and sorts by key, which is the order expected from
    // entries().
    std::map<std::string, Value> expected;
    {
        // The scope covers three saves in one session: two flushes and the one made on
        // destruction.
        auto s = PrefStore::open(db);
        for (const auto& [k, v] : firstFrame) {
            set(*s, k, v);
            expected[k] = v;
        }
        s->flush();
        // The next frame overwrites; the last one is left to the destructor's flush.
        s->setString("changes kind", "now text");
        s->setFloat("changes value", 2.5f);
        expected["changes kind"] = std::string("now text");
        expected["changes value"] = 2.5f;
        s->flush();
        s->setInt("written in the last frame", 3);
        expected["written in the last frame"] = 3;
    }
    auto s = PrefStore::open(db);
    expectSameEntries(s->entries(), Entries(expected.begin(), expected.end()));
    EXPECT_EQ(s->getString("embedded nul"), nul);
    EXPECT_EQ(s->getInt("int min", 7), INT_MIN);
    // The entries were compared by their bits already; this confirms that the typed read returns a
    // NaN too.
    EXPECT_TRUE(std::isnan(s->getFloat("nan")));
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(PrefStoreTest, FlushWritesTheWholeFrameInOneTransactionAndNothingBefore) {
    auto s = PrefStore::open(db);
    // Opened while the store is running, so it sees only what has been committed to the files, as
    // another process would.
    RawDb other(db);
    // Opening a new store may commit something itself, so the test counts from here and not from
    // zero.
    const int start = walCommits(db);

    for (int i = 0; i < 30; ++i) {
        const std::string key = "key" + std::to_string(i);
        if (i % 3 == 0)
            s->setInt(key, i);
        else if (i % 3 == 1)
            s->setFloat(key, i * 0.25f);
        else
            s->setString(key, "v" + std::to_string(i));
    }
    s->setInt("key0", 100); // a key written twice in a frame is saved once, with its last value
    EXPECT_EQ(other.count("SELECT count(*) FROM prefs"), 0) << "writes reached the file early";
    EXPECT_EQ(walCommits(db), start);

    s->flush();
    // Thirty-one writes to thirty keys make one commit, so a crash leaves either the whole frame
    // or none of it.
    EXPECT_EQ(walCommits(db), start + 1);
    EXPECT_EQ(other.count("SELECT count(*) FROM prefs"), 30);
    EXPECT_EQ(other.count("SELECT value FROM prefs WHERE key = 'key0'"), 100);

    struct Frame {
        const char* name;
        std::function<void()> writes;
        int newCommits;
    };
    // The frames run in order on the same store, each building on the one before: the negative
    // zero replaces the 0.25 that the second frame wrote again.
    const Frame frames[] = {
        {"nothing written", [] {}, 0},
        {"same values rewritten",
         [&] {
             s->setInt("key0", 100);
             s->setFloat("key1", 0.25f);
             s->setString("key2", "v2");
         },
         0},
        {"one value changed", [&] { s->setFloat("key1", -0.f); }, 1},
        {"kind changed", [&] { s->setString("key0", "100"); }, 1},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        const int before = walCommits(db);
        // The commit count alone would miss frames written to the log without a commit mark, so an
        // idle flush must leave the size unchanged as well.
        const auto walSize = fs::file_size(db.string() + "-wal");
        f.writes();
        s->flush();
        EXPECT_EQ(walCommits(db), before + f.newCommits);
        if (f.newCommits == 0) {
            EXPECT_EQ(fs::file_size(db.string() + "-wal"), walSize);
        }
    }
}

TEST_F(PrefStoreTest, ACompletedFrameSurvivesTheProcessBeingKilledInTheNextFrame) {
    // The store is opened inside the callback, so it belongs to the child alone. A SQLite
    // connection must not be carried from one process into another.
    ASSERT_TRUE(test::killWhere([&](const std::function<void()>& killHere) {
        auto s = PrefStore::open(db);
        s->setInt("TotalEarning", 1500);
        s->setFloat("Music", -20.f);
        s->setString("GameOver", "LevelCompleted");
        s->flush(); // end of the completed frame
        // These writes are in the child's memory only when it dies. Had any reached the file, the
        // comparison below would find 99999, "Crash" or the extra key.
        s->setInt("TotalEarning", 99999);
        s->setString("GameOver", "Crash");
        s->setInt("Unflushed", 1);
        killHere(); // in the middle of the next frame
    })) << "the child did not reach the second frame";

    auto s = PrefStore::open(db);
    expectSameEntries(
        s->entries(),
        {{"GameOver", std::string("LevelCompleted")}, {"Music", -20.f}, {"TotalEarning", 1500}});
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(PrefStoreTest, AnUnreadableFileIsSetAsideAndReplacedByAnEmptyStore) {
    // Makes a database without the store's help, so it has just the tables and version that the
    // case gives it.
    auto sqlFile = [this](const std::string& sql) {
        RawDb raw(db);
        ASSERT_EQ(raw.exec(sql), SQLITE_OK) << sqlite3_errmsg(raw.db);
    };
    // Starts from a real store, saved and closed at the end of the first statement, and then
    // alters it from outside.
    auto ourFile = [this](const std::string& extraSql) {
        { PrefStore::open(db)->setInt("Coins", 10); }
        RawDb raw(db);
        ASSERT_EQ(raw.exec(extraSql), SQLITE_OK) << sqlite3_errmsg(raw.db);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        bool companions = false; // junk -wal and -shm beside it
    };
    // Two of the cases carry version 1 with a table of the wrong shape, so the version number by
    // itself must not be enough for a file to be accepted.
    const Case cases[] = {
        {"a text file", [&] { writeFile(db, "CurrentLevel=3\nnot a database\n"); }},
        {"a text file with companions", [&] { writeFile(db, std::string(5000, 'z')); }, true},
        {"another program's database",
         [&] { sqlFile("CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        {"a prefs table of another shape",
         [&] { sqlFile("CREATE TABLE prefs(name TEXT, data BLOB); PRAGMA user_version = 1"); }},
        {"a newer schema version", [&] { ourFile("PRAGMA user_version = 2"); }},
        {"a prefs table without its key column",
         [&] { sqlFile("CREATE TABLE prefs(kind INTEGER, value); PRAGMA user_version = 1"); }},
        {"a damaged page",
         [&] {
             {
                 auto s = PrefStore::open(db);
                 // 300 values of 100 bytes are about 30000 bytes, enough to spread the table over
                 // several pages of 4096.
                 for (int i = 0; i < 300; ++i)
                     s->setString("key" + std::to_string(i), std::string(100, 'v'));
             }
             std::string bytes = readFile(db);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Overwrites the second page, bytes 4096 to 8191. The first one, with the header and
             // the table's definition, stays whole, so the file still looks like a store until its
             // contents are read.
             for (size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = '\x5a';
             writeFile(db, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(db.parent_path());
        fs::create_directories(db.parent_path());
        c.make();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // The case must have closed its connections cleanly. With a log still beside it, the file
        // would not be the whole database, and the companions written next would replace that log.
        ASSERT_FALSE(fs::exists(db.string() + "-wal"));
        if (c.companions) {
            writeFile(db.string() + "-wal", "junk wal");
            writeFile(db.string() + "-shm", "junk shm");
        }
        const std::string original = readFile(db);
        // Drops what the preparation logged, since exactly one error is expected from the opening.
        Log::clear();

        {
            auto s = PrefStore::open(db);
            EXPECT_TRUE(s->entries().empty());
            EXPECT_EQ(s->file(), db);
            // Saved when the scope ends; the reopening below must find it in the new file.
            s->setInt("CurrentLevel", 4);
        }

        const auto broken = brokenFiles();
        ASSERT_EQ(broken.size(), 1u);
        // Compared inside EXPECT_TRUE, so a failure does not print the raw bytes of both files.
        EXPECT_TRUE(readFile(broken[0]) == original) << "the broken file was changed";
        if (c.companions) {
            // The log moves with it, as it was; the shared-memory index is rebuilt by SQLite.
            EXPECT_EQ(readFile(broken[0].string() + "-wal"), "junk wal");
            EXPECT_TRUE(fs::exists(broken[0].string() + "-shm"));
        }
        const auto errors = errorLines();
        ASSERT_EQ(errors.size(), 1u);
        // The space after the path matters: the name of the file set aside begins with the same
        // path, and without the space it would satisfy the search as well.
        EXPECT_NE(errors[0].find(db.string() + " "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(broken[0].string()), std::string::npos) << errors[0];

        Log::clear();
        auto s = PrefStore::open(db); // the replacement is a working store
        expectSameEntries(s->entries(), {{"CurrentLevel", 4}});
        EXPECT_TRUE(errorLines().empty());
        // Still the one from before: opening the replacement sets nothing else aside.
        EXPECT_EQ(brokenFiles().size(), 1u);
    }
}

TEST_F(PrefStoreTest, SettingAsideNeverReplacesAnEarlierBrokenFile) {
    fs::create_directories(db.parent_path());
    writeFile(db, "first broken file");
    // Closed at once, so the next write meets no open connection. The two openings normally fall
    // within the same second, which a name stamped to the second cannot tell apart.
    PrefStore::open(db).reset();
    writeFile(db, "second broken file");
    PrefStore::open(db).reset();

    const auto broken = brokenFiles();
    ASSERT_EQ(broken.size(), 2u);
    // Sorted because the test does not care which of the two names holds which content, only that
    // both contents survive.
    std::vector<std::string> contents = {readFile(broken[0]), readFile(broken[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken file", "second broken file"}));
}

// A SQLite file with no tables yet is where a new store would be made; one whose header fails
// SQLite's check would damage every save made in it (the next start found the saves unreadable).
// It is damaged like any other: set aside untouched, and the saves go to a new file.
TEST_F(PrefStoreTest, AnEmptyDatabaseThatFailsTheCheckIsSetAsideBeforeAnythingIsSavedInIt) {
    fs::create_directories(db.parent_path());
    {
        RawDb raw(db);
        // The page size takes effect with VACUUM, which also writes the file. The result is a
        // single page of 512 bytes without any table.
        ASSERT_EQ(raw.exec("PRAGMA page_size = 512; VACUUM"), SQLITE_OK);
    }
    std::string bytes = readFile(db);
    ASSERT_EQ(bytes.size(), 512u);
    bytes.replace(64, 4, "\xff\xff\xff\xff"); // incremental vacuum, with auto-vacuum off
    writeFile(db, bytes);

    std::string problem, note;
    // The viewer has to refuse the file for the same reason that the game later logs. It goes
    // first, while the damaged file is still in place.
    EXPECT_EQ(PrefStore::read(db, problem, note), nullptr);
    EXPECT_NE(problem.find("incremental_vacuum"), std::string::npos) << problem;
    {
        auto s = PrefStore::open(db);
        // True only if the session has a file to write to; one that had fallen back to memory
        // would pass the other checks until the reopening.
        EXPECT_TRUE(s->saves());
        s->setInt("TotalEarning", 100);
        EXPECT_TRUE(s->flush());
    }
    const auto errors = errorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("incremental_vacuum"), std::string::npos) << errors[0];
    const auto broken = brokenFiles();
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(readFile(broken[0]) == bytes) << "the damaged file was changed";

    // Reads the new file from disk, which shows that the save is usable by the next start.
    auto view = PrefStore::read(db, problem, note);
    ASSERT_NE(view, nullptr) << problem;
    EXPECT_EQ(view->getInt("TotalEarning"), 100);
}

TEST_F(PrefStoreTest, AFileThatCannotBeUsedIsLeftAloneAndTheSessionRunsInMemory) {
    struct Case {
        const char* name;
        // The lock lasts as long as the returned connection, so the caller holds on to it during
        // the session. A case with nothing to keep alive returns null.
        std::function<std::unique_ptr<RawDb>()> block; // keeps the file unusable while alive
        fs::path target;
    };
    const Case cases[] = {
        {"another process holds the file",
         [&] {
             { PrefStore::open(db)->setInt("Coins", 10); }
             auto raw = std::make_unique<RawDb>(db);
             // The transaction stays open, so the store cannot even read the file while this
             // connection lives.
             EXPECT_EQ(raw->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"), SQLITE_OK);
             return raw;
         },
         db},
        {"the folder is a file",
         [&] {
             fs::create_directories(db.parent_path());
             writeFile(db.parent_path() / "notafolder", "x");
             return nullptr;
         },
         db.parent_path() / "notafolder" / "prefs.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(db.parent_path());
        // Runs before the log is cleared, because blocking the file may open a store of its own.
        auto blocker = c.block();
        Log::clear();
        {
            auto s = PrefStore::open(c.target);
            // No file name means that the session has no file behind it and keeps its values in
            // memory.
            EXPECT_TRUE(s->file().empty());
            s->setInt("Coins", 50);
            EXPECT_EQ(s->getInt("Coins"), 50);
            s->flush();
        }
        const auto errors = errorLines();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.target.string()), std::string::npos) << errors[0];
        // A file that is busy or out of reach is not a damaged one and must keep its name.
        EXPECT_TRUE(brokenFiles().empty());
        // Gives up the lock; otherwise the opening below would be turned away as well.
        blocker.reset();
        // In the second case the path leads through a plain file, so the target does not exist and
        // there is nothing to compare.
        if (fs::exists(c.target)) {
            // The file kept what it held; the session's writes went nowhere.
            EXPECT_EQ(PrefStore::open(c.target)->getInt("Coins"), 10);
        }
    }
}

TEST_F(PrefStoreTest, AFailedSaveIsReportedOnceAndRetriedByTheNextFlush) {
    auto s = PrefStore::open(db);
    s->setInt("Coins", 1);
    s->flush();
    {
        RawDb other(db);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK); // another writer holds the lock
        s->setInt("Coins", 2);
        s->setString("R", "Single");
        // Fails on the other connection's lock and logs the one error; the second failure, two
        // lines further down, must add none.
        s->flush();
        s->setInt("Stars", 3);
        s->flush();
        EXPECT_EQ(errorLines().size(), 1u);
        EXPECT_EQ(s->getInt("Coins"), 2); // memory is unaffected
        other.exec("ROLLBACK");
    }
    // Nothing was set since the last failure, so this saves only if the store still remembers what
    // the failed flushes left unsaved. All three keys must arrive.
    s->flush();
    s.reset();
    expectSameEntries(PrefStore::open(db)->entries(),
                      {{"Coins", 2}, {"R", std::string("Single")}, {"Stars", 3}});
    EXPECT_EQ(errorLines().size(), 1u);
}

// The disk fills up in the middle of play and has room again before the game quits: the saves
// that failed are made by a later frame, and the clean exit leaves the whole save in the file
// alone, with no log or index beside it.
TEST_F(PrefStoreTest, AfterTheDiskWasFullACleanExitLeavesTheWholeSaveInTheFile) {
    const fs::path disk = dir / "disk";
    const fs::path file = disk / "prefs.db";
    // The callback answers with a number. Each failed check has its own, so the status in a
    // failure message tells which one it was; 77 means that the small disk could not be made.
    const int status = test::onSmallDisk(disk, 256 * 1024, [&] {
        Log::setQuiet(true);
        {
            auto s = PrefStore::open(file);
            s->setInt("TotalEarning", 10);
            if (!s->flush()) return 10;
            const fs::path filler = test::fillDisk(disk);
            bool failed = false;
            // Stops at the first save that fails. Forty values of 8000 bytes are 320000 bytes,
            // more than the 262144 asked for the disk, so a failure has to come even if the filler
            // left some room.
            for (int i = 0; i < 40 && !failed; ++i) {
                s->setString("big" + std::to_string(i), std::string(8000, 'a' + i % 26));
                failed = !s->flush();
            }
            if (!failed) return 11;
            if (!Log::contains("the disk is full")) return 12;
            // With room again, the next flush has to make up for the failed ones, not only save
            // the value set after them.
            fs::remove(filler);
            s->setInt("TotalEarning", 20);
            if (!s->flush()) return 13;
        }
        // Checked after the store is destroyed, since the log and index are expected while it is
        // open.
        for (const char* left : {"-wal", "-shm", "-journal"})
            if (fs::exists(file.string() + left)) return 14;
        std::string problem, note;
        auto back = PrefStore::read(file, problem, note);
        // "big0" was set before the disk gave out or in the very save that failed; either way it
        // belongs to the progress that must be kept.
        if (!back || back->getInt("TotalEarning") != 20 || !back->hasKey("big0")) return 15;
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "this machine does not allow a private tmpfs";
    EXPECT_EQ(status, 0);
}

// Started on a full disk, the game says so, plays from the saved progress, and leaves nothing
// beside the file it could not write to.
TEST_F(PrefStoreTest, AFullDiskAtStartIsSaidAndLeavesNothingBehind) {
    const fs::path disk = dir / "disk";
    const fs::path file = disk / "prefs.db";
    const int status = test::onSmallDisk(disk, 256 * 1024, [&] {
        Log::setQuiet(true);
        {
            auto s = PrefStore::open(file);
            s->setInt("TotalEarning", 10);
        }
        // Taken after a clean close, so these bytes are the whole save, and the session on the
        // full disk must not change one of them.
        const std::string before = test::fileBytes(file);
        const fs::path filler = test::fillDisk(disk);
        Log::clear();
        {
            auto s = PrefStore::open(file);
            if (s->getInt("TotalEarning") != 10) return 10;
            // The store has to know already at the start that it cannot save, not find out at the
            // first flush.
            if (s->saves()) return 11;
            if (!Log::contains("the disk is full")) return 12;
            // Goes to memory only; the comparison of the bytes below would show it if it had
            // reached the file.
            s->setInt("TotalEarning", 30);
        }
        for (const char* left : {"-wal", "-shm", "-journal"})
            if (fs::exists(file.string() + left)) return 13;
        if (test::fileBytes(file) != before) return 14;
        fs::remove(filler);
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "this machine does not allow a private tmpfs";
    EXPECT_EQ(status, 0);
}

TEST_F(PrefStoreTest, JsonListsEveryKeySortedWithFloatsMarkedAndStringsEscaped) {
    auto s = PrefStore::inMemory();
    s->setInt("TotalEarning", 1500);
    s->setInt("LevelStar0", -1);
    s->setInt("big", INT_MAX);
    s->setInt("small", INT_MIN);
    s->setFloat("Music", -20.f);
    s->setFloat("Senstivity", 0.1f);
    s->setFloat("half", 0.5f);
    s->setFloat("tiny", 1e-7f);
    s->setFloat("huge", 1e20f);
    s->setFloat("zero", -0.f);
    s->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s->setString("playerName", "say \"hi\"\\ \n\t\x01 é 🚒");
    // Written as two literals because a hex escape takes in all the hex digits that follow, and
    // "b" is one. Neither 0xff nor a lone 0xc3 is valid UTF-8, so each turns into one replacement
    // character in the JSON.
    s->setString("broken utf8", "a\xff"
                                "b\xc3");
    s->setString("GameOver", "");
    // The order is by byte, which puts capitals before small letters. Whole floats keep a ".0", so
    // -20.0 cannot be mistaken for an int, and a NaN becomes null because JSON has no number for
    // it.
    EXPECT_EQ(s->toJson(), R"({
  "GameOver": "",
  "LevelStar0": -1,
  "Music": -20.0,
  "Senstivity": 0.1,
  "TotalEarning": 1500,
  "big": 2147483647,
  "broken utf8": "a\ufffdb\ufffd",
  "half": 0.5,
  "huge": 1e+20,
  "nan": null,
  "playerName": "say \"hi\"\\ \n\t\u0001 é 🚒",
  "small": -2147483648,
  "tiny": 1e-07,
  "zero": -0.0
})");
    // Parsed as well as compared: the escapes must give back the original text, and the two kinds
    // of number must stay apart for a reader.
    const auto parsed = test::Json::parse(s->toJson());
    EXPECT_EQ(parsed["playerName"], "say \"hi\"\\ \n\t\x01 é 🚒");
    EXPECT_TRUE(parsed["Music"].is_number_float());
    EXPECT_TRUE(parsed["TotalEarning"].is_number_integer());
    EXPECT_EQ(PrefStore::inMemory()->toJson(), "{}");
}

TEST_F(PrefStoreTest, JsonFloatsReadBackAsTheSameFloat) {
    std::vector<float> values = {0.1f,    1.f / 3.f,   16777217.f,   FLT_MAX,
                                 FLT_MIN, FLT_EPSILON, -1e-45f,      123456.79f,
                                 1e10f,   65504.f,     FLT_TRUE_MIN, 3.4e38f};
    // The counter has 64 bits because a 32-bit one could not reach the limit and would run for
    // ever. An exponent spans 8388608 bit patterns, so a step of 1000003 lands on each about eight
    // times, some 4295 values in all.
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 1000003) { // every exponent, both signs
        const float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
        // Infinities and NaNs are left out, as JSON has no numbers for them to be read back from.
        if (std::isfinite(f)) values.push_back(f);
    }
    for (const float f : values) {
        auto s = PrefStore::inMemory();
        s->setFloat("f", f);
        const std::string json = s->toJson();
        const std::string prefix = "{\n  \"f\": ";
        ASSERT_EQ(json.rfind(prefix, 0), 0u) << json;
        // What stands between the prefix and the closing newline and brace, which are the last two
        // characters.
        const std::string text = json.substr(prefix.size(), json.size() - prefix.size() - 2);
        // A point or an exponent is what marks the number as a float in the JSON; without one it
        // would read as an int.
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
        EXPECT_EQ(std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr)),
                  std::bit_cast<uint32_t>(f))
            << text;
        EXPECT_TRUE(test::Json::accept(json)) << json;
    }
}

// Gives bare file names, so a test can look for them in a message or join them to the folder
// again. Sorted, because directory order is not fixed; the folder must exist.
std::vector<std::string> namesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(PrefStoreTest, RowsThisBuildCannotReadAreSkippedWithOneMessageAndTheRestKept) {
    struct Case {
        const char* name;
        const char* sql;
        // The reason expected in the single error line. With two bad rows it is their number,
        // since they share one message.
        const char* said; // in the message
    } cases[] = {
        {"an integer beyond 32 bits", "INSERT INTO prefs VALUES('Big', 1, 5000000000)",
         "\"Big\" holds 5000000000, beyond 32 bits"},
        {"a value of an unknown kind", "INSERT INTO prefs VALUES('Odd', 7, 1)",
         "\"Odd\" holds kind 7"},
        {"a float stored as text", "INSERT INTO prefs VALUES('Sound', 2, 'loud')",
         "\"Sound\" holds kind 2"},
        {"a key that is not text", "INSERT INTO prefs VALUES(x'00ff', 1, 3)",
         "a key that is not text"},
        {"two bad rows",
         "INSERT INTO prefs VALUES('Big', 1, -5000000000); INSERT INTO prefs VALUES('Odd', 0, 1)",
         "skipped 2 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(db.parent_path());
        {
            auto s = PrefStore::open(db);
            s->setInt("TotalEarning", 1500);
            s->setString("R", "Single");
        }
        {
            RawDb raw(db);
            ASSERT_EQ(raw.exec(c.sql), SQLITE_OK) << sqlite3_errmsg(raw.db);
        }
        // The temporary connection closes at the end of the statement, so it does not stand in the
        // way of the opening below.
        const int rowsBefore = RawDb(db).count("SELECT count(*) FROM prefs");
        Log::clear();
        {
            auto s = PrefStore::open(db);
            // The bad row is missing from the entries, and its good neighbours are still there.
            expectSameEntries(s->entries(), {{"R", std::string("Single")}, {"TotalEarning", 1500}});
            // Changes a good row, so that the close has to write to a table still holding the bad
            // one.
            s->setInt("TotalEarning", 1600);
        }
        const auto errors = errorLines();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
        EXPECT_TRUE(brokenFiles().empty());
        // The row stays in the file for the tool that wrote it; the save went on around it.
        EXPECT_EQ(RawDb(db).count("SELECT count(*) FROM prefs"), rowsBefore);
        EXPECT_EQ(RawDb(db).count("SELECT value FROM prefs WHERE key = 'TotalEarning'"), 1600);
    }
}

TEST_F(PrefStoreTest, ACleanCloseLeavesTheWholeSaveInTheFileAlone) {
    {
        auto s = PrefStore::open(db);
        s->setInt("TotalEarning", 1500);
        s->flush();
        s->setString("GameOver", "Crash"); // the last frame, saved by the close
        // Shows that a log does exist while the store is open; without this, its absence after the
        // close would prove nothing.
        ASSERT_TRUE(fs::exists(db.string() + "-wal"));
    }
    EXPECT_FALSE(fs::exists(db.string() + "-wal"));
    EXPECT_FALSE(fs::exists(db.string() + "-shm"));
    // A copy of prefs.db alone is the whole save: a backup restores everything.
    const fs::path copy = dir / "backup" / "prefs.db";
    fs::create_directories(copy.parent_path());
    // Only the one file is copied. If the close had left anything in the log, the copy would lack
    // it.
    fs::copy_file(db, copy);
    expectSameEntries(PrefStore::open(copy)->entries(),
                      {{"GameOver", std::string("Crash")}, {"TotalEarning", 1500}});
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(PrefStoreTest, ALogIsReplayedOnlyOntoTheFileItWasWrittenOn) {
    const fs::path folder = db.parent_path();
    struct Case {
        const char* name;
        std::function<void()> make;
        Entries expected;
        const char* asideAs; // "" : the log is replayed
    };
    const Case cases[] = {
        {"a session that did not close",
         [&] {
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             crashAfter(db, [](PrefStore& s) { s.setInt("TotalEarning", 99); });
         },
         {{"TotalEarning", 99}},
         ""},
        {"the first session of a store did not close",
         [&] { crashAfter(db, [](PrefStore& s) { s.setInt("TotalEarning", 7); }); },
         {{"TotalEarning", 7}},
         ""},
        {"a backup put back beside the log of a later session",
         [&] {
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             // Taken between two clean sessions, so the copy is a complete store of its own, with
             // the value 10.
             fs::copy_file(db, dir / "backup.db");
             { PrefStore::open(db)->setInt("TotalEarning", 20); }
             crashAfter(db, [](PrefStore& s) { s.setInt("TotalEarning", 99); });
             // Now the file is the one with 10, while the log beside it was written on the one
             // with 20. Replaying it would put pages of a later state onto an older file.
             fs::copy_file(dir / "backup.db", db, fs::copy_options::overwrite_existing);
         },
         {{"TotalEarning", 10}},
         "prefs.db-wal.foreign-"},
        {"another store's log",
         [&] {
             const fs::path other = dir / "other" / "prefs.db";
             crashAfter(other, [](PrefStore& s) { s.setString("playerName", "someone else"); });
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             fs::copy_file(other.string() + "-wal", db.string() + "-wal");
         },
         {{"TotalEarning", 10}},
         "prefs.db-wal.foreign-"},
        {"a log without its file",
         [&] {
             crashAfter(db, [](PrefStore& s) { s.setInt("TotalEarning", 5); });
             // Leaves the log alone in the folder. The store that gets created in its place must
             // start empty and not take over the 5.
             fs::remove(db);
         },
         {},
         "prefs.db-wal.foreign-"},
        {"bytes that are not a log",
         [&] {
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             writeFile(db.string() + "-wal", std::string(5000, 'w'));
         },
         {{"TotalEarning", 10}},
         "prefs.db-wal.broken-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the other store and the backup along with the folder under test, as the next
        // case makes its own.
        fs::remove_all(dir);
        fs::create_directories(folder);
        c.make();
        ASSERT_FALSE(HasFatalFailure());
        // Read before opening, which either takes the log in or moves it; the copy set aside is
        // compared with these bytes.
        const std::string log =
            fs::exists(db.string() + "-wal") ? readFile(db.string() + "-wal") : "";
        Log::clear();
        // The store is a temporary and closes at the end of this statement, so the checks below
        // see the folder after a clean close.
        expectSameEntries(PrefStore::open(db)->entries(), c.expected);
        const auto errors = errorLines();
        const auto aside = namesStartingWith(folder, "prefs.db-wal.");
        if (*c.asideAs == 0) {
            EXPECT_TRUE(errors.empty()) << errors[0];
            EXPECT_TRUE(aside.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(aside[0].rfind(c.asideAs, 0), 0u) << aside[0];
            // The message has to name the file the log went to, so that a player can find it.
            EXPECT_NE(errors[0].find(aside[0]), std::string::npos) << errors[0];
            EXPECT_TRUE(readFile(folder / aside[0]) == log) << "the log was changed";
        }
        EXPECT_FALSE(fs::exists(db.string() + "-wal")) << "closed cleanly";
        EXPECT_TRUE(brokenFiles().empty());
        Log::clear();
        // The second opening has to give the same entries without another message, so the first
        // one settled the matter.
        expectSameEntries(PrefStore::open(db)->entries(), c.expected); // and it stays so
        EXPECT_TRUE(errorLines().empty());
    }
}

// SQLite rolls a hot journal back onto whatever file lies beside it. Only the file's own goes
// back; any other is renamed aside unread, with one error line, and the file opens as it is.
TEST_F(PrefStoreTest, AJournalIsRolledBackOnlyOntoTheFileItWasWrittenOn) {
    const fs::path folder = db.parent_path();
    // A store of the given progress, in rollback mode, killed in a save of 31000.
    const auto killedStore = [](const fs::path& file, int earning) {
        { PrefStore::open(file)->setInt("TotalEarning", earning); }
        test::killedInJournalSave(file, 31000);
        ASSERT_TRUE(fs::exists(file.string() + "-journal"));
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        int earning;
        const char* asideAs; // "" : rolled back by SQLite, no error
    };
    const Case cases[] = {
        {"this store's own save that did not finish", [&] { killedStore(db, 10); }, 10, ""},
        {"a journal of another store",
         [&] {
             const fs::path other = dir / "other" / "prefs.db";
             // The values differ on purpose: 30000 after the opening would mean that the other
             // store's pages were written over this file, where 2030 must stay.
             killedStore(other, 30000);
             { PrefStore::open(db)->setInt("TotalEarning", 2030); }
             fs::copy_file(other.string() + "-journal", db.string() + "-journal");
         },
         2030, "prefs.db-journal.foreign-"},
        {"a backup put back beside the journal of a later session",
         [&] {
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             fs::copy_file(db, dir / "backup.db");
             // The journal now holds pages of the store with 20. The backup with 10 is put under
             // it next, so rolling back would mix the two.
             killedStore(db, 20);
             fs::copy_file(dir / "backup.db", db, fs::copy_options::overwrite_existing);
         },
         10, "prefs.db-journal.foreign-"},
        {"bytes that are not a journal",
         [&] {
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             writeFile(db.string() + "-journal", std::string(3000, 'j'));
         },
         10, "prefs.db-journal.broken-"},
        {"a journal cut inside its header",
         [&] {
             const fs::path other = dir / "other" / "prefs.db";
             killedStore(other, 30000);
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             writeFile(db.string() + "-journal",
                       readFile(other.string() + "-journal").substr(0, 20));
         },
         10, "prefs.db-journal.broken-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(folder);
        c.make();
        ASSERT_FALSE(HasFatalFailure());
        // Kept from before the opening, which removes the journal or renames it.
        const std::string journal = readFile(db.string() + "-journal");
        Log::clear();
        {
            auto s = PrefStore::open(db);
            EXPECT_EQ(s->getInt("TotalEarning"), c.earning);
            EXPECT_FALSE(s->hasKey("pad1")) << "the unfinished save is not taken";
            // Whatever became of the journal, the session must go on with the file and not fall
            // back to memory.
            EXPECT_TRUE(s->saves());
        }
        const auto errors = errorLines();
        const auto aside = namesStartingWith(folder, "prefs.db-journal.");
        if (*c.asideAs == 0) {
            EXPECT_TRUE(errors.empty()) << errors[0];
            EXPECT_TRUE(aside.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(aside[0].rfind(c.asideAs, 0), 0u) << aside[0];
            EXPECT_NE(errors[0].find(aside[0]), std::string::npos) << errors[0];
            EXPECT_TRUE(readFile(folder / aside[0]) == journal) << "the journal was changed";
        }
        EXPECT_FALSE(fs::exists(db.string() + "-journal"));
        EXPECT_TRUE(brokenFiles().empty());
        Log::clear();
        // Opened again to see that neither the rollback nor the setting aside has to be repeated.
        EXPECT_EQ(PrefStore::open(db)->getInt("TotalEarning"), c.earning); // and it stays so
        EXPECT_TRUE(errorLines().empty());
    }
}

// A log with a bad checksum in frame k: SQLite takes the saves before k and none after. The
// game says how many it took, and keeps a copy of the whole log when saves were dropped.
TEST_F(PrefStoreTest, ALogDamagedInAFrameIsTakenUpToItAndKeptWhole) {
    const fs::path folder = db.parent_path();
    const int saves = 5;
    struct Case {
        const char* name;
        int damagedSave;  // the save whose first frame is damaged (1 to saves)
        bool inLastFrame; // the last frame of the log instead: the last save is cut
    };
    const Case cases[] = {
        {"in the first save", 1, false},
        {"in a middle save", 3, false},
        {"in the last save", saves, false},
        {"in the log's last frame", saves, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(folder);
        { PrefStore::open(db)->setInt("TotalEarning", 10); }
        test::crashAfterSaves(db, saves);
        std::string wal = readFile(db.string() + "-wal");
        size_t pageSize = 0;
        const auto frames = test::logFrames(wal, pageSize);
        // The index of each save's first frame.
        std::vector<size_t> first{0};
        // A commit frame ends a save, so the frame after it begins the next; the last frame is
        // left out because none follows it. Commit marks of no, yes, yes, no, yes give the starts
        // 0, 2 and 3.
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            if (frames[i].second) first.push_back(i + 1);
        ASSERT_EQ(first.size(), static_cast<size_t>(saves));
        // Frames count from 0 here and saves from 1. The last frame belongs to the last save, so
        // damaging it loses that save just as damaging its first frame does.
        const size_t k = c.inLastFrame ? frames.size() - 1 : first[c.damagedSave - 1];
        // Flips one bit a third of the way into the page, past the 24-byte frame header, so the
        // frame still looks right and only its checksum fails.
        wal[frames[k].first + 24 + pageSize / 3] ^= 0x01;
        writeFile(db.string() + "-wal", wal);
        // The saves before the damaged one survive: damage in save 3 leaves 2, and in save 1 it
        // leaves none, where "n" is absent and reads as 0.
        const int taken = c.damagedSave - 1;

        std::string problem, note;
        {
            // Before the game's opening, which takes the log in and moves or copies it.
            auto view = PrefStore::read(db, problem, note);
            ASSERT_NE(view, nullptr) << problem;
            EXPECT_EQ(view->getInt("n"), taken) << "the viewer shows what the game will take";
        }
        // The message counts frames from 1, hence k + 1.
        EXPECT_NE(note.find("damaged at its frame " + std::to_string(k + 1) + " of " +
                            std::to_string(frames.size())),
                  std::string::npos)
            << note;
        Log::clear();
        EXPECT_EQ(PrefStore::open(db)->getInt("n"), taken);
        const auto errors = errorLines();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("damaged at its frame " + std::to_string(k + 1) + " of "),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(taken == 0
                                     ? std::string("before any whole save")
                                     : std::to_string(taken) + " saved frames before it are taken"),
                  std::string::npos)
            << errors[0];
        const auto kept = namesStartingWith(folder, "prefs.db-wal.");
        if (taken == 0) { // nothing SQLite would take: the log goes aside unread
            ASSERT_EQ(kept.size(), 1u) << errors[0];
        } else {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_NE(errors[0].find(kept[0]), std::string::npos) << errors[0];
        }
        // Marked as broken and not as foreign: the log does belong to this store.
        EXPECT_EQ(kept[0].rfind("prefs.db-wal.broken-", 0), 0u);
        // The copy must hold the dropped saves too, with the damaged byte as it was, and not just
        // the part that was taken.
        EXPECT_TRUE(readFile(folder / kept[0]) == wal) << "the whole log, as it was";
        EXPECT_FALSE(fs::exists(db.string() + "-wal"));
    }
}

TEST_F(PrefStoreTest, AReadOnlyFolderIsPlayedFromAndSaysOnceThatNothingIsSaved) {
    { PrefStore::open(db)->setInt("TotalEarning", 1500); }
    // Taken while the folder can still be written to, and compared at the end, when the rights are
    // back.
    const auto before = snapshot(db.parent_path());
    const int result = withoutWriteRights(db.parent_path(), [&] {
        Log::setQuiet(true);
        Log::clear();
        auto s = PrefStore::open(db);
        if (s->getInt("TotalEarning") != 1500) return 1;
        s->setInt("TotalEarning", 2000);
        s->flush();
        if (s->getInt("TotalEarning") != 2000) return 2;
        // Closes the store before the errors are counted, so the save tried on closing must not
        // add a second message to that of the flush.
        s.reset();
        const auto errors = errorLines();
        if (errors.size() != 1) return 3;
        // Errors are checked inside the callback, and each failed check has its own number, which
        // the test reports as the result.
        if (errors[0].find("will not be saved") == std::string::npos) return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(snapshot(db.parent_path()), before);
}

TEST_F(PrefStoreTest, TheViewerReadsWhatTheGameWouldLoadAndChangesNothingInTheFolder) {
    const fs::path folder = db.parent_path();
    struct Case {
        const char* name;
        std::function<void()> make;
        // Whether read() is to give a store at all. A missing store counts as readable and empty,
        // as the game would start with one.
        bool readable;
        Entries expected;
        std::string note = ""; // in the note
    };
    const Case cases[] = {
        {"a closed store",
         [&] { PrefStore::open(db)->setInt("TotalEarning", 10); },
         true,
         {{"TotalEarning", 10}}},
        {"a session that did not close",
         [&] {
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             crashAfter(db, [](PrefStore& s) { s.setInt("TotalEarning", 99); });
             // Without the index, the viewer has to find its way through the log from the log
             // alone, and it may not leave a new index behind: the folder is compared afterwards.
             fs::remove(db.string() + "-shm");
         },
         true,
         {{"TotalEarning", 99}}},
        {"another store's log",
         [&] {
             const fs::path other = dir / "other" / "prefs.db";
             crashAfter(other, [](PrefStore& s) { s.setInt("TotalEarning", 5); });
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             fs::copy_file(other.string() + "-wal", db.string() + "-wal");
         },
         true,
         {{"TotalEarning", 10}},
         "another copy"},
        {"a save of this store that did not finish",
         [&] {
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             test::killedInJournalSave(db, 31000);
         },
         true,
         {{"TotalEarning", 10}},
         "holds a save the last session did not finish; the game will undo it"},
        {"another store's journal",
         [&] {
             const fs::path other = dir / "other" / "prefs.db";
             { PrefStore::open(other)->setInt("TotalEarning", 30000); }
             test::killedInJournalSave(other, 31000);
             { PrefStore::open(db)->setInt("TotalEarning", 10); }
             fs::copy_file(other.string() + "-journal", db.string() + "-journal");
         },
         true,
         {{"TotalEarning", 10}},
         "the journal beside " + db.string() +
             " belongs to another copy of the store; the game will set it aside, unread"},
        {"no store yet", [] {}, true, {}},
        {"a text file", [&] { writeFile(db, "not a store"); }, false, {}},
        {"a store folder", [&] { fs::create_directories(db); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(folder);
        c.make();
        // Taken before the viewer looks at the folder. The comparison at the end covers the cases
        // it refuses as well as those it reads.
        const auto before = snapshot(folder);
        std::string problem, note;
        auto s = PrefStore::read(db, problem, note);
        EXPECT_EQ(s != nullptr, c.readable) << problem;
        if (s) {
            expectSameEntries(s->entries(), c.expected);
            // Writing to the viewer's store changes its memory only. The flush and the destruction
            // that follow must not bring the value to the file.
            s->setInt("TotalEarning", 1);
            s->flush();
            s.reset();
        } else {
            // The reason for a refusal must name the file it is about.
            EXPECT_NE(problem.find(db.string()), std::string::npos) << problem;
        }
        EXPECT_NE(note.find(c.note), std::string::npos) << note;
        EXPECT_EQ(snapshot(folder), before);
    }
    // The data folder being a file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A plain file stands where the folder should be, so the path to the store cannot be followed.
    // The viewer must refuse and leave that file as it is.
    writeFile(dir / "data", "x");
    std::string problem, note;
    EXPECT_EQ(PrefStore::read(dir / "data" / "prefs.db", problem, note), nullptr);
    EXPECT_EQ(readFile(dir / "data"), "x");
}

} // namespace
} // namespace fl
