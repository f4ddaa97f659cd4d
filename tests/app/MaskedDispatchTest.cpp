// A mission must come out the same on any x86-64 processor. glibc picks processor-specific
// routines (string functions, libm's FMA and AVX2 variants) at start-up; masking those features
// makes it pick its generic ones, as on an older or different processor. Results that depend on
// the pick (a libm call whose variants round differently, code built for one instruction set)
// show up here as a different position or different save data.
#include "tests/support/GameBinary.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// The mask is glibc's, for x86-64.
#if defined(__x86_64__) && defined(__GLIBC__)
namespace {

namespace fs = std::filesystem;

constexpr const char* kMask = "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX";

struct Replay {
    std::string prefs;    // `firelane prefs` after the run
    std::string position; // the player's vehicle at the end, as hexadecimal floats
    std::string log;      // the run's log, for the message of a failure
};

std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A mountain level (hills, bends, traffic), driven by the autopilot for 60 s of the mission.
Replay replay(const fs::path& dir, const std::string& env) {
    const fs::path data = dir / "data";
    const fs::path script = dir / "drive.txt";
    std::ofstream(script) << "at 1 drive on\nat 60 quit\n";
    Replay r;
    const auto set = fl::test::runGame("prefs set CurrentLevel int 13 --data-dir " + q(data));
    EXPECT_EQ(set.status, 0) << set.out;
    const auto run = fl::test::runGame("--headless --data-dir " + q(data) +
                                           " --scene 'Game Play' --seed 5 --script " + q(script) +
                                           " --log " + q(dir / "log"),
                                       env);
    EXPECT_EQ(run.status, 0) << run.out;
    const auto prefs = fl::test::runGame("prefs --data-dir " + q(data));
    EXPECT_EQ(prefs.status, 0) << prefs.out;
    r.prefs = prefs.out.substr(prefs.out.find('{'));
    r.log = readAll(dir / "log");
    const std::string at = "script: the player's vehicle is at ";
    const size_t p = r.log.find(at);
    if (p != std::string::npos)
        r.position = r.log.substr(p + at.size(), r.log.find('\n', p) - p - at.size());
    return r;
}

// The masking is real: the dynamic loader reports other active features under it (on a
// processor with AVX2; on one without, both runs use the generic routines anyway).
TEST(MaskedDispatch, TheMaskChangesWhatTheLoaderSelects) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here: nothing to mask";
    auto features = [](const std::string& env) {
        return fl::test::runCommand(env + " /lib64/ld-linux-x86-64.so.2 --list-diagnostics");
    };
    const auto plain = features("");
    const auto masked = features(std::string("env ") + kMask);
    ASSERT_EQ(plain.status, 0) << plain.out;
    ASSERT_NE(plain.out.find("x86.cpu_features"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.substr(plain.out.find("x86.cpu_features")),
              masked.out.substr(masked.out.find("x86.cpu_features")));
}

TEST(MaskedDispatch, AMissionEndsBitForBitTheSameWithTheGenericRoutines) {
    fl::test::TempDir tmp("masked");
    fs::create_directories(tmp / "plain");
    fs::create_directories(tmp / "masked");
    const Replay plain = replay(tmp / "plain", "");
    const Replay masked = replay(tmp / "masked", kMask);
    ASSERT_FALSE(plain.position.empty()) << plain.log;
    EXPECT_EQ(masked.position, plain.position) << masked.log;
    EXPECT_EQ(masked.prefs, plain.prefs);
    // It drove: far from the level's start at the origin, so the frames behind it did something.
    char* end = nullptr;
    const double x = std::strtod(plain.position.c_str(), &end);
    std::strtod(end, &end);
    const double z = std::strtod(end, &end);
    EXPECT_GT(std::hypot(x, z), 100) << plain.position;
}

} // namespace
#endif
