#pragma once
#include <string>

namespace fl {

// One network echo, as the game sees it: the address, whether it is over, and the round trip.
// The ping service fills it in on the main loop; a caller only reads it.
class Ping {
  public:
    explicit Ping(std::string ip) : ip_(std::move(ip)) {}

    const std::string& ip() const { return ip_; }
    bool isDone() const { return done_; }
    // The round trip in whole milliseconds once a reply came; -1 before, and for good when none
    // will come.
    int time() const { return time_; }
    bool replied() const { return done_ && time_ >= 0; }
    // Why no reply will come ("refused", "unavailable: ...", "no reply"), or "".
    const std::string& failure() const { return failure_; }

    // The service's side (and a test's).
    void finish(int milliseconds) {
        if (done_) return;
        done_ = true;
        time_ = milliseconds < 0 ? 0 : milliseconds;
    }
    void fail(std::string why) {
        if (done_) return;
        done_ = true;
        time_ = -1;
        failure_ = std::move(why);
    }

  private:
    std::string ip_;
    bool done_ = false;
    int time_ = -1;
    std::string failure_;
};

} // namespace fl
