#pragma once
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace fl {

// Where an analytics stand-in puts what it is sent: one JSON line per record appended to a file
// (flushed at once, so a crash loses nothing already sent) and the latest records in memory for
// tests. Each record is stamped with the game's unscaled time. Any thread.
class EventRecorder {
  public:
    static constexpr size_t kKeptInMemory = 1000;

    // Creates the file's folder. A file that cannot be opened is reported once; records are
    // then kept in memory only.
    explicit EventRecorder(std::filesystem::path file);

    void setTime(double unscaledTime);
    // `object` is one JSON object on one line; the recorder adds "time" and writes it.
    void record(std::string object);

    std::vector<std::string> recent() const; // oldest first, as written to the file
    const std::filesystem::path& file() const { return file_; }

  private:
    mutable std::mutex mutex_;
    std::filesystem::path file_;
    std::ofstream out_;
    double time_ = 0;
    std::deque<std::string> recent_;
};

} // namespace fl
