#include "platform/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fl {
namespace {

// Sends the process's stderr to a file for the test, and reads what reached it.
class LogHold : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::flushRepeats();
        Log::clear();
        path_ = std::filesystem::temp_directory_path() /
                ("fl-log-hold-" + std::to_string(::getpid()) + ".txt");
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* f = std::fopen(path_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        ::dup2(::fileno(f), 2);
        std::fclose(f);
        Log::setQuiet(false);
    }
    void TearDown() override {
        Log::hold(false);
        Log::setQuiet(true);
        Log::toFile("");
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::filesystem::remove(path_);
    }
    std::string written() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path path_;
    int saved_ = -1;
};

TEST_F(LogHold, HeldLinesWaitForAFlushAnErrorOrTheRelease) {
    const struct {
        const char* step; // "hold", "release", "flush", "i:TEXT" info, "E:TEXT" error
        const char* seen; // all that reached stderr after the step
    } steps[] = {
        {"i:before", "before\n"}, // not held: at once
        {"hold", "before\n"},
        {"i:one", "before\n"},
        {"i:two", "before\n"},
        {"flush", "before\none\ntwo\n"},
        {"i:three", "before\none\ntwo\n"},
        {"E:bad", "before\none\ntwo\nthree\nerror: bad\n"}, // with what waited, in order
        {"i:four", "before\none\ntwo\nthree\nerror: bad\n"},
        {"release", "before\none\ntwo\nthree\nerror: bad\nfour\n"},
        {"i:after", "before\none\ntwo\nthree\nerror: bad\nfour\nafter\n"},
    };
    for (const auto& s : steps) {
        const std::string step = s.step;
        if (step == "hold")
            Log::hold(true);
        else if (step == "release")
            Log::hold(false);
        else if (step == "flush")
            Log::flush();
        else if (step.rfind("i:", 0) == 0)
            Log::info(step.substr(2));
        else
            Log::error(step.substr(2));
        EXPECT_EQ(written(), s.seen) << "after " << step;
    }
}

TEST_F(LogHold, HeldLinesGoToStderrWhenTheLogMovesToAFile) {
    const auto file = path_.string() + ".log";
    Log::hold(true);
    Log::info("for stderr");
    ASSERT_TRUE(Log::toFile(file));
    Log::info("for the file"); // the file log is written at once, held or not
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "for the file");
    EXPECT_EQ(written(), "for stderr\n");
    Log::toFile("");
    std::filesystem::remove(file);
}

// A run that logs a lot between flushes still writes as it goes.
TEST_F(LogHold, ALongBurstIsWrittenBeforeItsFlush) {
    Log::hold(true);
    const std::string line(100, 'x');
    for (int i = 0; i < 1000; ++i) Log::info(line);
    const std::string early = written();
    EXPECT_FALSE(early.empty());
    EXPECT_LT(early.size(), 1000u * 101);
    Log::flush();
    EXPECT_EQ(written().size(), 1000u * 101);
}

} // namespace
} // namespace fl
