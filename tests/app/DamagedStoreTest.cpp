// The game binary on a damaged data folder: each kind of damage is met once by the game, which
// starts, says so once and keeps what it found (renamed, never deleted); the viewer
// (`firelane prefs`) leaves the folder exactly as it was.
#include "platform/prefs/PrefStore.h"
#include "tests/support/GameBinary.h"
#include "tests/support/StoreDamage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace fl::test {
namespace {
namespace fs = std::filesystem;

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The lines that tell of the store's state, besides the normal "prefs: FILE (N keys)".
std::vector<std::string> storeLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        // The last line may lack a line break; then end is npos and substr takes the rest of the
        // text.
        const std::string line = out.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        if (line.find("prefs: ") == std::string::npos) continue;
        // Drops the normal line with the key count, unless it starts with error, so an error that
        // happens to mention keys is still counted.
        if (line.find(" keys)") != std::string::npos && line.rfind("error", 0) != 0) continue;
        lines.push_back(line);
    }
    return lines;
}

class DamagedStore : public ::testing::Test {
  protected:
    void SetUp() override { Log::setQuiet(true); }
    // A store as the game leaves it: progress and settings.
    void goodStore() {
        // The store is closed when s goes out of scope, so the cases can then change the file with
        // nothing holding it open.
        auto s = PrefStore::open(db);
        s->setInt("TotalEarning", 4321);
        s->setInt("UnLockLevel", 6);
        s->setFloat("Sound", -7);
    }
    std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

    TempDir tmp{"damaged"};
    fs::path data = tmp / "data";
    fs::path db = data / "prefs.db";
};

