/*
 * Opens the window, the renderer, ImGui and the game, then draws one picture for each call of
 * frame(). A call waits until a frame is due, hands the polled SDL events on, steps the world by
 * one or more fixed frames, paints the interface over the last of them and swaps. The recorder
 * gets the coming frame's time before the events are polled and is flushed after the frames have
 * run. frame() and finish() use game_ unchecked, so open() must have returned Yes first. recorder_
 * stays null in a play script's run.
 */
#include "app/WindowedSession.h"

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
#include "platform/window/ImGuiLayer.h"
#include "platform/window/Screenshot.h"
#include "platform/window/UiLayer.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <imgui.h>
#include <iostream>
#include <sstream>

namespace fl {

namespace {

// Named by local time to the second; a name already taken gets -2, then -3, so an earlier picture
// is not overwritten.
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

// Needs the game to exist and no frame to have run yet, because the quality and the save data it
// writes down are to be those of the start.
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
    // Only the command line's level goes into the command. A saved level comes back with the save
    // data, and one picked for the machine comes back through the quality lines.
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
    // Split so that each line of the JSON gets its own comment mark; otherwise the lines after the
    // first would stand in the script as actions.
    std::istringstream json(game.prefs().toJson());
    for (std::string line; std::getline(json, line);) h += "#   " + line + "\n";
    return h;
}

} // namespace

WindowedSession::WindowedSession(CommandLine options)
    : WindowedSession(std::move(options), WindowedRunner::Hooks{}) {}

WindowedSession::WindowedSession(CommandLine options, WindowedRunner::Hooks hooks)
    : c_(std::move(options)), hooks_(std::move(hooks)),
      pacer_(HeadlessRunner::kFrame, WindowedRunner::kMaxFrames) {}

