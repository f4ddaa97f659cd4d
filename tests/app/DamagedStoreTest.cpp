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
    // The fixed seed gives the same bytes in every run. The cases share this generator, so
    // reordering them changes the bytes each one gets.
    std::mt19937 rng(7);
    const auto bytes = [&](size_t n, bool zero) {
        std::string s(n, '\0');
        if (!zero)
            for (char& c : s) c = static_cast<char>(rng());
        return s;
    };
    const auto cut = [&](size_t n) {
        // Takes n by value, because the parameter of cut is gone by the time the case table calls
        // this function.
        return [&, n] {
            goodStore();
            {
                auto s = PrefStore::open(db);
                for (int i = 0; i < 200; ++i) // enough keys for more than one page
                    s->setString("k" + std::to_string(i), std::string(60, 'x'));
            }
            std::string all = fileBytes(db);
            // The 200 values alone are 12000 bytes. With more than 8192 bytes in the file, even
            // the longest cut, to 4096, removes at least half of it.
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
        // Defaults to false, so a row names it only when the game has to run without write rights.
        bool readOnly = false;
    };
    const Case cases[] = {
        {"truncated to 0 bytes", cut(0), false, "prefs.db.broken-", false},
        {"truncated to 100 bytes", cut(100), false, "prefs.db.broken-", false},
        {"truncated to 4096 bytes", cut(4096), false, "prefs.db.broken-", false},
        {"zero-filled",
         [&] {
             goodStore();
             // The size stays the same and just the content is lost, so a check of the length
             // would not notice it.
             writeBytes(db, bytes(fs::file_size(db), true));
         },
         false, "prefs.db.broken-", false},
        {"random bytes", [&] { writeBytes(db, bytes(12288, false)); }, false, "prefs.db.broken-",
         false},
        {"another application's SQLite file",
         [&] {
             // A healthy database without the prefs table: it must be set aside with its content
             // kept, not filled with the game's keys.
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
             // The database itself is good, so the random log alone moves away and the progress
             // stays.
             writeBytes(db.string() + "-wal", bytes(5000, false));
         },
         true, "prefs.db-wal.broken-", true},
        {"a foreign -wal",
         [&] {
             const fs::path other = tmp / "other" / "prefs.db";
             // This log is well formed but belongs to another database. It carries TotalEarning 1,
             // so if it were applied here the final check would not find 4321.
             crashAfter(other, [](PrefStore& s) { s.setInt("TotalEarning", 1); });
             goodStore();
             fs::copy_file(other.string() + "-wal", db.string() + "-wal");
         },
         true, "prefs.db-wal.foreign-", true},
        {"a -shm only",
         [&] {
             goodStore();
             // No -wal goes with this file, so it holds nothing the store needs.
             writeBytes(db.string() + "-shm", bytes(32768, true));
         },
         true, "prefs.db-shm.unused-", true},
        {"one bad row",
         [&] {
             goodStore();
             sqlite3* raw = nullptr;
             sqlite3_open(db.c_str(), &raw);
             // Written through SQLite directly to get past PrefStore. 99999999999 is far above
             // 2147483647, the largest 32-bit int. One such row must not cost the other keys, so
             // the store stays in place.
             sqlite3_exec(raw, "INSERT INTO prefs VALUES('Huge', 1, 99999999999)", 0, 0, 0);
             sqlite3_close(raw);
         },
         true, "", true},
        {"a read-only folder", [&] { goodStore(); }, true, "", true, true},
        {"the data folder being a file",
         [&] {
             fs::remove_all(data);
             // There is no folder to keep a store in. The game has to start all the same and leave
             // this file as it is.
             writeBytes(data, "a file where the folder goes");
         },
         false, "", false},
        {"prefs.db being a folder",
         [&] {
             fs::create_directories(db);
             // The file inside lets the test see later that the folder was moved with its content.
             writeBytes(db / "inside", "x");
         },
         false, "prefs.db.broken-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmp / "other");
        // Starts each case from an empty folder, so files set aside in an earlier case are not
        // counted in this one.
        fs::remove_all(data);
        fs::create_directories(data);
        c.make();
        // An assert inside make leaves just that function, so its failure is picked up here before
        // the case goes on.
        ASSERT_FALSE(HasFatalFailure());
        // Taken after the damage and before either program runs, so it is what both are compared
        // with.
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
            // All rights without the three execute bits, 0777 less 0111, gives 0666: read and
            // write for everyone.
            fs::permissions(out, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                     ~fs::perms::others_exec);
            // The function hands back a status and nothing else, so the output takes the way
            // through the file.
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
        // One kind of damage gives exactly one line: none would hide it and two would repeat it.
        ASSERT_EQ(said.size(), 1u) << game.out;

        if (*c.moved) {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(data)) {
                const std::string n = e.path().filename().string();
                // A database set aside may take its -wal and -shm along under the same new name.
                // They are skipped so that the count stays at one.
                if (n.rfind(c.moved, 0) == 0 && !n.ends_with("-wal") && !n.ends_with("-shm"))
                    names.push_back(n);
            }
            ASSERT_EQ(names.size(), 1u) << said[0];
            EXPECT_NE(said[0].find(names[0]), std::string::npos) << said[0];
            const fs::path kept = data / names[0];
            // prefs.db has eight characters, so prefs.db-wal.broken- gives -wal here, while
            // prefs.db.broken- gives .bro and so stands for the database itself.
            const std::string suffix = std::string(c.moved).substr(8, 4); // "-wal", "-shm" or not
            const std::string was = suffix == "-wal" || suffix == "-shm"
                                        ? found.at("prefs.db" + suffix)
                                    : found.count("prefs.db") ? found.at("prefs.db")
                                                              : "";
            // A moved file is compared byte by byte with the snapshot. EXPECT_TRUE keeps binary
            // content out of the failure message. A moved folder is checked by the file in it.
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
            // A store begun anew has no such key, and getInt then gives 0.
            EXPECT_EQ(after->getInt("TotalEarning"), c.progressKept ? 4321 : 0);
            EXPECT_EQ(after->getInt("FirstStart"), 1) << "the game played";
            // SQLite removes the log when the last connection closes properly, so its absence
            // shows that the game shut the store down in order.
            EXPECT_FALSE(fs::exists(db.string() + "-wal"));
        }
    }
}

} // namespace
} // namespace fl::test
