#include "app/WindowedSession.h"

#include "app/Game.h"
#include "app/HeadlessRunner.h"
#include "app/Paths.h"
#include "app/RenderStep.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/GlApi.h"
#include "platform/render/QualityGovernor.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/window/ImGuiLayer.h"
#include "platform/window/Screenshot.h"
#include "platform/window/UiLayer.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <imgui.h>
#include <iostream>

namespace fl {

namespace {

std::string f12Name(const std::filesystem::path& dataDir) {
    std::time_t t = std::time(nullptr);
    char buf[64];
    std::strftime(buf, sizeof buf, "firelane-%Y%m%d-%H%M%S", std::localtime(&t));
    auto base = dataDir / "screenshots" / buf;
    auto file = base;
    file += ".png";
    for (int i = 2; std::filesystem::exists(file); ++i) {
        file = base;
        file += "-" + std::to_string(i) + ".png";
    }
    return file.string();
}

} // namespace

WindowedSession::WindowedSession(CommandLine options) : c_(std::move(options)) {}

WindowedSession::~WindowedSession() = default;

World& WindowedSession::world() {
    return game_->world();
}

WindowedSession::Opened WindowedSession::open(bool allowOffscreen, std::string& error) {
    Window::Options wo;
    wo.gles = c_.gles;
    wo.allowOffscreen = allowOffscreen;
    if (!window_.open(wo, error)) return Opened::NoWindow;
    Log::info("window: " + window_.description());
    GameOptions o;
    if (!HeadlessRunner::gameOptions(c_, o)) return Opened::BadOptions;
    o.windowed = true;
    scripted_ = !c_.script.empty();
    renderer_ = std::make_unique<Renderer>(o.assetsDir, c_.gles);
    if (!renderer_->init(error)) {
        error = "the renderer cannot start: " + error;
        return Opened::NoWindow;
    }
    imgui_ = std::make_unique<ImGuiLayer>(window_.sdl(), window_.context(), c_.gles);
    if (!imgui_->init(error)) {
        error = "the interface cannot start: " + error;
        return Opened::NoWindow;
    }

    const auto assetsDir = o.assetsDir;
    game_ = std::make_unique<Game>(std::move(o));
    World& world = game_->world();
    if (c_.quality) world.get<RenderSettings>().chooseQualityLevel(*c_.quality);
    // Without a level of the player's, the first frames pick one that holds 30 fps here.
    governor_ =
        std::make_unique<QualityGovernor>(world.get<RenderSettings>(), !game_->qualityStored());
    world.add(std::make_unique<RenderStep>(window_, *renderer_, *imgui_));
    // The interface: font and sprites into ImGui's atlas (uploaded at the first render), the
    // painter, the SDL input bridge and the inspector.
    ui_ = std::make_unique<UiLayer>(world, assetsDir);

    shots_ = c_.screenshots;
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    last_ = std::chrono::steady_clock::now();
    return Opened::Yes;
}

bool WindowedSession::frame() {
    World& world = game_->world();
    if (c_.seconds && world.time().unscaledTime + 1e-9 >= *c_.seconds) return false;
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        imgui_->processEvent(e);
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT) {
            const auto ev = e.window.event;
            bool pause = paused_;
            if (ev == SDL_WINDOWEVENT_FOCUS_LOST || ev == SDL_WINDOWEVENT_MINIMIZED) pause = true;
            if (ev == SDL_WINDOWEVENT_FOCUS_GAINED || ev == SDL_WINDOWEVENT_RESTORED) pause = false;
            // Only a change reaches the game: the app went to the background or came back.
            if (pause != paused_) {
                paused_ = pause;
                world.dispatchAppPause(paused_);
            }
        }
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (e.key.keysym.sym == SDLK_F11) {
                window_.toggleFullScreen();
                continue;
            }
            if (e.key.keysym.sym == SDLK_F12) {
                f12_ = true;
                continue;
            }
        }
        ui_->handle(e);
    }
    if (quit) return false;
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    const double real = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    int pw = 0, ph = 0;
    SDL_GetWindowSize(window_.sdl(), &pw, &ph);
    ui_->beginFrame(float(pw), float(ph));
    // A play script is timed in frames of 1/60 s, as headless, so it repeats exactly. The
    // 3D scene is drawn and ImGui's frame opened at step 8 (RenderStep). --slow stretches
    // the real time a frame stands for.
    game_->frame(scripted_ ? HeadlessRunner::kFrame : static_cast<float>(real / c_.slow));
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    inspectorStats_.width = w;
    inspectorStats_.height = h;
    inspectorStats_.drawCalls = renderer_->counts().drawCalls;
    inspectorStats_.triangles = static_cast<int>(renderer_->counts().triangles);
    ui_->draw(inspectorStats_);
    imgui_->render(w, h);
    std::string error;
    while (nextShot_ < shots_.size() && world.time().unscaledTime + 1e-9 >= shots_[nextShot_].at) {
        if (saveScreenshot(w, h, shots_[nextShot_].file, error))
            Log::info("screenshot: " + shots_[nextShot_].file);
        else
            Log::error("screenshot: " + error);
        ++nextShot_;
    }
    if (f12_) {
        f12_ = false;
        const std::string file = f12Name(Paths::dataDir(c_.dataDir));
        if (saveScreenshot(w, h, file, error))
            Log::info("screenshot: " + file);
        else
            Log::error("screenshot: " + error);
    }
    window_.swap();
    if (firstFrame_ < 0) firstFrame_ = FrameStats::secondsSinceProcessStart();
    const auto& counts = renderer_->counts();
    const double took = std::chrono::duration<double>(Clock::now() - now).count();
    stats_.add(took, counts.drawCalls, counts.triangles);
    governor_->frame(took);
    if (c_.stats) byScene_[world.sceneName()].add(took, counts.drawCalls, counts.triangles);
    if (recent_.size() < 120)
        recent_.push_back(float(took * 1000));
    else
        recent_[recentAt_++ % recent_.size()] = float(took * 1000);
    // The percentiles from a sorted copy kept between frames, so a frame allocates nothing.
    sorted_.assign(recent_.begin(), recent_.end());
    std::sort(sorted_.begin(), sorted_.end());
    inspectorStats_.frameMs = float(took * 1000);
    inspectorStats_.p50Ms = sorted_[sorted_.size() / 2];
    inspectorStats_.p95Ms = sorted_[std::min(sorted_.size() - 1, sorted_.size() * 95 / 100)];
    inspectorStats_.fps = real > 0 ? float(1 / real) : 0;
    return !game_->quitRequested();
}

void WindowedSession::finish() {
    if (c_.stats) {
        std::cout << stats_.summary() << "\n";
        for (const auto& [scene, s] : byScene_)
            std::cout << "  in \"" << scene << "\": " << s.summary().substr(7) << "\n";
        std::printf("stats: peak memory %.1f MB; first frame %.3f s after the start; %s\n",
                    FrameStats::peakMemoryMb(), firstFrame_, window_.description().c_str());
    }
    if (gl::errorCount() > 0)
        Log::error("render: " + std::to_string(gl::errorCount()) + " GL errors in this run");
}

} // namespace fl
