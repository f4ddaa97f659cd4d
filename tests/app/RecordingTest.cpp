// A person's session in the window, recorded and played back headless: the window is driven by
// SDL events pushed into its own queue (a mouse on the garage's buttons, through an advert card,
// keys, a drag on the steering wheel), frames follow a clock of the test's, and the headless
// replay of the recording must leave the same save data, analytics lines and vehicle position.
// Under Xvfb (scripts/test starts one); without a display these tests skip.
#include "app/CommandLine.h"
#include "app/PlayScript.h"
#include "app/WindowedRunner.h"
#include "game/mission/HandOverPanel.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/uidraw/AdLayout.h"
#include "platform/uidraw/CanvasViewport.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/GameBinary.h"
#include "tests/support/KillHarness.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace fl {
namespace {

std::string q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "PREFIX: the player's vehicle is at X Y Z": the X Y Z of the last such line.
std::string vehicleAt(const std::string& log, const std::string& prefix) {
    const std::string at = prefix + ": the player's vehicle is at ";
    const size_t p = log.rfind(at);
    if (p == std::string::npos) return "";
    return log.substr(p + at.size(), log.find('\n', p) - p - at.size());
}

bool hasDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The person at the window: looks at the game as it stands before each poll and pushes the SDL
// events a person's hand would make. Each step waits for what it needs on screen.
class Person {
  public:
    static constexpr int kWidth = 640,
                         kHeight = 360; // a third of the canvas: points are not pixels

    void look(World& world, double now) {
        view_ = CanvasViewport::fit(kWidth, kHeight);
        AdScreen* screen = AdLayout::screen(world);
        const bool adUp = screen && screen->fullScreenAdShowing();
        if (now > 120)
            return quit("the session did not get through: stuck at step " + std::to_string(step_));
        // The window loses the focus for half a second on the level selection: the app pauses.
        if (focus_ == 0 && now >= 1) {
            windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            focus_ = 1;
        } else if (focus_ == 1 && now >= 1.5) {
            windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            focus_ = 2;
        }
        switch (step_) {
        case 0: // the level selection: level 3, once the adverts have had time to load
            if (now < 2) break;
            if (Button* level = reachable(world, "levelSelectionScript", "LevelButtonClicked", 3)) {
                click(level->center());
                ++step_;
            }
            break;
        case 1: // its interstitial: a tap on the card, then its close control
            if (adUp) {
                click({900, 640});
                ++step_;
            }
            break;
        case 2:
            if (adUp) {
                click({AdLayout::kClose.x + 60, AdLayout::kClose.y + 60});
                step_ = 4;
            }
            break;
        case 4: { // the mission: an advert closed by hand, then the wheel once the player drives
            if (adUp) {
                click({AdLayout::kClose.x + 60, AdLayout::kClose.y + 60});
                break;
            }
            SceneObject* player = world.findWithTag("Player");
            auto* vc = player ? player->find<VehicleController>() : nullptr;
            wheel_ = reachableWheel(world);
            // The player drives once the station cutscene hands over.
            if (world.sceneName() == "Game Play" && vc && HandOverPanel::playerHasControl(world) &&
                wheel_) {
                key(SDL_KEYDOWN, SDL_SCANCODE_UP);
                driveFrom_ = now;
                ++step_;
            }
            break;
        }
        case 5: // a second on the throttle, then a drag to the right on the wheel
            if (now < driveFrom_ + 1) break;
            dragAt_ = view_.toWindow(*wheel_);
            mouse(SDL_MOUSEBUTTONDOWN, dragAt_);
            ++step_;
            break;
        case 6:
            dragAt_.x += 2;
            mouse(SDL_MOUSEMOTION, dragAt_);
            if (now > driveFrom_ + 2.5) {
                mouse(SDL_MOUSEBUTTONUP, dragAt_);
                ++step_;
            }
            break;
        case 7: // off the throttle, a tap of the handbrake, and the window closes
            if (now < driveFrom_ + 4) break;
            key(SDL_KEYUP, SDL_SCANCODE_UP);
            key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
            ++step_;
            break;
        case 8: // a game controller plugged in: full throttle and the stick to the left
            if (now < driveFrom_ + 5) break;
            key(SDL_KEYUP, SDL_SCANCODE_SPACE);
            pad_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                             SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
            stick_ = pad_ >= 0 ? SDL_JoystickOpen(pad_) : nullptr;
            if (!stick_) return quit(std::string("no virtual game controller: ") + SDL_GetError());
            axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768); // triggers at rest
            axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
            axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
            ++step_;
            break;
        case 9: // let go, and unplugged
            if (now < driveFrom_ + 6.5) break;
            axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
            axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
            ++step_;
            break;
        case 10:
            if (now < driveFrom_ + 7) break;
            SDL_JoystickClose(stick_);
            SDL_JoystickDetachVirtual(pad_);
            stick_ = nullptr;
            ++step_;
            break;
        case 11:
            if (now >= driveFrom_ + 7.5) quit("");
            break;
        }
    }

