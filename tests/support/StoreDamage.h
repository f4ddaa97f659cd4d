#pragma once
// Helpers for the store's damage and crash tests: a session killed after saving or in the middle
// of a save, the damaged files the store meets, a snapshot of a folder, running code without the
// right to write where root may write anyway, and running code on a disk that is full.
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/KillHarness.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sched.h>
#include <sqlite3.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fl::test {

inline std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A session that saves what `frames` writes and is then killed: its log stays beside the file.
inline void crashAfter(const std::filesystem::path& db,
                       const std::function<void(PrefStore&)>& frames) {
    killWhere([&](const std::function<void()>& killHere) {
        Log::setQuiet(true);
        auto s = PrefStore::open(db);
        frames(*s);
        s->flush();
        killHere();
    });
}

// A session of a store in rollback-journal mode killed in the middle of a save that changed its
// session row and "TotalEarning": the save is big enough to spill pages into the file, so its
// journal is hot (SQLite rolls it back at the next open).
inline void killedInJournalSave(const std::filesystem::path& db, int earning) {
    killWhere([&](const std::function<void()>& killHere) {
        sqlite3* raw = nullptr;
        if (sqlite3_open(db.c_str(), &raw) != SQLITE_OK) return;
        sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2", 0, 0, 0);
        // The progress first, so that its page is in the journal: rolled back onto another
        // file, it would bring this store's progress with it.
        const std::string save =
            "BEGIN; UPDATE prefs SET value = " + std::to_string(earning) +
            " WHERE key = 'TotalEarning';"
            "UPDATE session SET base = token, token = token + 7777;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
            " INSERT INTO prefs SELECT 'pad' || i, 3, hex(randomblob(100)) FROM n;";
        if (sqlite3_exec(raw, save.c_str(), 0, 0, 0) != SQLITE_OK) return;
        killHere();
    });
}

// A session that saves `saves` frames, each writing "n" = its number, and is then killed: its log
// holds the frames.
inline void crashAfterSaves(const std::filesystem::path& db, int saves) {
    crashAfter(db, [saves](PrefStore& s) {
        for (int i = 1; i <= saves; ++i) {
            s.setInt("n", i);
            s.setString("note" + std::to_string(i), std::string(300, 'n'));
            s.flush();
        }
    });
}

// The frames of a log, as (offset of the frame header, is a commit), and its page size.
inline std::vector<std::pair<size_t, bool>> logFrames(const std::string& wal, size_t& pageSize) {
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(wal[at + k]);
        return v;
    };
    std::vector<std::pair<size_t, bool>> frames;
    pageSize = wal.size() >= 32 ? be32(8) : 0;
    for (size_t at = 32; pageSize && at + 24 + pageSize <= wal.size(); at += 24 + pageSize)
        frames.emplace_back(at, be32(at + 4) != 0);
    return frames;
}

// A store file that SQLite opens and quick_check passes, but whose table's unique index lacks
// its rows ("row 1 missing from index sqlite_autoindex_prefs_1"): page size 512, three pages
// (the schema, the table, its index emptied). A write through the index would add a second row
// for the key, and a read of the table would still find the first. Holds TotalEarning 4321 and
// UnLockLevel 6.
inline std::string storeWithIndexMissingItsRows() {
    namespace fs = std::filesystem;
    const fs::path tmp = fs::temp_directory_path() / ("fl-index-" + std::to_string(getpid()));
    fs::remove(tmp);
    sqlite3* raw = nullptr;
    sqlite3_open(tmp.c_str(), &raw);
    sqlite3_exec(raw,
                 "PRAGMA page_size=512;"
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                 "INSERT INTO prefs VALUES('TotalEarning', 1, 4321), ('UnLockLevel', 1, 6);"
                 "PRAGMA user_version = 1;",
                 0, 0, 0);
    sqlite3_close(raw);
    std::string bytes = fileBytes(tmp);
    fs::remove(tmp);
    if (bytes.size() != 3 * 512) return {};
    // Page 3 becomes an empty index leaf: type 0x0a, no cells, content from the page's end.
    std::string page(512, '\0');
    page[0] = 0x0a;
    page[5] = 0x02;
    bytes.replace(2 * 512, 512, page);
    return bytes;
}

// Runs `body` in a child process that sees a fresh, private disk of `bytes` mounted on `folder`
// (a tmpfs in a mount namespace of its own; nothing outside the child sees it). Returns the
// body's exit status, or 77 when this machine does not allow the mount.
inline int onSmallDisk(const std::filesystem::path& folder, size_t bytes,
                       const std::function<int()>& body) {
    std::filesystem::create_directories(folder);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 && (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)) _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        const std::string size = "size=" + std::to_string(bytes);
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0) _exit(77);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Fills the disk that holds `folder` with one file, to the last byte; its path.
inline std::filesystem::path fillDisk(const std::filesystem::path& folder) {
    const auto filler = folder / "filler";
    FILE* f = std::fopen(filler.c_str(), "wb");
    if (!f) return filler;
    static const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    for (;;) // the last partial block
        if (std::fwrite("f", 1, 1, f) != 1 || std::fflush(f) != 0) break;
    std::fclose(f);
    return filler;
}

// Every name in a folder with its bytes ("<folder>" for a folder): what a viewer must not change.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        out["<not a folder>"] = fs::exists(dir, ec) ? fileBytes(dir) : "<absent>";
        return out;
    }
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = e.is_directory() ? "<folder>" : fileBytes(e.path());
    return out;
}

// Makes `folder` and its files read-only, then runs `body` in a child process that cannot write
// there: as user "nobody" when the test runs as root (root writes anywhere). The folders above
// are opened for reading on the way. Returns the body's result (its exit status).
inline int withoutWriteRights(const std::filesystem::path& folder,
                              const std::function<int()>& body) {
    namespace fs = std::filesystem;
    using P = fs::perms;
    const P readable = P::owner_read | P::group_read | P::others_read;
    const P enterable = P::owner_exec | P::group_exec | P::others_exec;
    std::error_code ec;
    for (fs::path p = folder.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, readable | enterable, fs::perm_options::add, ec);
    for (const auto& e : fs::directory_iterator(folder))
        if (!e.is_directory()) fs::permissions(e.path(), readable, ec);
    fs::permissions(folder, readable | enterable, ec);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(folder, P::owner_all, fs::perm_options::add, ec);
    for (const auto& e : fs::directory_iterator(folder))
        fs::permissions(e.path(), P::owner_read | P::owner_write, fs::perm_options::add, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

} // namespace fl::test
