#pragma once
// Killing a process in the middle of its work, for the tests of what survives a crash: the child
// runs until it says it is ready (one byte through a pipe), then it is killed with SIGKILL, which
// nothing can catch or clean up after.
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fl::test {

class Child {
  public:
    // Forks; the child runs `body(readyFd)` and exits with 0 when it returns (write a byte to
    // readyFd to say the point to be killed at is reached; a body may exec another program that
    // inherits the descriptor).
    explicit Child(const std::function<void(int readyFd)>& body) {
        int fds[2] = {-1, -1};
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            body(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        ready_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && status_ < 0) kill();
        if (ready_ >= 0) close(ready_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // True once the child wrote its byte, false when it ended or `timeoutMs` passed first.
    bool waitReady(int timeoutMs = 30000) {
        pollfd p{ready_, POLLIN, 0};
        char got = 0;
        return poll(&p, 1, timeoutMs) == 1 && read(ready_, &got, 1) == 1;
    }
    // SIGKILL, then the raw wait status.
    int kill() {
        if (pid_ > 0 && status_ < 0) ::kill(pid_, SIGKILL);
        return wait();
    }
    int wait() {
        if (pid_ > 0 && status_ < 0) {
            int st = 0;
            status_ = waitpid(pid_, &st, 0) == pid_ ? st : 0;
        }
        return status_;
    }
    static bool killedBySigkill(int status) {
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

  private:
    pid_t pid_ = -1;
    int ready_ = -1;
    int status_ = -1;
};

// Runs `body` in a child that is killed where the body calls `killHere()` (which does not
// return), with everything the body holds still open. True when the body got there and the kill
// was what ended the child; false when the body returned or failed first.
inline bool killWhere(const std::function<void(const std::function<void()>& killHere)>& body) {
    Child child([&](int readyFd) {
        body([readyFd] {
            const char ready = 'r';
            if (write(readyFd, &ready, 1) != 1) _exit(2);
            for (;;) pause();
        });
        _exit(3);
    });
    if (!child.started()) return false;
    const bool reached = child.waitReady();
    return reached && Child::killedBySigkill(child.kill());
}

} // namespace fl::test
