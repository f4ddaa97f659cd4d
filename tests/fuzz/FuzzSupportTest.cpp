// The harness's file helpers go on through signals: libFuzzer's timers interrupt system calls.
#include "fuzz/FuzzSupport.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace {

void onSignal(int) {}

// A FIFO whose reader is slow makes the writer block; a signal without SA_RESTART then breaks
// the blocked write() or open() with EINTR, as on a regular file under the fuzzer's timer.
TEST(FuzzSupport, WritesAndReadsWholeThroughInterruptedCalls) {
    struct sigaction sa {};
    sa.sa_handler = onSignal; // no SA_RESTART
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

    fl::test::TempDir dir("fuzz-support");
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes(1 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));

    std::atomic<bool> done{false};
    bool written = false;
    std::thread writer([&] {
        written = fl::fuzz::writeFile(fifo, bytes);
        done = true;
    });
    // Interrupt the writer while it waits for a reader, then while the pipe is full.
    const auto poke = [&](int times) {
        for (int i = 0; i < times && !done; ++i) {
            pthread_kill(writer.native_handle(), SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    poke(5);
    // A reader that reads nothing lets the open finish and the pipe fill up.
    const int idle = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(idle, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    poke(5);
    std::string read;
    std::thread reader([&] { read = fl::fuzz::readFile(fifo); });
    poke(50);
    writer.join();
    reader.join();
    ::close(idle);
    sigaction(SIGUSR1, &old, nullptr);

    EXPECT_TRUE(written);
    EXPECT_TRUE(read == bytes) << read.size() << " of " << bytes.size() << " bytes arrived";

    // A regular file the same way, and what cannot be had.
    ASSERT_TRUE(fl::fuzz::writeFile(dir / "plain", "abc"));
    EXPECT_EQ(fl::fuzz::readFile(dir / "plain"), "abc");
    EXPECT_FALSE(fl::fuzz::writeFile(dir / "no-folder" / "x", "abc"));
    EXPECT_EQ(fl::fuzz::readFile(dir / "absent"), "");
}

} // namespace
