#include "app/WindowedRunner.h"

#include "app/FrameClock.h"
#include "app/Game.h"
#include "app/GameVersion.h"
#include "app/HeadlessRunner.h"
#include "app/Paths.h"
#include "app/RenderStep.h"
#include "app/ScriptDriver.h"
#include "app/SessionRecorder.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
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
#include <sstream>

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

// The comment lines that open a recording: what a replay needs to be given to repeat the run.
std::string recordingHeader(const CommandLine& c, Game& game) {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char made[64];
    std::strftime(made, sizeof made, "%Y-%m-%d %H:%M:%S UTC", &utc);
    const RenderSettings& render = game.world().get<RenderSettings>();
    std::string replay = "firelane --headless";
    if (!c.assetsDir.empty()) replay += " --assets '" + c.assetsDir + "'";
    if (!c.scene.empty()) replay += " --scene '" + c.scene + "'";
    replay += " --seed " + std::to_string(c.seed);
    if (c.quality) replay += " --quality " + std::to_string(*c.quality);
    if (!c.network) replay += " --network off";
    if (!c.remoteConfig) replay += " --remote-config off";
    replay += " --data-dir DIR --script THIS-FILE";
    std::string h = std::string(PlayScript::kRecordingHeader) + "\n";
    h += std::string("# version: ") + gameVersion() + "\n";
    h += std::string("# made: ") + made + "\n";
    h += "# replay: " + replay + "\n";
    h += "#   (DIR: a data folder holding the save data below, a new one when it is empty)\n";
    h += "# seed: " + std::to_string(c.seed) + "\n";
    h += "# scene: " + (c.scene.empty() ? std::string("the splash scene") : "\"" + c.scene + "\"") +
         "\n";
    h += "# quality: " +
         (c.quality ? std::to_string(*c.quality) + ", the command line's"
          : render.qualityChosen()
              ? std::to_string(render.qualityLevel()) + ", the save data's"
              : std::string("the machine's (each level the window picks is a quality line)")) +
         "\n";
    h += std::string("# network: ") + (c.network ? "on" : "off") + "\n";
    h += std::string("# remote-config: ") + (c.remoteConfig ? "on" : "off") + "\n";
    h += "# save data at the start:\n";
    std::istringstream json(game.prefs().toJson());
    for (std::string line; std::getline(json, line);) h += "#   " + line + "\n";
    return h;
}

} // namespace

int WindowedRunner::run(const CommandLine& c, bool forced) {
    return run(c, forced, Hooks{});
}