    int step() const { return step_; }
    const std::string& failure() const { return failure_; }

  private:
    static bool bound(const Button& b, const std::string& cls, const std::string& op,
                      std::optional<int> arg) {
        for (const Binding& binding : b.onClick)
            if (binding.op == op && binding.target.alive() && binding.target->className() == cls &&
                (!arg || binding.arg == OpArg(*arg)))
                return true;
        return false;
    }
    static Button* reachable(World& world, const std::string& cls, const std::string& op,
                             std::optional<int> arg = std::nullopt) {
        for (Button* b : world.findComponents<Button>())
            if (bound(*b, cls, op, arg)) {
                UiElement* hit = world.get<UiSystem>().hitTest(b->center());
                if (hit && UiSystem::controlFor(*hit) == b) return b;
            }
        return nullptr;
    }
    // The centre of the steering wheel, when a press there lands on it.
    static std::optional<glm::vec2> reachableWheel(World& world) {
        for (SteeringWheel* w : world.findComponents<SteeringWheel>()) {
            UiElement* el = w->object().find<UiElement>();
            if (!el) continue;
            UiElement* hit = world.get<UiSystem>().hitTest(el->center());
            if (hit && &hit->object() == &w->object()) return el->center();
        }
        return std::nullopt;
    }

    void push(SDL_Event& e) {
        if (SDL_Window* w = SDL_GL_GetCurrentWindow()) e.window.windowID = SDL_GetWindowID(w);
        SDL_PushEvent(&e);
    }
    void mouse(Uint32 type, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(std::lround(at.x));
            e.motion.y = static_cast<Sint32>(std::lround(at.y));
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(std::lround(at.x));
            e.button.y = static_cast<Sint32>(std::lround(at.y));
        }
        push(e);
    }
    void click(glm::vec2 canvasPoint) {
        const glm::vec2 p = view_.toWindow(canvasPoint);
        mouse(SDL_MOUSEBUTTONDOWN, p);
        mouse(SDL_MOUSEBUTTONUP, p);
    }
    void key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        push(e);
    }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(stick_, a, v); }
    void windowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    void quit(const std::string& why) {
        if (done_) return;
        done_ = true;
        failure_ = why;
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

    CanvasViewport view_;
    int step_ = 0;
    int focus_ = 0;
    int pad_ = -1;
    SDL_Joystick* stick_ = nullptr;
    double driveFrom_ = 0;
    std::optional<glm::vec2> wheel_;
    glm::vec2 dragAt_{0};
    bool done_ = false;
    std::string failure_;
};

struct Replay {
    int status = -1;
    std::string out, prefs, log, analytics;
};

Replay replay(const std::filesystem::path& script, const std::filesystem::path& data,
              const std::filesystem::path& log) {
    Replay r;
    const auto run = test::runGame("--headless --scene 'Level Selection' --seed 3 --data-dir " +
                                   q(data) + " --script " + q(script) + " --log " + q(log));
    r.status = run.status;
    r.out = run.out;
    r.prefs = test::runGame("prefs --data-dir " + q(data)).out;
    r.log = readFile(log);
    r.analytics = readFile(data / "analytics" / "gameanalytics.jsonl") + "\n--\n" +
                  readFile(data / "analytics" / "firebase.jsonl");
    return r;
}

class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "no display (scripts/test runs these under Xvfb)";
    }
};

