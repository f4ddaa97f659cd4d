#include "platform/prefs/PrefRecovery.h"

#include "platform/prefs/SqlStatement.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sqlite3.h>
#include <stdlib.h>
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
std::string freeName(const std::string& base) {
    auto taken = [](const std::string& name) {
        if (PrefRecovery::present(name)) return true;
        for (const char* c : kCompanions)
            if (PrefRecovery::present(name + c)) return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

bool moveIfPresent(const fs::path& from, const fs::path& to, std::string& why) {
    if (!PrefRecovery::present(from)) return true;
    std::error_code ec;
    fs::rename(from, to, ec);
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

struct LogHeader {
    bool valid = false;
    int commits = 0;
};

// A SQLite log: a 32-byte header (magic, format 3007000, page size, salts), then frames of a
// 24-byte header and a page; a frame whose header carries the database size ends a transaction.
// Frames of an older generation have other salts.
LogHeader readLogHeader(const fs::path& wal) {
    std::ifstream in(wal, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LogHeader h;
    if (bytes.size() < 32) return h;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint8_t>(bytes[at + k]);
        return v;
    };
    const uint32_t magic = be32(0), format = be32(4), pageSize = be32(8);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || format != 3007000) return h;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return h;
    h.valid = true;
    const uint32_t salt1 = be32(16), salt2 = be32(20);
    for (size_t at = 32; at + 24 + pageSize <= bytes.size(); at += 24 + pageSize) {
        if (be32(at + 8) != salt1 || be32(at + 12) != salt2) break;
        if (be32(at + 4) != 0) ++h.commits;
    }
    return h;
}

} // namespace

std::string PrefRecovery::fileOnlyUri(const fs::path& db) {
    return immutableUri(db);
}

bool PrefRecovery::present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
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

PrefRecovery::LogCheck PrefRecovery::checkLog(const fs::path& db) {
    LogCheck check;
    const fs::path wal = companion(db, "-wal");
    if (!present(wal)) return check;
    std::error_code ec;
    const bool walIsFile = fs::is_regular_file(wal, ec);
    if (walIsFile && fs::file_size(wal, ec) == 0) return check;

    // The file alone, as it is without the log. When it cannot be read it is set aside with its
    // companions, the log included, and nothing here decides about the log.
    int64_t fileToken = 0, fileBase = 0;
    if (present(db)) {
        int rc;
        auto alone = openSqlite(immutableUri(db), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, 0, rc);
        SqlStatement st(alone.get(), "SELECT count(*) FROM sqlite_master");
        if (rc != SQLITE_OK || !st.ok() || st.step() != SQLITE_ROW) {
            check.verdict = Log::Unchecked;
            return check;
        }
        readSession(alone.get(), fileToken, fileBase);
    }

    const LogHeader header = walIsFile ? readLogHeader(wal) : LogHeader{};
    if (!header.valid) {
        check.verdict = Log::NotALog; // SQLite would drop it without a word
        return check;
    }
    check.commits = header.commits;
    if (header.commits == 0) return check; // nothing SQLite would replay
    if (!present(db)) {
        check.verdict = Log::Foreign; // a log without its file would fill a new store
        return check;
    }
    Copy copy(db, true);
    int64_t logToken = 0, logBase = 0;
    bool readable = false;
    if (copy.ok()) {
        int rc;
        auto replayed = openSqlite(copy.file().string(), SQLITE_OPEN_READWRITE, 0, rc);
        SqlStatement st(replayed.get(), "SELECT count(*) FROM sqlite_master");
        readable = rc == SQLITE_OK && st.ok() && st.step() == SQLITE_ROW;
        if (readable) readSession(replayed.get(), logToken, logBase);
    }
    const bool ours = readable && (logToken == fileToken || logBase == fileToken);
    check.verdict = ours ? Log::Ours : Log::Foreign;
    return check;
}

bool PrefRecovery::setAside(const fs::path& db, fs::path& aside, std::string& why) {
    const std::string name = freeName(db.string() + ".broken-" + stamp());
    aside = name;
    if (!moveIfPresent(db, aside, why)) return false;
    // A companion left behind would be read as part of the new store.
    for (const char* c : kCompanions)
        if (!moveIfPresent(companion(db, c), name + c, why)) return false;
    return true;
}

bool PrefRecovery::setAsideLog(const fs::path& db, const char* label, fs::path& aside,
                               std::string& why) {
    const std::string when = stamp();
    const std::string wal = freeName(companion(db, "-wal").string() + "." + label + "-" + when);
    aside = wal;
    if (!moveIfPresent(companion(db, "-wal"), wal, why)) return false;
    // The index describes the log that went; SQLite builds a new one.
    const std::string shm = freeName(companion(db, "-shm").string() + "." + label + "-" + when);
    return moveIfPresent(companion(db, "-shm"), shm, why);
}

bool PrefRecovery::setAsideIndex(const fs::path& db, fs::path& aside, std::string& why) {
    aside = freeName(companion(db, "-shm").string() + ".unused-" + stamp());
    return moveIfPresent(companion(db, "-shm"), aside, why);
}

PrefRecovery::Copy::Copy(const fs::path& db, bool withLog) {
    std::string tmpl = (fs::temp_directory_path() / "firelane-prefs-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    const fs::path to = dir_ / "prefs.db";
    std::error_code ec;
    fs::copy_file(db, to, ec);
    if (!ec && withLog) fs::copy_file(companion(db, "-wal"), companion(to, "-wal"), ec);
    if (!ec) file_ = to;
}

PrefRecovery::Copy::~Copy() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

} // namespace fl
