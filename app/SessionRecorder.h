#pragma once
#include "platform/window/PlayerInput.h"

#include <filesystem>
#include <string>

namespace fl {

// A person's session in the window as a play script: every event the window hands the game
// (it listens to PlayerInput), stamped with the time of the frame it goes to. What the run took
// is kept from its start, so a recording begun at any moment (F9) holds the whole run and
// replays from the start; once one is on, each frame's lines are written out in one write, so a
// game killed mid-run leaves every frame but the last whole. Main thread.
class SessionRecorder : public PlayerInput::Listener {
  public:
    // `header`: the comment lines that open a recording (PlayScript::kRecordingHeader first).
    explicit SessionRecorder(std::string header);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // The events that follow go to the frame that will end at `frameTime`.
    void setFrameTime(double frameTime) { at_ = frameTime; }
    double frameTime() const { return at_; }
    void heard(const PlayerEvent& event) override;
    // Another line at the frame's time: "quality 1", "clock 1798675200".
    void note(const std::string& action);

    // Writes what the run took so far to `file` (its folder is made) and goes on writing.
    bool start(const std::filesystem::path& file, std::string& error);
    // Whether `file` can be written, before a run starts (its folder is made; the file is left as
    // it was).
    static bool canWrite(const std::filesystem::path& file, std::string& error);
    // Writes `end` at the frame's time and closes the file.
    void stop();
    // Hands the lines of this frame to the file.
    void flush();

    bool recording() const { return fd_ >= 0; }
    const std::filesystem::path& file() const { return file_; }
    size_t linesWritten() const { return written_; }
    double startedAt() const { return startedAt_; }
    // When the run's input outgrew what one play script holds (hours of it): nothing is kept
    // from then on and no recording can start.
    bool full() const { return full_; }

    // The file name F9 uses under the data folder: recordings/firelane-DATE-TIME.txt, never one
    // that exists.
    static std::filesystem::path newFileIn(const std::filesystem::path& dataDir);

  private:
    void add(const std::string& line);
    bool writeAll(const std::string& text);
    std::string header_;
    std::string kept_;    // every line since the run began
    std::string pending_; // lines of this frame not yet written
    double at_ = 0;
    int fd_ = -1;
    std::filesystem::path file_;
    size_t lines_ = 0, written_ = 0;
    double startedAt_ = 0;
    bool full_ = false;
};

} // namespace fl
