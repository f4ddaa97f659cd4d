/*
 * Feeds argument lists to CommandLine::parse and checks the returned fields, or that a
 * std::runtime_error comes out. The accepted lists pin the values, the defaults and the
 * subcommands. The refused ones pin missing values, bad numbers and options that exclude one
 * another. The tests share no state, as parse takes the whole list and hands back a fresh result.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(CommandLine, RunOptions) {
    auto c = CommandLine::parse(
        {"--headless", "--data-dir", "D",   "--assets",      "A",      "--scene",
         "Game Over",  "--seconds",  "2.5", "--until-scene", "Splash", "--script",
         "s.txt",      "--seed",     "7",   "--log",         "l.txt",  "--remote-config",
         "off",        "--network",  "off"});
    EXPECT_EQ(c.command, CommandLine::Command::Run);
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.dataDir, "D");
    EXPECT_EQ(c.assetsDir, "A");
    EXPECT_EQ(c.scene, "Game Over");
    // seconds is optional, hence the dereference; this value is present because the list above
    // gives it.
    EXPECT_DOUBLE_EQ(*c.seconds, 2.5);
    EXPECT_EQ(c.untilScene, "Splash");
    EXPECT_EQ(c.script, "s.txt");
    EXPECT_EQ(c.seed, 7u);
    EXPECT_EQ(c.logFile, "l.txt");
    EXPECT_FALSE(c.remoteConfig);
    EXPECT_FALSE(c.network);
    EXPECT_TRUE(CommandLine::parse({"--network", "on"}).network);
    // With no arguments the network stays on, so turning it off takes an explicit "off".
    EXPECT_TRUE(CommandLine::parse({}).network);
    // Recording is paired with --window here because the headless pairing is among the refused
    // cases below.
    EXPECT_EQ(CommandLine::parse({"--window", "--record", "r.txt"}).record, "r.txt");
    EXPECT_DOUBLE_EQ(CommandLine::parse({}).slow, 1);
    EXPECT_DOUBLE_EQ(CommandLine::parse({"--window", "--slow", "4"}).slow, 4);
}

TEST(CommandLine, PrefsCommands) {
    auto p = CommandLine::parse({"prefs", "--data-dir", "D"});
    EXPECT_EQ(p.command, CommandLine::Command::Prefs);
    EXPECT_EQ(p.dataDir, "D");
    // The three words after "set" are taken by position as key, kind and value; the value stays
    // text, "400", even for an int.
    auto s = CommandLine::parse({"prefs", "set", "Earning", "int", "400", "--data-dir", "D"});
    EXPECT_EQ(s.command, CommandLine::Command::PrefsSet);
    EXPECT_EQ(s.key, "Earning");
    EXPECT_EQ(s.kind, "int");
    EXPECT_EQ(s.value, "400");
    EXPECT_EQ(CommandLine::parse({"check-scenes"}).command, CommandLine::Command::CheckScenes);
}

TEST(CommandLine, BadArgumentsAreRefused) {
    std::vector<std::vector<std::string>> cases = {
        {"--seconds"},
        {"--seconds", "soon"},
        {"--seed", "-1x"},
        {"--bogus"},
        {"--headless", "--window"},
        {"prefs", "set", "K", "bool", "1"},
        {"prefs", "set", "K"},
        {"--remote-config", "maybe"},
        {"check-scenes", "--scene", "X"},
        {"--network", "down"},
        {"--network"},
        {"prefs", "--network", "off"},
        {"--record"},
        {"--headless", "--record", "r.txt"},        // nobody at the keys
        {"--script", "s.txt", "--record", "r.txt"}, // the script is the run's record already
        {"prefs", "--record", "r.txt"},
        {"--slow", "0.5"},
        {"--slow", "nan"},
        {"--slow", "1000"},
        {"--slow"},
        {"--headless", "--slow", "4"},
    };
    // Only std::runtime_error passes: a std::invalid_argument escaping from a number conversion is
    // a logic_error and would fail the case. args[0] can be printed because no list is empty.
    for (auto& args : cases) EXPECT_THROW(CommandLine::parse(args), std::runtime_error) << args[0];
}

// A number of seconds that is not finite would run for ever; the message shows what was given.
TEST(CommandLine, NonFiniteSecondsAreRefusedWithTheText) {
    // 1e400 looks like an ordinary number but lies beyond the range of a double, so checking the
    // spelling for "nan" or "inf" would not catch it.
    for (const char* v : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "INF", "1e400"}) {
        try {
            CommandLine::parse({"--headless", "--seconds", v});
            ADD_FAILURE() << "accepted " << v;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(v), std::string::npos) << e.what();
        }
    }
    // Zero is a valid length and must stay distinct from no --seconds at all.
    EXPECT_DOUBLE_EQ(*CommandLine::parse({"--seconds", "0"}).seconds, 0);
    EXPECT_DOUBLE_EQ(*CommandLine::parse({"--seconds", "1e5"}).seconds, 1e5);
}

} // namespace
} // namespace fl
