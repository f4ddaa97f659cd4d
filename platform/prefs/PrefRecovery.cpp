#include "platform/prefs/PrefRecovery.h"

#include "platform/prefs/SqlStatement.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>
#include <sqlite3.h>
#include <system_error>

namespace fl {
namespace fs = std::filesystem;

namespace {

// The companions SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::string stamp() {
    char buf[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// "<base>", else "<base>-2", "-3"...: the first name that neither exists nor has companions.
std::string freeName(PrefFiles& files, const std::string& base) {
    auto taken = [&](const std::string& name) {
        if (files.present(name)) return true;
        for (const char* c : kCompanions)
            if (files.present(name + c)) return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

bool moveIfPresent(PrefFiles& files, const fs::path& from, const fs::path& to, std::string& why) {
    if (!files.present(from)) return true;
    std::error_code ec;
    files.rename(from, to, ec);
    if (ec) why = "cannot move " + from.string() + ": " + ec.message();
    return !ec;
}

// The file alone, as SQLite sees it with no log and no locks; nothing is created beside it.
std::string immutableUri(const fs::path& db) {
    std::string uri = "file:";
    for (const unsigned char c : db.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        }
    }
    return uri + "?mode=ro&immutable=1";
}

uint32_t be32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(bytes[at + k]);
    return v;
}

struct LogHeader {
    bool valid = false;
    int commits = 0;   // committed transactions in the frames SQLite takes
    int frames = 0;    // frames of this generation (matching salts), damaged ones included
    int damagedAt = 0; // see LogCheck
};

// A SQLite log: a 32-byte header (magic, format 3007000, page size, salts, checksum), then frames
// of a 24-byte header and a page; a frame whose header carries the database size ends a
// transaction. Frames of an older generation have other salts. Each frame's checksum runs on from
// the one before, so SQLite takes the frames up to the first bad one and none after it.
LogHeader readLogHeader(const std::string& bytes) {
    LogHeader h;
    if (bytes.size() < 32) return h;
    const uint32_t magic = be32(bytes, 0), format = be32(bytes, 4), pageSize = be32(bytes, 8);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || format != 3007000) return h;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return h;
    // The checksum adds 32-bit words in the byte order the magic's last bit names.
    const bool bigEndian = magic & 1;
    auto word = [&](size_t at) {
        const uint32_t v = be32(bytes, at);
        return bigEndian ? v : __builtin_bswap32(v);
    };
    uint32_t s0 = 0, s1 = 0;
    auto sum = [&](size_t from, size_t n) {
        for (size_t at = from; at < from + n; at += 8) {
            s0 += word(at) + s1;
            s1 += word(at + 4) + s0;
        }
    };
    sum(0, 24);
    if (s0 != be32(bytes, 24) || s1 != be32(bytes, 28)) return h; // SQLite ignores such a log
    h.valid = true;
    const uint32_t salt1 = be32(bytes, 16), salt2 = be32(bytes, 20);
    // Frames are written in order, so frames of this generation after one SQLite stops at (a bad
    // checksum, a salt that changed) are saves it would drop; older frames beyond the end of the
    // current ones are not.
    bool taking = true;
    bool lostCommit = false;
    int index = 0;
    for (size_t at = 32; at + 24 + pageSize <= bytes.size(); at += 24 + pageSize) {
        ++index;
        const bool current = be32(bytes, at + 8) == salt1 && be32(bytes, at + 12) == salt2;
        const bool commit = be32(bytes, at + 4) != 0;
        if (current) ++h.frames;
        if (taking) {
            if (current) {
                sum(at, 8);
                sum(at + 24, pageSize);
            }
            if (current && be32(bytes, at) != 0 && s0 == be32(bytes, at + 16) &&
                s1 == be32(bytes, at + 20)) {
                if (commit) ++h.commits;
                continue;
            }
            taking = false;
            h.damagedAt = index;
        }
        lostCommit = lostCommit || (current && commit);
    }
    // Stopping in the unfinished last transaction, or at frames of an older generation, loses
    // nothing that was saved.
    if (!lostCommit) h.damagedAt = 0;
    return h;
}

} // namespace

std::string PrefRecovery::fileOnlyUri(const fs::path& db) {
    return immutableUri(db);
}

fs::path PrefRecovery::companion(const fs::path& db, const char* suffix) {
    return db.string() + suffix;
}

bool PrefRecovery::readSession(sqlite3* db, int64_t& token, int64_t& base) {
    token = base = 0;
    SqlStatement st(db, "SELECT token, base FROM session WHERE id = 1");
    if (!st.ok() || st.step() != SQLITE_ROW) return false;
    token = sqlite3_column_int64(st.get(), 0);
    base = sqlite3_column_int64(st.get(), 1);
    return true;
}

PrefRecovery::LogCheck PrefRecovery::checkLog(PrefFiles& files, const fs::path& db) {
    LogCheck check;
    const fs::path wal = companion(db, "-wal");
    if (!files.present(wal)) return check;
    std::error_code ec;
    const bool walIsFile = files.status(wal, ec) == fs::file_type::regular;
    if (walIsFile && files.size(wal, ec) == 0) return check;

    // The file alone, as it is without the log. When it cannot be read it is set aside with its
    // companions, the log included, and nothing here decides about the log.
    int64_t fileToken = 0, fileBase = 0;
    if (files.present(db)) {
        int rc;
        auto alone = openSqlite(immutableUri(db), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, 0, rc,
                                files.sqliteVfs());
        SqlStatement st(alone.get(), "SELECT count(*) FROM sqlite_master");
        if (rc != SQLITE_OK || !st.ok() || st.step() != SQLITE_ROW) {
            check.verdict = Log::Unchecked;
            return check;
        }
        readSession(alone.get(), fileToken, fileBase);
    }

    const LogHeader header =
        walIsFile ? readLogHeader(files.read(wal, std::numeric_limits<size_t>::max()))
                  : LogHeader{};
    if (!header.valid) {
        check.verdict = Log::NotALog; // SQLite would drop it without a word
        return check;
    }
    check.commits = header.commits;
    check.frames = header.frames;
    check.damagedAt = header.damagedAt;
    if (header.commits == 0) {
        // Nothing SQLite would replay; damaged, it is no log it can use.
        if (header.damagedAt > 0) check.verdict = Log::NotALog;
        return check;
    }
    if (!files.present(db)) {
        check.verdict = Log::Foreign; // a log without its file would fill a new store
        return check;
    }
    Copy copy(files, db, true);
    int64_t logToken = 0, logBase = 0;
    bool readable = false;
    if (copy.ok()) {
        int rc;
        auto replayed =
            openSqlite(copy.file().string(), SQLITE_OPEN_READWRITE, 0, rc, files.sqliteVfs());
        SqlStatement st(replayed.get(), "SELECT count(*) FROM sqlite_master");
        readable = rc == SQLITE_OK && st.ok() && st.step() == SQLITE_ROW;
        if (readable) readSession(replayed.get(), logToken, logBase);
    }
    const bool ours = readable && (logToken == fileToken || logBase == fileToken);
    check.verdict = ours ? Log::Ours : Log::Foreign;
    return check;
}

PrefRecovery::Journal PrefRecovery::checkJournal(PrefFiles& files, const fs::path& db) {
    const fs::path journal = companion(db, "-journal");
    if (!files.present(journal)) return Journal::None;
    std::error_code ec;
    if (files.status(journal, ec) != fs::file_type::regular) return Journal::NotAJournal;
    const auto size = files.size(journal, ec);
    if (ec || size == 0) return Journal::None; // SQLite ignores it; it holds nothing
    // The header: an 8-byte magic, the record count, the checksum nonce, the file's size before
    // the save, the sector size and the page size.
    const std::string head = files.read(journal, 28);
    if (head.size() != 28) return Journal::NotAJournal;
    static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (head.compare(0, 8, reinterpret_cast<const char*>(kMagic), 8) != 0)
        return Journal::NotAJournal;
    if (!files.present(db)) return Journal::Foreign; // a journal without its file

    int64_t fileToken = 0, fileBase = 0;
    int pageSize = 0;
    {
        int rc;
        auto alone = openSqlite(immutableUri(db), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, 0, rc,
                                files.sqliteVfs());
        SqlStatement st(alone.get(), "PRAGMA page_size");
        if (rc != SQLITE_OK || !st.ok() || st.step() != SQLITE_ROW) return Journal::Foreign;
        pageSize = sqlite3_column_int(st.get(), 0);
        readSession(alone.get(), fileToken, fileBase);
    }
    if (be32(head, 24) != static_cast<uint32_t>(pageSize)) return Journal::Foreign;

    // Rolled back in a private copy, as SQLite would roll it back here.
    Copy copy(files, db, false, true);
    if (!copy.ok()) return Journal::Foreign;
    int rc;
    auto rolled = openSqlite(copy.file().string(), SQLITE_OPEN_READWRITE, 0, rc, files.sqliteVfs());
    SqlStatement st(rolled.get(), "SELECT count(*) FROM sqlite_master");
    if (rc != SQLITE_OK || !st.ok() || st.step() != SQLITE_ROW) return Journal::Foreign;
    int64_t token = 0, base = 0;
    readSession(rolled.get(), token, base);
    return token == fileToken || token == fileBase ? Journal::Ours : Journal::Foreign;
}

bool PrefRecovery::setAside(PrefFiles& files, const fs::path& db, fs::path& aside,
                            std::string& why) {
    const std::string name = freeName(files, db.string() + ".broken-" + stamp());
    aside = name;
    if (!moveIfPresent(files, db, aside, why)) return false;
    // A companion left behind would be read as part of the new store.
    for (const char* c : kCompanions)
        if (!moveIfPresent(files, companion(db, c), name + c, why)) return false;
    return true;
}

bool PrefRecovery::setAsideLog(PrefFiles& files, const fs::path& db, const char* label,
                               fs::path& aside, std::string& why) {
    const std::string when = stamp();
    const std::string wal =
        freeName(files, companion(db, "-wal").string() + "." + label + "-" + when);
    aside = wal;
    if (!moveIfPresent(files, companion(db, "-wal"), wal, why)) return false;
    // The index describes the log that went; SQLite builds a new one.
    const std::string shm =
        freeName(files, companion(db, "-shm").string() + "." + label + "-" + when);
    return moveIfPresent(files, companion(db, "-shm"), shm, why);
}

bool PrefRecovery::setAsideJournal(PrefFiles& files, const fs::path& db, const char* label,
                                   fs::path& aside, std::string& why) {
    aside = freeName(files, companion(db, "-journal").string() + "." + label + "-" + stamp());
    return moveIfPresent(files, companion(db, "-journal"), aside, why);
}

void PrefRecovery::dropUnusedLog(PrefFiles& files, const fs::path& db, bool hadLog, bool hadIndex) {
    const fs::path wal = companion(db, "-wal"), shm = companion(db, "-shm");
    std::error_code ec;
    if (!hadLog && files.status(wal, ec) == fs::file_type::regular && files.size(wal, ec) == 0 &&
        !ec)
        files.remove(wal, ec);
    if (!hadIndex && !files.present(wal) && files.status(shm, ec) == fs::file_type::regular)
        files.remove(shm, ec);
}

bool PrefRecovery::keepCopyOfLog(PrefFiles& files, const fs::path& db, fs::path& copy,
                                 std::string& why) {
    copy = freeName(files, companion(db, "-wal").string() + ".broken-" + stamp());
    std::error_code ec;
    files.copy(companion(db, "-wal"), copy, ec);
    if (ec) why = "cannot copy " + companion(db, "-wal").string() + ": " + ec.message();
    return !ec;
}

bool PrefRecovery::setAsideIndex(PrefFiles& files, const fs::path& db, fs::path& aside,
                                 std::string& why) {
    aside = freeName(files, companion(db, "-shm").string() + ".unused-" + stamp());
    return moveIfPresent(files, companion(db, "-shm"), aside, why);
}

PrefRecovery::Copy::Copy(PrefFiles& files, const fs::path& db, bool withLog, bool withJournal)
    : files_(files), dir_(files.makeScratchFolder()) {
    if (dir_.empty()) return;
    const fs::path to = dir_ / "prefs.db";
    std::error_code ec;
    files.copy(db, to, ec);
    if (!ec && withLog) files.copy(companion(db, "-wal"), companion(to, "-wal"), ec);
    if (!ec && withJournal) files.copy(companion(db, "-journal"), companion(to, "-journal"), ec);
    if (!ec) file_ = to;
}

PrefRecovery::Copy::~Copy() {
    if (!dir_.empty()) files_.removeAll(dir_);
}

} // namespace fl
