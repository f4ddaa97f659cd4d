#include "app/WindowedRunner.h"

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
#include "platform/window/FrameStats.h"
#include "platform/window/ImGuiLayer.h"
#include "platform/window/Screenshot.h"
#include "platform/window/UiLayer.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <imgui.h>
#include <iostream>
#include <map>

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

int WindowedRunner::run(const CommandLine& c, bool forced) {
    auto fail = [&](const std::string& why) {
        if (forced) {
            std::cerr << "error: the game's window cannot open: " << why << "\n";
            return 1;
        }
        Log::info("window: " + why + "; running headless");
        return HeadlessRunner::run(c);
    };
    Window window;
    Window::Options wo;
    wo.gles = c.gles;
    wo.allowOffscreen = forced;
    std::string error;
    if (!window.open(wo, error)) return fail(error);
    Log::info("window: " + window.description());
    GameOptions o;
    if (!HeadlessRunner::gameOptions(c, o)) return 2;
    o.windowed = true;
    const bool scripted = !c.script.empty();
    Renderer renderer(o.assetsDir, c.gles);
    if (!renderer.init(error)) return fail("the renderer cannot start: " + error);
    ImGuiLayer imgui(window.sdl(), window.context(), c.gles);
    if (!imgui.init(error)) return fail("the interface cannot start: " + error);

    const auto assetsDir = o.assetsDir;
    Game game(std::move(o));
    World& world = game.world();
    if (c.quality) world.get<RenderSettings>().chooseQualityLevel(*c.quality);
    // Without a level of the player's, the first frames pick one that holds 30 fps here.
    QualityGovernor governor(world.get<RenderSettings>(), !game.qualityStored());
    world.add(std::make_unique<RenderStep>(window, renderer, imgui));
    // The interface: font and sprites into ImGui's atlas (uploaded at the first render), the
    // painter, the SDL input bridge and the inspector.
    UiLayer ui(world, assetsDir);

    std::vector<CommandLine::Shot> shots = c.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    size_t nextShot = 0;
    FrameStats stats;
    std::map<std::string, FrameStats> byScene;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double firstFrame = -1; // seconds from the process's start to the first frame shown
    bool paused = false, quit = false, f12 = false;
    std::vector<float> recent; // the last frames, for the inspector
    size_t recentAt = 0;
    InspectorStats inspectorStats;
    while (!quit) {
        if (c.seconds && world.time().unscaledTime + 1e-9 >= *c.seconds) break;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            imgui.processEvent(e);
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT) {
                const auto ev = e.window.event;
                bool pause = paused;
                if (ev == SDL_WINDOWEVENT_FOCUS_LOST || ev == SDL_WINDOWEVENT_MINIMIZED)
                    pause = true;
                if (ev == SDL_WINDOWEVENT_FOCUS_GAINED || ev == SDL_WINDOWEVENT_RESTORED)
                    pause = false;
                // Only a change reaches the game: the app went to the background or came back.
                if (pause != paused) {
                    paused = pause;
                    world.dispatchAppPause(paused);
                }
            }
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                if (e.key.keysym.sym == SDLK_F11) {
                    window.toggleFullScreen();
                    continue;
                }
                if (e.key.keysym.sym == SDLK_F12) {
                    f12 = true;
                    continue;
                }
            }
            ui.handle(e);
        }
        if (quit) break;
        const auto now = Clock::now();
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        int pw = 0, ph = 0;
        SDL_GetWindowSize(window.sdl(), &pw, &ph);
        ui.beginFrame(float(pw), float(ph));
        // A play script is timed in frames of 1/60 s, as headless, so it repeats exactly. The
        // 3D scene is drawn and ImGui's frame opened at step 8 (RenderStep).
        game.frame(scripted ? HeadlessRunner::kFrame : static_cast<float>(real));
        int w = 0, h = 0;
        window.drawableSize(w, h);
        inspectorStats.width = w;
        inspectorStats.height = h;
        inspectorStats.drawCalls = renderer.counts().drawCalls;
        inspectorStats.triangles = static_cast<int>(renderer.counts().triangles);
        ui.draw(inspectorStats);
        imgui.render(w, h);
        while (nextShot < shots.size() && world.time().unscaledTime + 1e-9 >= shots[nextShot].at) {
            if (saveScreenshot(w, h, shots[nextShot].file, error))
                Log::info("screenshot: " + shots[nextShot].file);
            else
                Log::error("screenshot: " + error);
            ++nextShot;
        }
        if (f12) {
            f12 = false;
            const std::string file = f12Name(Paths::dataDir(c.dataDir));
            if (saveScreenshot(w, h, file, error))
                Log::info("screenshot: " + file);
            else
                Log::error("screenshot: " + error);
        }
        window.swap();
        if (firstFrame < 0) firstFrame = FrameStats::secondsSinceProcessStart();
        const auto& counts = renderer.counts();
        const double took = std::chrono::duration<double>(Clock::now() - now).count();
        stats.add(took, counts.drawCalls, counts.triangles);
        governor.frame(took);
        if (c.stats) byScene[world.sceneName()].add(took, counts.drawCalls, counts.triangles);
        if (recent.size() < 120)
            recent.push_back(float(took * 1000));
        else
            recent[recentAt++ % recent.size()] = float(took * 1000);
        std::vector<float> sorted(recent);
        std::sort(sorted.begin(), sorted.end());
        inspectorStats.frameMs = float(took * 1000);
        inspectorStats.p50Ms = sorted[sorted.size() / 2];
        inspectorStats.p95Ms = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
        inspectorStats.fps = real > 0 ? float(1 / real) : 0;
        if (game.quitRequested()) break;
    }
    if (c.stats) {
        std::cout << stats.summary() << "\n";
        for (const auto& [scene, s] : byScene)
            std::cout << "  in \"" << scene << "\": " << s.summary().substr(7) << "\n";
        std::printf("stats: peak memory %.1f MB; first frame %.3f s after the start; %s\n",
                    FrameStats::peakMemoryMb(), firstFrame, window.description().c_str());
    }
    if (gl::errorCount() > 0)
        Log::error("render: " + std::to_string(gl::errorCount()) + " GL errors in this run");
    return 0;
}

} // namespace fl
