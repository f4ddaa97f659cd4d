#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace fl::test {

// The game binary run as a user would; stdout and stderr together.
struct BinaryRun {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
};

// A shell command line; its stdout and stderr together.
inline BinaryRun runCommand(const std::string& command) {
    const std::string cmd = command + " 2>&1";
    BinaryRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// `env`: variable settings for this run only ("SDL_VIDEODRIVER=dummy").
inline BinaryRun runGame(const std::string& args, const std::string& env = "") {
    return runCommand((env.empty() ? "" : "env " + env + " ") + std::string(FL_TEST_BINARY) + " " +
                      args);
}

} // namespace fl::test
