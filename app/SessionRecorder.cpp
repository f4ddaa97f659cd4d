/*
 * Keeps a run's input as play script text and copies it to a file while a recording is on. add()
 * appends each line to kept_ and, with a file open, to pending_ too; start() writes the header and
 * all of kept_, flush() writes pending_, and stop() adds the end line. fd_ holds the state: it is
 * -1 when no recording is on, and a failed write sets it back to that. Lines are stamped with at_,
 * so setFrameTime has to come before the lines of a frame.
 */
#include "app/SessionRecorder.h"

#include "app/PlayScript.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace fl {

SessionRecorder::SessionRecorder(std::string header) : header_(std::move(header)) {}

SessionRecorder::~SessionRecorder() {
    if (fd_ >= 0) stop();
}

void SessionRecorder::heard(const PlayerEvent& event) {
    add(PlayScript::line(at_, event));
}

void SessionRecorder::note(const std::string& action) {
    add(PlayScript::line(at_, action));
}

void SessionRecorder::add(const std::string& line) {
    if (full_) return;
    // Room for the header and the end line within what a play script may hold.
    if (header_.size() + kept_.size() + line.size() + 4096 > PlayScript::kMaxBytes) {
        // The line that did not fit is dropped and full_ stays set, since a script with a gap
        // would not replay the run. The lines already in pending_ still reach the file through
        // stop().
        full_ = true;
        kept_.clear();
        kept_.shrink_to_fit();
        const std::string why = "recording: this run's input has outgrown what a play script "
                                "holds (" +
                                std::to_string(PlayScript::kMaxBytes >> 20) + " MB)";
        if (fd_ >= 0) {
            Log::error(why + "; the recording stops here");
            stop();
        } else {
            Log::info(why + "; it can no longer be recorded");
        }
        return;
    }
    kept_ += line;
    ++lines_;
    if (fd_ >= 0) pending_ += line;
}

bool SessionRecorder::writeAll(const std::string& text) {
    size_t done = 0;
    // One write may take only part of the text: if 4096 of 10000 bytes go out, the next turn
    // starts at byte 4096. A call interrupted by a signal is repeated.
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SessionRecorder::canWrite(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Asked before the open, which creates a missing file. The open has no O_TRUNC, so what an
    // existing file holds survives the test.
    const bool existed = std::filesystem::exists(file, ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + file.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    ::close(fd);
    if (!existed) std::filesystem::remove(file, ec); // nothing is left by asking
    return true;
}

bool SessionRecorder::start(const std::filesystem::path& file, std::string& error) {
    if (fd_ >= 0) {
        error = "a recording is on already (" + file_.string() + ")";
        return false;
    }
    if (full_) {
        error = "this run's input has outgrown what a play script holds";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + file.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    fd_ = fd;
    file_ = file;
    startedAt_ = at_;
    // kept_ already holds every line so far; anything left in pending_ would be in the file twice.
    pending_.clear();
    written_ = lines_;
    if (!writeAll(header_ + kept_)) {
        error = "cannot write " + file.string() + " (" + std::strerror(errno) + ")";
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    Log::info("recording: on, into " + file.string());
    return true;
}

void SessionRecorder::flush() {
    if (fd_ < 0 || pending_.empty()) return;
    if (writeAll(pending_)) {
        written_ += static_cast<size_t>(std::count(pending_.begin(), pending_.end(), '\n'));
    } else {
        Log::error("recording: cannot write " + file_.string() + " (" + std::strerror(errno) +
                   "); the recording stops");
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
}

void SessionRecorder::stop() {
    if (fd_ < 0) return;
    // The end line bypasses add(): in kept_ it would cut short a later recording of the same run,
    // and add() drops lines once full_ is set.
    pending_ += PlayScript::line(at_, "end");
    flush();
    // flush() closes the file itself when the write fails, so nothing is reported as saved then.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        Log::info("recording: saved " + file_.string() + " (" + std::to_string(written_) +
                  " lines)");
    }
}

std::filesystem::path SessionRecorder::newFileIn(const std::filesystem::path& dataDir) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "firelane-%Y%m%d-%H%M%S", &local);
    const auto base = dataDir / "recordings" / buf;
    auto file = base;
    file += ".txt";
    std::error_code ec;
    // A second recording within the same second gets -2, the next -3.
    for (int i = 2; std::filesystem::exists(file, ec); ++i) {
        file = base;
        file += "-" + std::to_string(i) + ".txt";
    }
    return file;
}

} // namespace fl
