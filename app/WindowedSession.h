#pragma once
#include "app/CommandLine.h"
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
class Renderer;
class UiLayer;
class World;

// A windowed run, a frame at a time: the window and its GL context, the renderer, ImGui, the game
// and its interface. WindowedRunner loops over frame(); a benchmark drives the same frames.
class WindowedSession {
  public:
    explicit WindowedSession(CommandLine options);
    ~WindowedSession();
    WindowedSession(const WindowedSession&) = delete;
    WindowedSession& operator=(const WindowedSession&) = delete;

    enum class Opened { Yes, NoWindow, BadOptions };
    // Opens the window, starts the renderer and ImGui and makes the game. NoWindow: the window,
    // its context, the renderer or the interface cannot start (`error` says why); BadOptions:
    // the command line's game options are wrong (already reported).
    Opened open(bool allowOffscreen, std::string& error);
    // One frame: events, the world's frame with the 3D scene, the interface, screenshots due,
    // the swap and the frame's statistics. False once the run is over (closed, quit, out of time).
    bool frame();
    // The statistics of --stats and the run's GL error count.
    void finish();

    Game& game() { return *game_; }
    World& world();

  private:
    CommandLine c_;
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