int WindowedRunner::run(const CommandLine& c, bool forced, const Hooks& hooks) {
    // A recording that cannot be written stops the run before anything starts.
    if (std::string why; !c.record.empty() && !SessionRecorder::canWrite(c.record, why)) {
        std::cerr << "error: --record: " << Log::excerpt(why, 400) << "\n";
        return 2;
    }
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
    if (hooks.width > 0 && hooks.height > 0) {
        wo.width = hooks.width;
        wo.height = hooks.height;
    }
    std::string error;
    if (!window.open(wo, error)) return fail(error);
    Log::info("window: " + window.description());
    // Game controllers: connected ones are announced as events at the first poll, and the
    // bridge opens the first. Without the subsystem no controller event ever comes.
    struct Controllers {
        bool on = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        ~Controllers() {
            if (on) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
    } controllers;
    if (!controllers.on) Log::info(std::string("input: no game controllers: ") + SDL_GetError());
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
    RenderSettings& render = world.get<RenderSettings>();
    if (c.quality) render.chooseQualityLevel(*c.quality);
    const int replayLevel = render.qualityLevel(); // where a headless replay starts
    // Without a level of the player's, the first frames pick one that holds 30 fps here.
    QualityGovernor governor(render, !game.qualityStored());
    world.add(std::make_unique<RenderStep>(window, renderer, imgui));
    // The interface: font and sprites into ImGui's atlas (uploaded at the first render), the
    // painter, the SDL input bridge and the inspector.
    UiLayer ui(world, assetsDir);

    // The person's input, kept from the start; a play script's run has its script already.
    PlayerInput& player = ui.input().player();
    std::unique_ptr<SessionRecorder> recorder;
    const auto frameTime = [&world] {
        return world.time().unscaledTime + HeadlessRunner::kFrame; // as World::frame adds it
    };
    const auto dataDir = Paths::dataDir(c.dataDir);

    auto stopRecording = [&] {
        recorder->stop();
        ScriptDriver::logPlayerVehicle(world, "recording");
    };
    if (!scripted) {
        recorder = std::make_unique<SessionRecorder>(recordingHeader(c, game));
        player.setListener(recorder.get());
        recorder->setFrameTime(frameTime());
        // The device's date, as the daily rewards read it; the replay's moves on with its clock.
        recorder->note("clock " + std::to_string(static_cast<long long>(std::time(nullptr))));
        if (render.qualityLevel() != replayLevel)
            recorder->note("quality " + std::to_string(render.qualityLevel()));
        PlayerEvent size;
        size.kind = PlayerEvent::Kind::WindowSize;
        SDL_GetWindowSize(window.sdl(), &size.width, &size.height);
        player.apply(size);
        if (std::string why; !c.record.empty() && !recorder->start(c.record, why)) {
            std::cerr << "error: --record: " << Log::excerpt(why, 400) << "\n";
            return 2;
        }
    }
    bool toggleRecording = false; // F9 or the inspector's button
    ui.inspector().addSection("Recording", [&] {
        if (!recorder) {
            ImGui::TextDisabled("a play script's run is not recorded: the script is its record");
            return;
        }
        if (recorder->recording()) {
            ImGui::TextColored(ImVec4(1, 0.35f, 0.3f, 1), "recording");
            ImGui::SameLine();
            ImGui::TextUnformatted(recorder->file().string().c_str());
            ImGui::Text("%zu lines; the run from its start, %.1f s so far",
                        recorder->linesWritten(), world.time().unscaledTime);
            if (ImGui::Button("Stop and save (F9)")) toggleRecording = true;
            // The inspector's own edits (fields, flags, preferences, the time scale, advert
            // switches) are the developer's, not the person's: a replay does not repeat them.
            ImGui::TextDisabled("edits made here are not part of it");
        } else if (recorder->full()) {
            ImGui::TextDisabled("this run's input has outgrown a play script");
        } else {
            ImGui::TextUnformatted("off: a recording holds the run from its start");
            if (ImGui::Button("Record into recordings/ (F9)")) toggleRecording = true;
        }
    });

    std::vector<CommandLine::Shot> shots = c.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    size_t nextShot = 0;
    FrameStats stats;
    std::map<std::string, FrameStats> byScene;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto clock = [&] {
        return hooks.clock ? hooks.clock()
                           : std::chrono::duration<double>(Clock::now() - start).count();
    };
    double lastClock = clock();
    FrameClock pacer(HeadlessRunner::kFrame, kMaxFrames);
    // --slow stretches the real time a frame stands for; the frames stay those of headless.
    pacer.advanceTo(lastClock / c.slow);
    double firstFrame = -1; // seconds from the process's start to the first frame shown
    bool paused = false, quit = false, f12 = false;
    std::vector<float> recent; // the last frames, for the inspector
    size_t recentAt = 0;
    InspectorStats inspectorStats;
    int picked = -1; // a level the governor picked after the last frame
    const auto ended = [&] {
        return game.quitRequested() ||
               (c.seconds && world.time().unscaledTime + 1e-9 >= *c.seconds);
    };
    while (!quit && !ended()) {
        // Frames of 1/60 s, as many as the time since the last asks for (a play script's: one
        // for each drawn frame, so it gives the same pictures at the same times everywhere).
        int frames = 1;
        double now = clock();
        if (!scripted) {
            for (pacer.advanceTo(now / c.slow); pacer.untilNext() > 0;
                 pacer.advanceTo((now = clock()) / c.slow))
                if (!hooks.clock)
                    SDL_Delay(
                        static_cast<Uint32>(std::max(1.0, pacer.untilNext() * c.slow * 1000)));
            frames = pacer.take();
        }
        const double real = now - lastClock;
        lastClock = now;
        // What the person does now goes to the next frame.
        if (recorder) {
            recorder->setFrameTime(frameTime());
            if (picked >= 0) recorder->note("quality " + std::to_string(picked));
        }
        picked = -1;
        if (hooks.beforeEvents) hooks.beforeEvents(world, frameTime());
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
                    PlayerEvent app;
                    app.kind = paused ? PlayerEvent::Kind::AppPause : PlayerEvent::Kind::AppResume;
                    player.apply(app);
                }
                if (ev == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    PlayerEvent size;
                    size.kind = PlayerEvent::Kind::WindowSize;
                    size.width = e.window.data1;
                    size.height = e.window.data2;
                    player.apply(size);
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
                if (e.key.keysym.sym == SDLK_F9) {
                    toggleRecording = true;
                    continue;
                }
            }
            ui.handle(e);
        }
        if (toggleRecording) {
            toggleRecording = false;
            if (!recorder)
                Log::info(
                    "recording: a play script's run is not recorded (the script is its record)");
            else if (recorder->recording())
                stopRecording();
            else if (std::string why; !recorder->start(SessionRecorder::newFileIn(dataDir), why))
                Log::error("recording: " + why);
        }
        if (quit) break;
        const auto frameStart = Clock::now();
        int pw = 0, ph = 0;
        SDL_GetWindowSize(window.sdl(), &pw, &ph);
        ui.beginFrame(float(pw), float(ph));
        // Only the last frame is drawn (the 3D scene and ImGui's frame at step 8, RenderStep):
        // the ones before it catch up with the clock as headless frames.
        bool drawn = false;
        for (int i = 0; i < frames && !(i > 0 && ended()); ++i) {
            world.setWindowed(i == frames - 1);
            drawn = game.frame(HeadlessRunner::kFrame) && i == frames - 1;
        }
        world.setWindowed(true);
        if (recorder) recorder->flush();
        if (!drawn) break; // the run ended before the frame to draw
        int w = 0, h = 0;
        window.drawableSize(w, h);
        inspectorStats.width = w;
        inspectorStats.height = h;
        inspectorStats.drawCalls = renderer.counts().drawCalls;
        inspectorStats.triangles = static_cast<int>(renderer.counts().triangles);
        ui.draw(inspectorStats);
        if (recorder && recorder->recording()) {
            // A small mark in the bottom left corner while F9's recording runs, over everything
            // like the inspector, so the person knows their session is being kept.
            ImDrawList* over = ImGui::GetForegroundDrawList();
            const ImVec2 at(14, float(ph) - 16);
            over->AddCircleFilled(at, 6, IM_COL32(230, 40, 40, 230));
            over->AddText(ImVec2(at.x + 11, at.y - 8), IM_COL32(255, 255, 255, 230), "REC");
        }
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
        const double took = std::chrono::duration<double>(Clock::now() - frameStart).count();
        stats.add(took, counts.drawCalls, counts.triangles);
        const int level = render.qualityLevel();
        governor.frame(took);
        if (render.qualityLevel() != level) picked = render.qualityLevel();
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
    }
    if (recorder && recorder->recording()) {
        recorder->setFrameTime(frameTime());
        stopRecording();
    }
    game.finish();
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
