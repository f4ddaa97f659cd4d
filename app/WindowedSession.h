#pragma once
#include "app/CommandLine.h"
#include "app/FrameClock.h"
#include "app/WindowedRunner.h"
#include "platform/window/FrameStats.h"
#include "platform/window/Inspector.h"
#include "platform/window/Window.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fl {

class Game;
class ImGuiLayer;
class QualityGovernor;
class SessionRecorder;
class Renderer;
class UiLayer;
class World;

// A windowed run, a drawn frame at a time: the window and its GL context, the renderer, ImGui, the
// game and its interface. WindowedRunner loops over frame(); a benchmark drives the same frames.
// The game's clock runs in frames of 1/60 s as headless does, as many as the real time since the
// last drawn frame asks for (FrameClock; only the last drawn), and what the person does is kept
// from the start (SessionRecorder), so a recording of it replays headless exactly.
class WindowedSession {
  public:
    explicit WindowedSession(CommandLine options);
    WindowedSession(CommandLine options, WindowedRunner::Hooks hooks);
    ~WindowedSession();
    WindowedSession(const WindowedSession&) = delete;
    WindowedSession& operator=(const WindowedSession&) = delete;

    enum class Opened { Yes, NoWindow, BadOptions };
    // Opens the window, starts the renderer and ImGui and makes the game. NoWindow: the window,
    // its context, the renderer or the interface cannot start (`error` says why); BadOptions:
    // the command line's game options are wrong (already reported).
    Opened open(bool allowOffscreen, std::string& error);
    // One drawn frame: events, the world's frames (the last with the 3D scene), the interface,
    // screenshots due, the swap and the frame's statistics. False once the run is over (closed,
    // quit, out of time).
    bool frame();
    // A recording on is saved; the statistics of --stats and the run's GL error count.
    void finish();

    Game& game() { return *game_; }
    World& world();

  private:
    double clock();
    double frameTime();
    bool ended();
    void stopRecording();
    void recordingPanel();

    CommandLine c_;
    WindowedRunner::Hooks hooks_;
    std::unique_ptr<SessionRecorder> recorder_;
    FrameClock pacer_{1.0 / 60, WindowedRunner::kMaxFrames};
    double lastClock_ = 0;
    bool toggleRecording_ = false; // F9 or the inspector's button
    int picked_ = -1;              // a level the governor picked after the last frame
    bool controllers_ = false;
    bool scripted_ = false;
    Window window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<ImGuiLayer> imgui_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<QualityGovernor> governor_;
    std::unique_ptr<UiLayer> ui_;

    std::vector<CommandLine::Shot> shots_;
    size_t nextShot_ = 0;
    FrameStats stats_;
    std::map<std::string, FrameStats> byScene_;
    std::chrono::steady_clock::time_point last_;
    double firstFrame_ = -1; // seconds from the process's start to the first frame shown
    bool paused_ = false, f12_ = false;
    std::vector<float> recent_; // the last frames, for the inspector
    std::vector<float> sorted_; // recent_ in order, for its percentiles
    size_t recentAt_ = 0;
    InspectorStats inspectorStats_;
};

} // namespace fl
