#pragma once
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace fl {

// One line per message, to stderr or to a file; errors start with "error: ".
// The last lines are kept in memory so tests can read what was logged.
//
// Errors of the dispatch guard (a fault met every frame or every period) go through
// recurringError: one with the text of an earlier one is counted, not written again, and
// "<line> … repeated N times" is written when N reaches 10, 100, 1000 … and by flushRepeats()
// for the rest.
class Log {
  public:
    static void info(std::string_view line);
    static void error(std::string_view line);
    static void recurringError(std::string_view line);
    // Writes the count of every error repeated since its last count line, and forgets them (so
    // each is written again the next time it happens). Called at the end of a run.
    static void flushRepeats();
    // Lines written so far (repeats that were only counted are not).
    static uint64_t written();

    // Empty path: back to stderr. False when the file cannot be opened for appending (the log
    // then goes to stderr).
    static bool toFile(const std::string& path);
    static void setQuiet(bool quiet); // tests: keep lines in memory only
    // While held, lines for stderr wait in memory until flush(), so that a run that logs in
    // bursts writes each burst at once instead of a line at a time to whoever reads the other
    // end of a pipe. Errors are written at once all the same (with what waited before them).
    // Releasing the hold flushes. The file log is not affected.
    static void hold(bool on);
    static void flush();
    // `text` for a message: at most `max` bytes (cut on a character boundary) and, when cut, how
    // long it was, so that an argument of any size makes a line of sane length.
    static std::string excerpt(std::string_view text, size_t max = 160);

    static std::deque<std::string> lines();
    static bool contains(std::string_view text);
    static void clear();

  private:
    static void write(std::string line);
    static void writeLocked(std::string line);
    static void flushRepeatsLocked();
    static void flushLocked();
};

} // namespace fl
