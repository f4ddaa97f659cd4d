#pragma once
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace fl {

// One line per message, to stderr or to a file; errors start with "error: ".
// The last lines are kept in memory so tests can read what was logged.
class Log {
  public:
    static void info(std::string_view line);
    static void error(std::string_view line);

    static void toFile(const std::string& path); // empty path: back to stderr
    static void setQuiet(bool quiet);            // tests: keep lines in memory only

    static std::deque<std::string> lines();
    static bool contains(std::string_view text);
    static void clear();

  private:
    static void write(std::string line);
};

} // namespace fl
