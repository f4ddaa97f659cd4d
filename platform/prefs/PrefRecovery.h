#pragma once
#include "platform/prefs/PrefFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

namespace fl {

// What the store does with files it cannot use: a store file it cannot read is set aside under a
// new name, never deleted; a write-ahead log beside it is replayed only when it was written on
// top of that very file.
//
// How a log is matched to its store: every save writes, beside the keys, the session's random
// token and the token the file held when the session began (the "base"). A log left by a session
// that did not close holds that session's token and base, while the file holds either the base
// (nothing of the log copied in yet) or the token (partly copied in). Any other pair means the
// log belongs to another copy of the store (a backup put back while a stale log lay beside it),
// and replaying it would write that copy's pages over this one.
//
// A rollback journal ("-journal") holds the pages a save was about to overwrite; SQLite writes
// them back before anything reads the file. The same tokens tell whose it is: rolled back, the
// file must hold the token the file holds now (nothing or part of the save written) or its base
// (the session's first save).
//
// Every file operation goes through the PrefFiles given, and SQLite through its VFS.
class PrefRecovery {
  public:
    enum class Log {
        None,     // no log, or an empty one
        Ours,     // written on top of this file: SQLite replays it
        Foreign,  // a log of another copy of the store
        NotALog,  // bytes that are not a SQLite log
        Unchecked // the file itself cannot be read; it is set aside with its log
    };
    struct LogCheck {
        Log verdict = Log::None;
        int commits = 0;   // transactions SQLite takes from the log
        int frames = 0;    // frames of the log's current generation, the damaged ones included
        int damagedAt = 0; // the first frame (from 1) SQLite stops at with frames after it; 0: none
    };
    enum class Journal {
        None,       // no journal, or an empty one
        Ours,       // a save of this file that did not finish: SQLite rolls it back
        Foreign,    // written on another copy of the store: rolling it back would write its pages
        NotAJournal // bytes that are not a SQLite rollback journal
    };

    // The session row of an open store: false (tokens 0) when it has none, as older files.
    static bool readSession(sqlite3* db, int64_t& token, int64_t& base);
    // An SQLite URI (open with SQLITE_OPEN_URI) that reads the file alone, without its log and
    // without locks, and creates nothing beside it.
    static std::string fileOnlyUri(const std::filesystem::path& db);
    static std::filesystem::path companion(const std::filesystem::path& db, const char* suffix);

    // Judges "<db>-wal" without changing anything in db's folder.
    static LogCheck checkLog(PrefFiles& files, const std::filesystem::path& db);
    // Judges "<db>-journal" without changing anything in db's folder.
    static Journal checkJournal(PrefFiles& files, const std::filesystem::path& db);

    // Renames db and its companions to "<db>.broken-YYYYmmdd-HHMMSS" ("-2", "-3"... when taken).
    static bool setAside(PrefFiles& files, const std::filesystem::path& db,
                         std::filesystem::path& aside, std::string& why);
    // Renames the log and its index to "<db>-wal.<label>-YYYYmmdd-HHMMSS" (and "-shm.…").
    static bool setAsideLog(PrefFiles& files, const std::filesystem::path& db, const char* label,
                            std::filesystem::path& aside, std::string& why);
    static bool setAsideIndex(PrefFiles& files, const std::filesystem::path& db,
                              std::filesystem::path& aside, std::string& why); // a "-shm" alone
    // Renames the journal to "<db>-journal.<label>-YYYYmmdd-HHMMSS".
    static bool setAsideJournal(PrefFiles& files, const std::filesystem::path& db,
                                const char* label, std::filesystem::path& aside, std::string& why);
    // Removes a log that is empty and its index when neither was there before (had*): what an
    // open that failed made. Anything with content stays.
    static void dropUnusedLog(PrefFiles& files, const std::filesystem::path& db, bool hadLog,
                              bool hadIndex);
    // Copies the log to "<db>-wal.broken-YYYYmmdd-HHMMSS", leaving it in place for SQLite.
    static bool keepCopyOfLog(PrefFiles& files, const std::filesystem::path& db,
                              std::filesystem::path& copy, std::string& why);

    // A private copy of db (and of its log when withLog) in a new temporary folder, removed with
    // the object. SQLite may replay and index the copy freely.
    class Copy {
      public:
        Copy(PrefFiles& files, const std::filesystem::path& db, bool withLog,
             bool withJournal = false);
        ~Copy();
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        bool ok() const { return !file_.empty(); }
        const std::filesystem::path& file() const { return file_; }

      private:
        PrefFiles& files_;
        std::filesystem::path dir_, file_;
    };
};

} // namespace fl
