#include "app/SessionRecorder.h"
#include "app/PlayScript.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fl {
namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

PlayerEvent touch(PlayerEvent::Kind kind, float x) {
    PlayerEvent e;
    e.kind = kind;
    e.at = {x, 500};
    return e;
}

const std::string kHeader = std::string(PlayScript::kRecordingHeader) + "\n# seed: 1\n";

// A recording begun in the middle of a run holds the run from its start, is written a frame at
// a time, and ends with `end` at the frame it stopped before; begun again, it is the whole run
// again. What it wrote reads back as the events it heard.
TEST(SessionRecorder, ARecordingHoldsTheRunFromItsStartWhenEverItBegins) {
    Log::setQuiet(true);
    test::TempDir dir("recorder");
    SessionRecorder rec(kHeader);
    using K = PlayerEvent::Kind;
    rec.setFrameTime(0.5);
    rec.heard(touch(K::TouchDown, 100));
    rec.setFrameTime(0.516);
    rec.heard(touch(K::TouchMove, 120.25f));
    std::string why;
    ASSERT_TRUE(rec.start(dir / "sub" / "a.txt", why)) << why; // its folder is made
    EXPECT_TRUE(rec.recording());
    const std::string begun = readFile(dir / "sub" / "a.txt");
    EXPECT_EQ(begun, kHeader + "at 0.5 touch down 0 100 500\nat 0.516 touch move 0 120.25 500\n");
    rec.setFrameTime(1);
    rec.heard(touch(K::TouchUp, 130));
    rec.note("quality 1");
    EXPECT_EQ(readFile(dir / "sub" / "a.txt"), begun) << "written before the frame was over";
    rec.flush();
    EXPECT_EQ(readFile(dir / "sub" / "a.txt"), begun + "at 1 touch up 0 130 500\nat 1 quality 1\n");
    rec.setFrameTime(2.25);
    rec.stop();
    EXPECT_FALSE(rec.recording());
    const std::string first = readFile(dir / "sub" / "a.txt");
    EXPECT_EQ(first.substr(first.size() - 12), "at 2.25 end\n");
    EXPECT_EQ(rec.linesWritten(), 5u);

    rec.setFrameTime(3);
    rec.heard(touch(K::TouchDown, 140));
    ASSERT_TRUE(rec.start(dir / "b.txt", why)) << why;
    rec.setFrameTime(3.5);
    rec.stop();
    const std::string second = readFile(dir / "b.txt");
    EXPECT_EQ(second, kHeader + "at 0.5 touch down 0 100 500\nat 0.516 touch move 0 120.25 500\n"
                                "at 1 touch up 0 130 500\nat 1 quality 1\n"
                                "at 3 touch down 0 140 500\nat 3.5 end\n");
    const PlayScript s = PlayScript::parse(second);
    EXPECT_TRUE(s.recording);
    ASSERT_EQ(s.actions.size(), 6u);
    EXPECT_EQ(s.actions[1].input, touch(K::TouchMove, 120.25f));
    EXPECT_EQ(s.actions[3].kind, ScriptAction::Kind::Quality);
    EXPECT_EQ(s.actions[5].kind, ScriptAction::Kind::End);
    EXPECT_DOUBLE_EQ(s.actions[5].at, 3.5);

    std::ofstream(dir / "a file") << "x";
    EXPECT_FALSE(rec.start(dir / "a file" / "c.txt", why)) << "a file where its folder goes";
    EXPECT_FALSE(rec.start(dir, why)) << "a folder is no file";
    EXPECT_NE(why, "");
}

// A run whose input outgrows a play script stops being kept: a recording on stops with its end
// and still reads back; none can start after.
TEST(SessionRecorder, InputBeyondWhatAScriptHoldsStopsTheRecording) {
    Log::setQuiet(true);
    test::TempDir dir("recorder-full");
    SessionRecorder rec(kHeader);
    std::string why;
    ASSERT_TRUE(rec.start(dir / "r.txt", why)) << why;
    PlayerEvent typed;
    typed.kind = PlayerEvent::Kind::Text;
    typed.text = std::string(60000, 'x');
    double t = 0;
    while (!rec.full()) {
        rec.setFrameTime(t += 1.0 / 60);
        rec.heard(typed);
        rec.flush();
        ASSERT_LT(t, 1000) << "never full";
    }
    EXPECT_FALSE(rec.recording());
    EXPECT_FALSE(rec.start(dir / "s.txt", why));
    const auto size = std::filesystem::file_size(dir / "r.txt");
    EXPECT_LE(size, PlayScript::kMaxBytes);
    EXPECT_GT(size, PlayScript::kMaxBytes - 2 * 60100);
    const PlayScript s = PlayScript::load((dir / "r.txt").string());
    EXPECT_EQ(s.actions.back().kind, ScriptAction::Kind::End);
    EXPECT_EQ(s.cutShortLine, 0);
}

TEST(SessionRecorder, F9sFilesAreNewEachTime) {
    test::TempDir dir("recorder-names");
    const auto a = SessionRecorder::newFileIn(dir);
    EXPECT_EQ(a.parent_path(), dir / "recordings");
    EXPECT_EQ(a.extension(), ".txt");
    std::filesystem::create_directories(a.parent_path());
    std::ofstream(a) << "x";
    const auto b = SessionRecorder::newFileIn(dir);
    EXPECT_NE(a, b);
    EXPECT_FALSE(std::filesystem::exists(b));
}

} // namespace
} // namespace fl
