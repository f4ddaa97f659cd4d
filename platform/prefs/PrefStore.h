#pragma once
#include "platform/prefs/PrefFiles.h"
#include "platform/prefs/PrefValue.h"
#include "platform/prefs/SqlStatement.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace fl {

// Everything the game remembers: typed values (32-bit int, 32-bit float, string) by key.
//
// Reads come from memory. Writes change memory at once and are saved by flush(), which the engine
// calls at the end of every frame: all of the frame's changes go to SQLite in one transaction, so
// a crash of the process loses at most the frame in progress and never leaves half a frame.
// Main thread only.
class PrefStore {
  public:
    using Value = PrefValue;

    // Opens (or creates) the store in dbFile, creating its folder; for the game. Each problem is
    // logged once:
    // - a file that is not a readable store is renamed to "<name>.broken-YYYYmmdd-HHMMSS" (never
    //   deleted, companions with it) and replaced by an empty store;
    // - a row this build cannot read is skipped and left in the file; the rest is kept;
    // - a log ("-wal") that was not written on top of this file, or that is not a SQLite log, is
    //   renamed to "<name>-wal.foreign-…" (or ".broken-…") unread, and the file opens as it is;
    //   a log of this file left by a session that did not close is replayed (PrefRecovery);
    // - a store that can be read but not written (a read-only folder) is played from, and this
    //   session's changes are not saved;
    // - a file that cannot be used at all (busy, no permission) is left alone and the session
    //   runs on an empty in-memory store.
    // Never returns null. Every file is reached through `files` (the disk unless a test or a fuzz
    // target gives another), which must outlive the store.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& dbFile,
                                           PrefFiles& files = PrefFiles::disk());
    // For viewers: reads the store as the game would load it and changes nothing in its folder
    // (no log replayed in place, no index created, nothing renamed). An absent file reads as
    // empty. Null when it cannot be read, with the reason in `problem`; `note` tells of a log
    // the game would set aside. The store returned saves nothing.
    static std::unique_ptr<PrefStore> read(const std::filesystem::path& dbFile,
                                           std::string& problem, std::string& note,
                                           PrefFiles& files = PrefFiles::disk());
    // A store with no file, for tests of game code; flush() does nothing.
    static std::unique_ptr<PrefStore> inMemory();

    ~PrefStore(); // flushes what is pending and folds the log into the file
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A key that is absent, or holds another kind, reads as the default. Reads never create keys.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, std::string def = "") const;
    bool hasKey(const std::string& key) const;
    // The stored value of any kind, or null when the key is absent.
    const Value* find(std::string_view key) const;

    // A write replaces the key's value and kind.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, std::string value);

    // Saves the changes made since the last flush in one transaction. Nothing to save: no I/O.
    // A failed save is logged once and retried by the next flush. True when nothing is left
    // unsaved (a store that saves nothing: true when it has nothing to save).
    bool flush();
    // False for a store whose changes are never saved (in memory, read-only, unusable file).
    bool saves() const { return db_ != nullptr; }

    // Every key with its value, sorted by key.
    std::vector<std::pair<std::string, Value>> entries() const;
    // Every key as one JSON object sorted by key; floats keep a decimal point or an exponent and
    // read back as the same 32-bit float (NaN and infinities have no JSON form: null).
    std::string toJson() const;

    const std::filesystem::path& file() const { return file_; } // empty for an in-memory store

  private:
    struct Entry {
        Value value;
        bool dirty = false;
    };
    using Entries = std::map<std::string, Entry, std::less<>>;
    enum class OpenProblem { None, BadFile, Unavailable };
    // The keys still readable in a file found damaged, when they were read from the file itself
    // before it was moved aside (known); otherwise they are read from a copy of it afterwards.
    struct Readable {
        bool known = false;
        Entries entries;
    };

    explicit PrefStore(PrefFiles& files) : files_(&files) {}
    static std::unique_ptr<PrefStore> tryOpen(PrefFiles& files, const std::filesystem::path& dbFile,
                                              OpenProblem& problem, std::string& reason,
                                              bool quiet = false, Readable* readable = nullptr);
    int prepare(std::string& reason); // SQLite result codes
    // Checks an open file is a store of this build and loads it; the schema version found.
    int inspect(sqlite3* db, int& version, std::string& reason);
    int load(sqlite3* db, std::string& reason, bool quiet = false);
    // Writes into this store the keys still readable in a damaged store file; how many.
    int carryOver(const std::filesystem::path& damaged);
    int carry(const Entries& readable);
    template <class T> void write(const std::string& key, T&& value);

    PrefFiles* files_;
    std::filesystem::path file_;
    Entries entries_;
    std::vector<Entries::value_type*> dirty_; // map nodes never move; no key is ever erased
    bool saveFailing_ = false;
    int64_t session_ = 0; // this session's token, and the file's when it began (PrefRecovery)
    int64_t base_ = 0;

    // Declared after db_ so that they are finalized before it closes.
    SqliteHandle db_{nullptr, nullptr};
    SqlStatement begin_, commit_, rollback_, upsert_, stamp_;
};

} // namespace fl