TEST_F(Recording, AWindowedSessionReplaysHeadlessBitForBit) {
    // The pad's events come also when another window has the focus (SDL holds them back then).
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    test::TempDir dir("recording");
    const auto record = dir / "session.txt";
    // Three levels open (level 3 has no intro to wait through), in the window and the replays.
    for (const char* data : {"w", "h", "u"})
        ASSERT_EQ(test::runGame("prefs set UnLockLevel int 3 --data-dir " + q(dir / data)).status,
                  0);
    ASSERT_TRUE(Log::toFile((dir / "window.log").string()));
    CommandLine c =
        CommandLine::parse({"--window", "--scene", "Level Selection", "--seed", "3", "--quality",
                            "0", "--data-dir", (dir / "w").string(), "--record", record.string()});
    Person person;
    WindowedRunner::Hooks hooks;
    hooks.width = Person::kWidth;
    hooks.height = Person::kHeight;
    // Drawn frames of 1/15 s: four frames of the game's 1/60 s for each, only the last drawn
    // (a slow machine's window; it also keeps the test's drawing light).
    double clock = 0;
    hooks.clock = [&clock] { return clock += 1.0 / 15; };
    hooks.beforeEvents = [&person](World& world, double now) { person.look(world, now); };
    ASSERT_EQ(WindowedRunner::run(c, true, hooks), 0);
    ASSERT_EQ(person.failure(), "");
    const std::string windowLog = readFile(dir / "window.log");
    Log::toFile((dir / "after.log").string());

    // The recording says what the person did, in the play-script language.
    const std::string text = readFile(record);
    for (const char* expected : {"# firelane recording\n",
                                 "# seed: 3\n",
                                 "# scene: \"Level Selection\"\n",
                                 "#     \"UnLockLevel\": 3\n",
                                 "# quality: 0, the command line's\n",
                                 " window 640 360\n",
                                 " app pause\n",
                                 " app resume\n",
                                 " ad tap\n",
                                 " ad close\n",
                                 " key down up\n",
                                 " key up up\n",
                                 " key down space\n",
                                 " touch down 0 ",
                                 " touch move 0 ",
                                 " touch up 0 ",
                                 " pad throttle 1\n",
                                 " pad steer -0.",
                                 " pad throttle 0\n",
                                 " pad steer 0\n",
                                 " end\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    const std::regex clockLine(R"(\nat 0\.016 clock \d+\n)");
    EXPECT_TRUE(std::regex_search(text, clockLine)) << text;

    const Replay played = replay(record, dir / "h", dir / "h.log");
    ASSERT_EQ(played.status, 0) << played.out;
    const std::string saved = test::runGame("prefs --data-dir " + q(dir / "w")).out;
    EXPECT_EQ(played.prefs, saved);
    // Level 3 was played, and its key hint shown while the person drove.
    EXPECT_NE(saved.find("\"CurrentLevel\": 3,"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"KeyHintShown\": 1,"), std::string::npos) << saved;
    EXPECT_EQ(played.analytics, readFile(dir / "w" / "analytics" / "gameanalytics.jsonl") +
                                    "\n--\n" +
                                    readFile(dir / "w" / "analytics" / "firebase.jsonl"));
    EXPECT_NE(played.analytics.find("\"Clicked\""), std::string::npos)
        << "the tap on the advert card is not in the analytics";
    const std::string where = vehicleAt(windowLog, "recording");
    ASSERT_NE(where, "") << windowLog;
    EXPECT_EQ(vehicleAt(played.log, "end"), where) << played.log;
    EXPECT_EQ(vehicleAt(windowLog, "end"), where);

    // Not alike by chance: without the drag on the wheel the vehicle ends elsewhere.
    std::string undragged;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" touch move 0 ") == std::string::npos) undragged += line + "\n";
    std::ofstream(dir / "undragged.txt") << undragged;
    const Replay other = replay(dir / "undragged.txt", dir / "u", dir / "u.log");
    ASSERT_EQ(other.status, 0) << other.out;
    EXPECT_NE(vehicleAt(other.log, "end"), where);

    // A hand-edited recording with a bad line is refused with its number, before it plays.
    std::vector<std::string> all;
    std::istringstream again(text);
    for (std::string line; std::getline(again, line);) all.push_back(line);
    size_t moveLine = 0;
    while (moveLine < all.size() && all[moveLine].find(" touch move 0 ") == std::string::npos)
        ++moveLine;
    ASSERT_LT(moveLine, all.size());
    const struct {
        std::string line;
        const char* says;
    } edits[] = {
        {"at 1e9 touch move 0 12x 40", "is not a point of the canvas"},
        {"at 0.5 key up up", "times must not go backwards"},
        {"at 99999 steer left", "unknown action \"steer left\""},
        {"at 99999 text \"unclosed", "a quoted text is not closed"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.line);
        std::string edited;
        for (size_t i = 0; i < all.size(); ++i)
            edited += (i == moveLine ? edit.line : all[i]) + "\n";
        std::ofstream(dir / "edited.txt") << edited;
        const auto run = test::runGame("--headless --scene 'Level Selection' --seed 3 --data-dir " +
                                       q(dir / "e") + " --script " + q(dir / "edited.txt"));
        EXPECT_EQ(run.status, 2) << run.out;
        const std::string at = "edited.txt:" + std::to_string(moveLine + 1) + ": ";
        EXPECT_NE(run.out.find(at), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(edit.says), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "e" / "prefs.db")) << "it played";
    }
}