WindowedSession::~WindowedSession() {
    // SDL counts the inits of a subsystem, so only one that succeeded in open() is undone.
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

double WindowedSession::clock() {
    // The start is shared by all sessions of the process, so only differences between readings
    // mean anything.
    static const auto start = std::chrono::steady_clock::now();
    return hooks_.clock
               ? hooks_.clock()
               : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time of the frame to come, as World::frame will make it.
double WindowedSession::frameTime() {
    return game_->world().time().unscaledTime + HeadlessRunner::kFrame;
}

bool WindowedSession::ended() {
    // The 1e-9 lets a run of 2 s end after 120 frames of 1/60 s even when their sum falls a hair
    // short of 2.
    return game_->quitRequested() ||
           (c_.seconds && game_->world().time().unscaledTime + 1e-9 >= *c_.seconds);
}

void WindowedSession::stopRecording() {
    recorder_->stop();
    ScriptDriver::logPlayerVehicle(game_->world(), "recording");
}

void WindowedSession::recordingPanel() {
    if (!recorder_) {
        ImGui::TextDisabled("a play script's run is not recorded: the script is its record");
        return;
    }
    if (recorder_->recording()) {
        ImGui::TextColored(ImVec4(1, 0.35f, 0.3f, 1), "recording");
        ImGui::SameLine();
        ImGui::TextUnformatted(recorder_->file().string().c_str());
        ImGui::Text("%zu lines; the run from its start, %.1f s so far", recorder_->linesWritten(),
                    game_->world().time().unscaledTime);
        // The button only sets the flag that F9 sets. The panel is painted after the frame's lines
        // were flushed; frame() acts on the flag after the next poll, when the recorder has the
        // coming frame's time.
        if (ImGui::Button("Stop and save (F9)")) toggleRecording_ = true;
        // The inspector's own edits (fields, flags, preferences, the time scale, advert
        // switches) are the developer's, not the person's: a replay does not repeat them.
        ImGui::TextDisabled("edits made here are not part of it");
    } else if (recorder_->full()) {
        ImGui::TextDisabled("this run's input has outgrown a play script");
    } else {
        ImGui::TextUnformatted("off: a recording holds the run from its start");
        if (ImGui::Button("Record into recordings/ (F9)")) toggleRecording_ = true;
    }
}

World& WindowedSession::world() {
    return game_->world();
}

// A renderer or an interface that cannot start is also reported as NoWindow, so the caller can
// still go on headless. BadOptions is for what running headless would not mend.
WindowedSession::Opened WindowedSession::open(bool allowOffscreen, std::string& error) {
    Window::Options wo;
    wo.gles = c_.gles;
    wo.allowOffscreen = allowOffscreen;
    if (hooks_.width > 0 && hooks_.height > 0) {
        wo.width = hooks_.width;
        wo.height = hooks_.height;
    }
    if (!window_.open(wo, error)) return Opened::NoWindow;
    Log::info("window: " + window_.description());
    // Game controllers: connected ones are announced as events at the first poll, and the
    // bridge opens the first. Without the subsystem no controller event ever comes.
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllers_) Log::info(std::string("input: no game controllers: ") + SDL_GetError());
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

    // Copied here because the next line moves `o` into the game, and UiLayer still needs the
    // folder.
    const auto assetsDir = o.assetsDir;
    game_ = std::make_unique<Game>(std::move(o));
    World& world = game_->world();
    RenderSettings& render = world.get<RenderSettings>();
    if (c_.quality) render.chooseQualityLevel(*c_.quality);
    const int replayLevel = render.qualityLevel(); // where a headless replay starts
    // Without a level of the player's, the first frames pick one that holds 30 fps here.
    governor_ = std::make_unique<QualityGovernor>(render, !game_->qualityStored());
    world.add(std::make_unique<RenderStep>(window_, *renderer_, *imgui_));
    // The interface: font and sprites into ImGui's atlas (uploaded at the first render), the
    // painter, the SDL input bridge and the inspector.
    ui_ = std::make_unique<UiLayer>(world, assetsDir);

    // The person's input, kept from the start; a play script's run has its script already.
    if (!scripted_) {
        PlayerInput& player = ui_->input().player();
        recorder_ = std::make_unique<SessionRecorder>(recordingHeader(c_, *game_));
        // The recorder listens before the window's size is applied below, so the size is kept as
        // an event: a headless replay has no window to ask.
        player.setListener(recorder_.get());
        recorder_->setFrameTime(frameTime());
        // The device's date, as the daily rewards read it; the replay's moves on with its clock.
        recorder_->note("clock " + std::to_string(static_cast<long long>(std::time(nullptr))));
        // The line is needed only when the level has moved since replayLevel was read; a replay
        // already starts at that one.
        if (render.qualityLevel() != replayLevel)
            recorder_->note("quality " + std::to_string(render.qualityLevel()));
        PlayerEvent size;
        size.kind = PlayerEvent::Kind::WindowSize;
        SDL_GetWindowSize(window_.sdl(), &size.width, &size.height);
        player.apply(size);
        // Started last, so that start() finds the clock, quality and size lines in kept_ and
        // writes them together with the header.
        if (std::string why; !c_.record.empty() && !recorder_->start(c_.record, why)) {
            std::cerr << "error: --record: " << Log::excerpt(why, 400) << "\n";
            return Opened::BadOptions;
        }
    }
    ui_->inspector().addSection("Recording", [this] { recordingPanel(); });

    shots_ = c_.screenshots;
    // frame() walks the shots with a single index, so they must be in time order; shots for the
    // same time keep the order they were given in.
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    last_ = std::chrono::steady_clock::now();
    // Read after the loading, so the time that took does not count in the first frame's rate.
    lastClock_ = clock();
    // --slow stretches the real time a frame stands for; the frames stay those of headless.
    pacer_.advanceTo(lastClock_ / c_.slow);
    return Opened::Yes;
}

bool WindowedSession::frame() {
    World& world = game_->world();
    if (ended()) return false;
    // Frames of 1/60 s, as many as the time since the last asks for (a play script's: one for
    // each drawn frame, so it gives the same pictures at the same times everywhere).
    int frames = 1;
    double now = clock();
    if (!scripted_) {
        // Waits until a frame is due. The pacer counts in slowed time, so the wait is stretched
        // back: 0.005 s left at --slow 2 is a sleep of 10 ms. The least sleep is 1 ms, as a
        // fraction would be cut to 0 and keep the processor busy. With a test's clock there is no
        // sleep, so that clock has to move on as it is read.
        for (pacer_.advanceTo(now / c_.slow); pacer_.untilNext() > 0;
             pacer_.advanceTo((now = clock()) / c_.slow))
            if (!hooks_.clock)
                SDL_Delay(static_cast<Uint32>(std::max(1.0, pacer_.untilNext() * c_.slow * 1000)));
        frames = pacer_.take();
    }
    const double real = now - lastClock_;
    lastClock_ = now;
    // What the person does now goes to the next frame.
    if (recorder_) {
        // Stamped with the first frame run below: with the world at 2.0 s, what is polled now gets
        // about 2.0167.
        recorder_->setFrameTime(frameTime());
        // The governor picked this level after the last picture was drawn, so the coming frame is
        // the first to run with it, and the replay changes level at the same frame.
        if (picked_ >= 0) recorder_->note("quality " + std::to_string(picked_));
    }
    picked_ = -1;
    if (hooks_.beforeEvents) hooks_.beforeEvents(world, frameTime());
    PlayerInput& player = ui_->input().player();
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        imgui_->processEvent(e);
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT) {
            const auto ev = e.window.event;
            // Starts from the present state, so other window events change nothing. Losing focus
            // and then being minimised gives one pause: the second event finds paused_ already
            // set.
            bool pause = paused_;
            if (ev == SDL_WINDOWEVENT_FOCUS_LOST || ev == SDL_WINDOWEVENT_MINIMIZED) pause = true;
            if (ev == SDL_WINDOWEVENT_FOCUS_GAINED || ev == SDL_WINDOWEVENT_RESTORED) pause = false;
            // Only a change reaches the game: the app went to the background or came back.
            if (pause != paused_) {
                paused_ = pause;
                PlayerEvent app;
                app.kind = paused_ ? PlayerEvent::Kind::AppPause : PlayerEvent::Kind::AppResume;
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
        // Repeats are left out, so holding F11 switches once. The `continue` of these three keys
        // keeps them from ui_->handle, so the game does not get them as input.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (e.key.keysym.sym == SDLK_F11) {
                window_.toggleFullScreen();
                continue;
            }
            if (e.key.keysym.sym == SDLK_F12) {
                f12_ = true;
                continue;
            }
            if (e.key.keysym.sym == SDLK_F9) {
                toggleRecording_ = true;
                continue;
            }
        }
        ui_->handle(e);
    }
    // Done after the whole poll, so this frame's events are already kept: start() writes them with
    // the rest, and stop() writes them ahead of its end line. Two presses within one poll count as
    // one.
    if (toggleRecording_) {
        toggleRecording_ = false;
        if (!recorder_)
            Log::info("recording: a play script's run is not recorded (the script is its record)");
        else if (recorder_->recording())
            stopRecording();
        else if (std::string why;
                 !recorder_->start(SessionRecorder::newFileIn(Paths::dataDir(c_.dataDir)), why))
            Log::error("recording: " + why);
    }
    // Returns before any frame runs; finish() then closes a running recording with the events just
    // polled in it.
    if (quit) return false;
    using Clock = std::chrono::steady_clock;
    const auto frameStart = Clock::now();
    last_ = frameStart;
    int pw = 0, ph = 0;
    // Window points, while drawableSize below gives pixels. On a high-density screen they differ,
    // for example 1280×720 points on 2560×1440 pixels; the interface is laid out in points and the
    // picture is read in pixels.
    SDL_GetWindowSize(window_.sdl(), &pw, &ph);
    ui_->beginFrame(float(pw), float(ph));
    // Only the last frame is drawn (the 3D scene and ImGui's frame at step 8, RenderStep): the
    // ones before it catch up with the clock as headless frames.
    bool drawn = false;
    // With 3 frames due, 0 and 1 run undrawn and 2 is drawn. The first needs no ended() test, as
    // the one at the top has just passed; a run that ends during the catching up leaves `drawn`
    // false.
    for (int i = 0; i < frames && !(i > 0 && ended()); ++i) {
        world.setWindowed(i == frames - 1);
        drawn = game_->frame(HeadlessRunner::kFrame) && i == frames - 1;
    }
    // An early end leaves the loop with the flag still off.
    world.setWindowed(true);
    if (recorder_) recorder_->flush();
    if (!drawn) return false; // the run ended before the frame to draw
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    inspectorStats_.width = w;
    inspectorStats_.height = h;
    inspectorStats_.drawCalls = renderer_->counts().drawCalls;
    inspectorStats_.triangles = static_cast<int>(renderer_->counts().triangles);
    ui_->draw(inspectorStats_);
    if (recorder_ && recorder_->recording()) {
        // A small mark in the bottom left corner while a recording runs, over everything like
        // the inspector, so the person knows their session is being kept.
        ImDrawList* over = ImGui::GetForegroundDrawList();
        const ImVec2 at(14, float(ph) - 16);
        over->AddCircleFilled(at, 6, IM_COL32(230, 40, 40, 230));
        over->AddText(ImVec2(at.x + 11, at.y - 8), IM_COL32(255, 255, 255, 230), "REC");
    }
    imgui_->render(w, h);
    std::string error;
    // Taken after the interface is rendered and before the swap, because what the back buffer
    // holds after a swap is undefined. The index moves on after a failure too, so a shot that
    // cannot be saved is not tried again every frame.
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
    // Counts from after the poll to after the swap, so the pacer's sleep is not in it and the
    // governor judges the work of the frame, not the waiting.
    const double took = std::chrono::duration<double>(Clock::now() - frameStart).count();
    stats_.add(took, counts.drawCalls, counts.triangles);
    RenderSettings& render = world.get<RenderSettings>();
    // Read on both sides of the governor's turn, so picked_ holds only a change it made itself; a
    // level chosen elsewhere during the frame is already in the first reading.
    const int level = render.qualityLevel();
    governor_->frame(took);
    if (render.qualityLevel() != level) picked_ = render.qualityLevel();
    if (c_.stats) byScene_[world.sceneName()].add(took, counts.drawCalls, counts.triangles);
    // Grows to 120 samples, then the new one replaces an old one in turn. The order in time is
    // lost, which does not matter as the samples are sorted before use.
    if (recent_.size() < 120)
        recent_.push_back(float(took * 1000));
    else
        recent_[recentAt_++ % recent_.size()] = float(took * 1000);
    // The percentiles from a sorted copy kept between frames, so a frame allocates nothing.
    sorted_.assign(recent_.begin(), recent_.end());
    std::sort(sorted_.begin(), sorted_.end());
    inspectorStats_.frameMs = float(took * 1000);
    // With 120 samples these are entries 60 and 114; with a single one both are entry 0. The list
    // cannot be empty, as a sample was added just above.
    inspectorStats_.p50Ms = sorted_[sorted_.size() / 2];
    inspectorStats_.p95Ms = sorted_[std::min(sorted_.size() - 1, sorted_.size() * 95 / 100)];
    // From one call to the next, waits included, unlike frameMs. A clock that has not moved gives
    // 0 instead of a division by zero.
    inspectorStats_.fps = real > 0 ? float(1 / real) : 0;
    return !game_->quitRequested();
}

void WindowedSession::finish() {
    if (recorder_ && recorder_->recording()) {
        // The recorder may still have the time of a frame that has run since. A replay does not
        // run the frame at which `end` stands, so with the old time it would stop short of the
        // recorded run.
        recorder_->setFrameTime(frameTime());
        stopRecording();
    }
    game_->finish();
    if (c_.stats) {
        std::cout << stats_.summary() << "\n";
        // Filled only with the stats option on. substr(7) drops the first seven characters of a
        // scene's summary and throws when the text is shorter than that.
        for (const auto& [scene, s] : byScene_)
            std::cout << "  in \"" << scene << "\": " << s.summary().substr(7) << "\n";
        std::printf("stats: peak memory %.1f MB; first frame %.3f s after the start; %s\n",
                    FrameStats::peakMemoryMb(), firstFrame_, window_.description().c_str());
    }
    if (gl::errorCount() > 0)
        Log::error("render: " + std::to_string(gl::errorCount()) + " GL errors in this run");
}

} // namespace fl