TEST_F(DamagedStore, TheGameStartsSaysSoOnceAndKeepsWhatItFound) {
    std::mt19937 rng(7);
    const auto bytes = [&](size_t n, bool zero) {
        std::string s(n, '\0');
        if (!zero)
            for (char& c : s) c = static_cast<char>(rng());
        return s;
    };
    const auto cut = [&](size_t n) {
        return [&, n] {
            goodStore();
            {
                auto s = PrefStore::open(db);
                for (int i = 0; i < 200; ++i) // enough keys for more than one page
                    s->setString("k" + std::to_string(i), std::string(60, 'x'));
            }
            std::string all = fileBytes(db);
            ASSERT_GT(all.size(), 8192u);
            writeBytes(db, all.substr(0, n));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        bool viewerReads;  // else the viewer says it is unreadable, exit 1
        const char* moved; // the name what was found moves to ("" : nothing moves)
        bool progressKept; // the game plays from the saved progress
        bool readOnly = false;
    };
    const Case cases[] = {
        {"truncated to 0 bytes", cut(0), false, "prefs.db.broken-", false},
        {"truncated to 100 bytes", cut(100), false, "prefs.db.broken-", false},
        {"truncated to 4096 bytes", cut(4096), false, "prefs.db.broken-", false},
        {"zero-filled",
         [&] {
             goodStore();
             writeBytes(db, bytes(fs::file_size(db), true));
         },
         false, "prefs.db.broken-", false},
        {"random bytes", [&] { writeBytes(db, bytes(12288, false)); }, false, "prefs.db.broken-",
         false},
        {"another application's SQLite file",
         [&] {
             sqlite3* raw = nullptr;
             sqlite3_open(db.c_str(), &raw);
             sqlite3_exec(raw,
                          "CREATE TABLE notes(id INTEGER, text TEXT);"
                          "INSERT INTO notes VALUES(1, 'mine')",
                          0, 0, 0);
             sqlite3_close(raw);
         },
         false, "prefs.db.broken-", false},
        {"a stray -wal",
         [&] {
             goodStore();
             writeBytes(db.string() + "-wal", bytes(5000, false));
         },
         true, "prefs.db-wal.broken-", true},
        {"a foreign -wal",
         [&] {
             const fs::path other = tmp / "other" / "prefs.db";
             crashAfter(other, [](PrefStore& s) { s.setInt("TotalEarning", 1); });
             goodStore();
             fs::copy_file(other.string() + "-wal", db.string() + "-wal");
         },
         true, "prefs.db-wal.foreign-", true},
        {"a journal of another store",
         [&] {
             // Another copy, with other progress, killed in the middle of a save.
             const fs::path other = tmp / "other" / "prefs.db";
             {
                 auto s = PrefStore::open(other);
                 s->setInt("TotalEarning", 30000);
             }
             killedInJournalSave(other, 31000);
             ASSERT_TRUE(fs::exists(other.string() + "-journal"));
             goodStore();
             fs::copy_file(other.string() + "-journal", db.string() + "-journal");
         },
         true, "prefs.db-journal.foreign-", true},
        {"a journal that is no journal",
         [&] {
             goodStore();
             writeBytes(db.string() + "-journal", bytes(3000, false));
         },
         true, "prefs.db-journal.broken-", true},
        {"a log damaged in a frame before its last save",
         [&] {
             goodStore();
             crashAfterSaves(db, 4);
             std::string wal = fileBytes(db.string() + "-wal");
             size_t pageSize = 0;
             const auto frames = logFrames(wal, pageSize);
             ASSERT_GE(frames.size(), 4u);
             // The first frame of the last save: the saves before it are whole.
             size_t k = frames.size() - 2;
             while (k > 0 && !frames[k - 1].second) --k;
             wal[frames[k].first + 24 + pageSize / 2] ^= 0x20;
             writeBytes(db.string() + "-wal", wal);
         },
         true, "prefs.db-wal.broken-", true},
        {"a store whose index misses its rows",
         [&] { writeBytes(db, storeWithIndexMissingItsRows()); }, false, "prefs.db.broken-", true},
        {"a -shm only",
         [&] {
             goodStore();
             writeBytes(db.string() + "-shm", bytes(32768, true));
         },
         true, "prefs.db-shm.unused-", true},
        {"one bad row",
         [&] {
             goodStore();
             sqlite3* raw = nullptr;
             sqlite3_open(db.c_str(), &raw);
             sqlite3_exec(raw, "INSERT INTO prefs VALUES('Huge', 1, 99999999999)", 0, 0, 0);
             sqlite3_close(raw);
         },
         true, "", true},
        {"a read-only folder", [&] { goodStore(); }, true, "", true, true},
        {"the data folder being a file",
         [&] {
             fs::remove_all(data);
             writeBytes(data, "a file where the folder goes");
         },
         false, "", false},
        {"prefs.db being a folder",
         [&] {
             fs::create_directories(db);
             writeBytes(db / "inside", "x");
         },
         false, "prefs.db.broken-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmp / "other");
        fs::remove_all(data);
        fs::create_directories(data);
        c.make();
        ASSERT_FALSE(HasFatalFailure());
        const auto found = snapshot(data);
        const std::string original = fs::is_regular_file(db)     ? fileBytes(db)
                                     : fs::is_regular_file(data) ? fileBytes(data)
                                                                 : "";

        // The viewer first: the folder stays exactly as it was.
        const auto view = runGame("prefs --data-dir " + q(data));
        EXPECT_EQ(view.status, c.viewerReads ? 0 : 1) << view.out;
        EXPECT_EQ(snapshot(data), found) << "the viewer changed the folder";

        const std::string args = "--headless --seconds 2 --data-dir " + q(data);
        BinaryRun game;
        if (c.readOnly) {
            // A file the other user may write to, made beforehand outside the folder.
            const fs::path out = tmp / "out.txt";
            writeBytes(out, "");
            fs::permissions(out, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                     ~fs::perms::others_exec);
            game.status = withoutWriteRights(data, [&] {
                const auto r = runGame(args);
                writeBytes(out, r.out);
                return r.status;
            });
            game.out = fileBytes(out);
            fs::remove(out);
            EXPECT_EQ(snapshot(data), found) << "a read-only folder was changed";
        } else {
            game = runGame(args);
        }
        ASSERT_EQ(game.status, 0) << game.out;
        const auto said = storeLines(game.out);
        ASSERT_EQ(said.size(), 1u) << game.out;

        if (*c.moved) {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(data)) {
                const std::string n = e.path().filename().string();
                if (n.rfind(c.moved, 0) == 0 && !n.ends_with("-wal") && !n.ends_with("-shm"))
                    names.push_back(n);
            }
            ASSERT_EQ(names.size(), 1u) << said[0];
            EXPECT_NE(said[0].find(names[0]), std::string::npos) << said[0];
            const fs::path kept = data / names[0];
            // "prefs.db", "prefs.db-wal", "prefs.db-journal"...: what the name was.
            const std::string from =
                std::string(c.moved).substr(0, std::string(c.moved).find('.', 8));
            const std::string was = found.count(from) ? found.at(from) : "";
            if (fs::is_regular_file(kept))
                EXPECT_TRUE(fileBytes(kept) == was) << "what was found was changed";
            else
                EXPECT_TRUE(fs::exists(kept / "inside"));
        } else if (fs::is_regular_file(data)) {
            EXPECT_EQ(fileBytes(data), original);
        }

        // The store the game leaves is readable and holds the progress where it could be read.
        if (fs::is_directory(data) && !c.readOnly) {
            std::string problem, note;
            auto after = PrefStore::read(db, problem, note);
            ASSERT_NE(after, nullptr) << problem;
            EXPECT_EQ(after->getInt("TotalEarning"), c.progressKept ? 4321 : 0);
            EXPECT_EQ(after->getInt("FirstStart"), 1) << "the game played";
            EXPECT_FALSE(fs::exists(db.string() + "-wal"));
        }
    }
}

// `firelane prefs set` exits 0 only for a write that is kept: on a store that SQLite opens but
// whose index misses its rows it sets the store aside, carries its keys over and keeps the
// write; where nothing can be saved it says so and exits 1.
TEST_F(DamagedStore, PrefsSetSucceedsOnlyForAWriteThatIsKept) {
    const std::string set = "prefs set TotalEarning int 100 --data-dir ";
    const struct {
        const char* name;
        std::function<void()> make;
        bool readOnly;
        int status;
    } cases[] = {
        {"a store whose index misses its rows",
         [&] { writeBytes(db, storeWithIndexMissingItsRows()); }, false, 0},
        {"a read-only folder", [&] { goodStore(); }, true, 1},
        {"the data folder being a file",
         [&] {
             fs::remove_all(data);
             writeBytes(data, "a file where the folder goes");
         },
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        c.make();
        ASSERT_FALSE(HasFatalFailure());
        BinaryRun r;
        if (c.readOnly) {
            const fs::path out = tmp / "out.txt";
            writeBytes(out, "");
            fs::permissions(out, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                     ~fs::perms::others_exec);
            r.status = withoutWriteRights(data, [&] {
                const auto run = runGame(set + q(data));
                writeBytes(out, run.out);
                return run.status;
            });
            r.out = fileBytes(out);
        } else {
            r = runGame(set + q(data));
        }
        EXPECT_EQ(r.status, c.status) << r.out;
        if (c.status != 0) {
            EXPECT_NE(r.out.find("error: prefs: \"TotalEarning\" was not saved"), std::string::npos)
                << r.out;
            continue;
        }
        const auto view = runGame("prefs --data-dir " + q(data));
        EXPECT_NE(view.out.find("\"TotalEarning\": 100"), std::string::npos) << view.out;
        EXPECT_NE(view.out.find("\"UnLockLevel\": 6"), std::string::npos) << "carried over";
    }
}

// A disk with no room left at start-up: the game says the disk is full, once, plays from the
// saved progress and leaves the folder as it found it.
TEST_F(DamagedStore, AFullDiskAtStartIsNamedOnceAndLeavesTheFolderAsItWas) {
    const int status = onSmallDisk(data, 512 * 1024, [&] {
        goodStore();
        const fs::path filler = fillDisk(data);
        const auto found = snapshot(data);
        const auto game = runGame("--headless --seconds 1 --data-dir " + q(data));
        if (game.status != 0) return 10;
        const auto said = storeLines(game.out);
        if (said.size() != 1 || said[0].find("the disk is full") == std::string::npos) {
            std::fprintf(stderr, "%s\n", game.out.c_str());
            return 11;
        }
        if (said[0].find("playing from the saved progress") == std::string::npos) return 12;
        const auto after = snapshot(data);
        for (const auto& [name, bytes] : after)
            if (name.rfind("prefs.db", 0) == 0 && (!found.count(name) || found.at(name) != bytes))
                return 13;
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "this machine does not allow a private tmpfs";
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace fl::test