// The game killed while it records: what is in the file replays up to its last whole line and
// stops there. The kill comes while the person taps a key every frame, so lines are being written.
TEST_F(Recording, ARecordingCutShortByAKillReplaysUpToItsLastWholeLine) {
    test::TempDir dir("recording-kill");
    const auto record = dir / "killed.txt";
    // Level 1 in a mission of its own, in the window and in each replay.
    auto levelOne = [](const std::filesystem::path& data) {
        return test::runGame("prefs set CurrentLevel int 1 --data-dir " + q(data)).status == 0;
    };
    ASSERT_TRUE(levelOne(dir / "w"));
    const bool killed = test::killWhere([&](const std::function<void()>& killHere) {
        Log::toFile((dir / "window.log").string());
        CommandLine c =
            CommandLine::parse({"--window", "--scene", "Game Play", "--quality", "0", "--data-dir",
                                (dir / "w").string(), "--record", record.string()});
        WindowedRunner::Hooks hooks;
        hooks.width = Person::kWidth;
        hooks.height = Person::kHeight;
        double clock = 0;
        hooks.clock = [&clock] { return clock += 1.0 / 60; };
        int polls = 0;
        hooks.beforeEvents = [&](World&, double) {
            // A key down and up in turn: a line every frame.
            SDL_Event e{};
            e.type = polls % 2 ? SDL_KEYUP : SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            SDL_PushEvent(&e);
            if (++polls == 90) killHere();
        };
        WindowedRunner::run(c, true, hooks);
    });
    ASSERT_TRUE(killed);
    std::string text = readFile(record);
    ASSERT_NE(text.find(" key up a\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" end\n"), std::string::npos) << "a killed game wrote its end";
    // What a kill inside a write leaves: the same file cut in the middle of its last line.
    const size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
    const struct {
        std::string text;
        const char* name;
        bool cutShort;
    } cases[] = {
        {text, "whole.txt", false},
        {text.substr(0, lastLine), "trimmed.txt", false}, // what the cut ones must play
        {text.substr(0, lastLine + (text.size() - lastLine) / 2), "half.txt", true},
        {text.substr(0, lastLine + 3), "three.txt", true},
    };
    std::string trimmedEnd;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name, std::ios::binary) << c.text;
        const auto data = dir / (std::string("d-") + c.name);
        const auto log = dir / (std::string(c.name) + ".log");
        ASSERT_TRUE(levelOne(data));
        const auto run =
            test::runGame("--headless --scene 'Game Play' --quality 0 --data-dir " + q(data) +
                          " --script " + q(dir / c.name) + " --log " + q(log));
        EXPECT_EQ(run.status, 0) << run.out;
        const std::string played = readFile(log);
        EXPECT_EQ(played.find("is cut short") != std::string::npos, c.cutShort) << played;
        EXPECT_NE(played.find("script: end (the recording stops here)"), std::string::npos)
            << played;
        // A cut file plays what the file without its last line plays, and stops where it does.
        const std::string at = vehicleAt(played, "end");
        EXPECT_NE(at, "") << played;
        if (std::string(c.name) == "trimmed.txt") trimmedEnd = at;
        if (c.cutShort) {
            EXPECT_EQ(at, trimmedEnd);
        }
    }
}

// --record needs the window: without one it is refused as --window is (no headless run that
// records nothing), and a file it cannot write stops the run before it starts.
TEST(RecordingNeedsItsWindow, NoWindowOrNoFileIsRefused) {
    test::TempDir dir("recording-refused");
    const auto file = dir / "r.txt";
    const auto none = test::runGame(
        "--record " + q(file) + " --seconds 1 --data-dir " + q(dir / "a"), "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_NE(none.out.find("error: the game's window cannot open"), std::string::npos) << none.out;
    EXPECT_FALSE(std::filesystem::exists(file));
    if (!hasDisplay()) GTEST_SKIP() << "no display for the unwritable file's case";
    std::ofstream(dir / "a file") << "x";
    const auto unwritable = test::runGame("--window --record " + q(dir / "a file" / "r.txt") +
                                          " --seconds 1 --data-dir " + q(dir / "b"));
    EXPECT_EQ(unwritable.status, 2) << unwritable.out;
    EXPECT_NE(unwritable.out.find("error: --record: cannot write "), std::string::npos)
        << unwritable.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "b")) << "the game started";
}

} // namespace
} // namespace fl
