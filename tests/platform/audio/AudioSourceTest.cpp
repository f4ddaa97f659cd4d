/*
 * Drives AudioSource, AudioSystem, the mixer and the listener through a World whose audio device
 * keeps a record of what it was given. The fixture installs the system with that device and adds
 * clips of known length; tests then make sources, call play, pause or stop, and advance whole
 * frames with step(). Results are read back in two ways: activeVoices() shows what is sounding or
 * held now, and record() lists Start and Stop events with their reasons, which events() filters.
 * Gains are checked after a frame has run, so a world.frame() must stand between a change and its
 * check.
 */
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/World.h"
#include "tests/support/Assets.h"
#include "tests/support/FrameTime.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace fl {
namespace {
namespace fs = std::filesystem;
using test::assets;
using test::kDt;

// A clip of `seconds` of a steady tone level, made in code.
std::shared_ptr<const AudioClip> clipOf(const std::string& name, double seconds) {
    // The sample count is rounded, not truncated, so a product a hair under a whole number does
    // not lose a frame. Half a second gives 11025 samples, a tenth 2205.
    const int rate = 22050;
    return std::make_shared<const AudioClip>(
        name, rate, 1,
        std::vector<int16_t>(static_cast<size_t>(std::lround(seconds * rate)), 1000));
}

class AudioWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        auto device = std::make_unique<NullAudioDevice>();
        // Taken before the move: the system owns the device from then on, and this pointer is good
        // only while the system lives.
        null = device.get();
        audio = &world.add(
            std::make_unique<AudioSystem>(AudioSettings{assets() / "sounds"}, std::move(device)));
        // Clips made here sit beside the real ones from the sounds folder, so tests can use exact
        // lengths as well as names such as coin.
        audio->clips().add(clipOf("half", 0.5));
        audio->clips().add(clipOf("tick", 0.1));
        audio->clips().add(clipOf("long", 3.0));
    }

    AudioSource& source(const std::string& output = "sounds", const std::string& clip = "half",
                        SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject("speaker" + std::to_string(++made), parent);
        AudioSource& s = o.add<AudioSource>();
        s.output = output;
        s.clip = clip;
        return s;
    }
    void step(double seconds) {
        // Whole frames at 60 to the second: 0.45 is 27 of them. The times expected in the tests
        // rely on kDt matching that rate.
        for (long i = std::lround(seconds * 60); i > 0; --i) world.frame(kDt);
    }
    std::vector<AudioEvent> events(AudioEvent::Kind kind, const std::string& clip = "") const {
        std::vector<AudioEvent> out;
        // An empty clip name matches any clip. The matches are copied in the order of the record,
        // and tests index them on that basis.
        for (auto& e : null->record())
            if (e.kind == kind && (clip.empty() || e.voice.clip == clip)) out.push_back(e);
        return out;
    }
    std::optional<VoiceInfo> active(const std::string& clip) const {
        for (auto& v : null->activeVoices())
            if (v.clip == clip) return v;
        return std::nullopt;
    }

    World world;
    NullAudioDevice* null = nullptr;
    AudioSystem* audio = nullptr;
    int made = 0;
};

TEST_F(AudioWorld, ClipThatDoesNotLoopEndsWithItsClip) {
    AudioSource& s = source();
    world.frame(kDt);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    step(0.45);
    EXPECT_TRUE(s.isPlaying());
    // 27 frames move the sound by 26, as the frame that takes up a new voice does not advance it.
    // The sums in the later tests leave out that frame too.
    EXPECT_NEAR(s.playbackTime(), 0.45 - kDt, 1e-4);
    // Six more frames make 32 counted, or 0.533 s, past the clip's 0.5.
    step(0.1);
    EXPECT_FALSE(s.isPlaying());
    auto starts = events(AudioEvent::Kind::Start), stops = events(AudioEvent::Kind::Stop);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].reason, StopReason::Ended);
    EXPECT_EQ(stops[0].voice.id, starts[0].voice.id);
    EXPECT_NEAR(stops[0].time - starts[0].time, 0.5, 1e-4);
    EXPECT_TRUE(null->activeVoices().empty());
}

TEST_F(AudioWorld, LoopingClipWrapsAndKeepsGoing) {
    AudioSource& s = source();
    s.loop = true;
    s.play();
    step(5.3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(events(AudioEvent::Kind::Stop).empty());
    EXPECT_GE(s.playbackTime(), 0);
    EXPECT_LT(s.playbackTime(), 0.5);
    // 5.3 - 1/60 is 5.2833, which is ten passes of 0.5 and 0.2833 over. That leaves 0.2167 s of
    // the pass, so the half second stepped below is enough to end it.
    EXPECT_NEAR(s.playbackTime(), std::fmod(5.3 - kDt, 0.5), 1e-3);
    // Loop switched off while it plays: it ends at the end of the current pass.
    s.loop = false;
    step(0.5);
    EXPECT_FALSE(s.isPlaying());
    ASSERT_EQ(events(AudioEvent::Kind::Stop).size(), 1u);
    EXPECT_EQ(events(AudioEvent::Kind::Stop)[0].reason, StopReason::Ended);
}

TEST_F(AudioWorld, PlaybackRunsInRealTimeWhateverTheTimeScale) {
    AudioSource& s = source();
    s.play();
    world.setTimeScale(0);
    step(0.6);
    EXPECT_FALSE(s.isPlaying()) << "a stopped game clock does not hold sounds";
}

TEST_F(AudioWorld, OneShotsOverlapEachOtherAndTheMainVoice) {
    AudioSource& s = source("sounds", "long");
    s.loop = true;
    s.play();
    world.frame(kDt);
    s.playOneShot("half");
    step(0.2);
    s.playOneShot("half", 0.5f);
    world.frame(kDt);
    // Voices come in the order they were started, main voice first; the checks by index depend on
    // it.
    auto voices = null->activeVoices();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_FALSE(voices[0].oneShot);
    EXPECT_TRUE(voices[1].oneShot);
    EXPECT_TRUE(voices[2].oneShot);
    EXPECT_FLOAT_EQ(voices[2].gain, 0.5f);
    EXPECT_FLOAT_EQ(voices[2].volumeScale, 0.5f);
    // By the end of this step the first one-shot has had 33 counted frames, or 0.55 s, and the
    // second 21, or 0.35 s.
    step(0.35); // the first has ended, the second has not
    voices = null->activeVoices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[1].volumeScale, 0.5f);
    step(0.3);
    ASSERT_EQ(null->activeVoices().size(), 1u);
    EXPECT_TRUE(s.isPlaying()) << "one-shots never touch the main voice";
    auto halfStarts = events(AudioEvent::Kind::Start, "half");
    auto halfStops = events(AudioEvent::Kind::Stop, "half");
    ASSERT_EQ(halfStarts.size(), 2u);
    ASSERT_EQ(halfStops.size(), 2u);
    EXPECT_LT(halfStarts[1].time, halfStops[0].time) << "the second began before the first ended";
    for (auto& e : halfStarts) {
        EXPECT_FALSE(e.voice.loop);
        EXPECT_TRUE(e.voice.oneShot);
    }
}

TEST_F(AudioWorld, StopEndsEveryVoiceOfTheSourceAndPlayRestarts) {
    AudioSource& s = source();
    // Shows that stopping one source leaves another alone. At the last check it has run about 0.32
    // s of its 0.5, so it has not ended by itself.
    AudioSource& other = source();
    s.loop = true;
    s.play();
    s.playOneShot("long");
    other.play();
    step(0.3);
    double before = s.playbackTime();
    EXPECT_GT(before, 0.2);
    s.play(); // restarts from the beginning, as a new voice
    EXPECT_EQ(s.playbackTime(), 0);
    world.frame(kDt);
    auto restarted = events(AudioEvent::Kind::Stop);
    ASSERT_EQ(restarted.size(), 1u);
    EXPECT_EQ(restarted[0].reason, StopReason::Restarted);
    EXPECT_EQ(null->activeVoices().size(), 3u) << "the one-shot plays on";

    s.stop();
    EXPECT_FALSE(s.isPlaying());
    world.frame(kDt);
    auto voices = null->activeVoices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].object, other.object().name());
    auto stops = events(AudioEvent::Kind::Stop);
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[1].reason, StopReason::Stopped);
    EXPECT_EQ(stops[2].reason, StopReason::Stopped);
}

TEST_F(AudioWorld, PlayAndStopInOneFrameStillShowInTheRecord) {
    AudioSource& s = source();
    s.play();
    s.stop();
    // No frame has run, so both entries must be in the record as soon as stop() returns.
    ASSERT_EQ(null->record().size(), 2u);
    EXPECT_EQ(null->record()[0].kind, AudioEvent::Kind::Start);
    EXPECT_EQ(null->record()[1].reason, StopReason::Stopped);
}

TEST_F(AudioWorld, GroupParametersScaleOnlyTheirOwnVoices) {
    AudioSource& effect = source("sounds", "long");
    effect.volume = 0.5f;
    AudioSource& music = source("music", "long");
    effect.loop = music.loop = true;
    effect.play();
    music.play();
    // Volumes are in decibels and act as factors of 10^(dB / 20), multiplied along the way:
    // source, group, master, listener. In the seventh row the effect gets 0.5 * 0.1 * 0.5 = 0.025.
    // In the last, +6 and -6 cancel for the effect, while the music has only the -6, which is
    // 0.50119.
    struct Case {
        float soundVol, musicVol, masterVol, listener;
        float effectGain, musicGain;
    } cases[] = {
        {0, 0, 0, 1, 0.5f, 1},
        {-20, 0, 0, 1, 0.05f, 1},
        {0, -20, 0, 1, 0.5f, 0.1f},
        {-80, 0, 0, 1, 0, 1},
        {0, -100, 0, 1, 0.5f, 0},
        {0, 0, -20, 1, 0.05f, 0.1f},
        {-20, -35, 0, 0.5f, 0.025f, 0.5f * 0.0177828f},
        {+6, 0, -6, 1, 0.5f, 0.50119f},
    };
    for (const Case& c : cases) {
        audio->mixer().setFloat("SoundVol", c.soundVol);
        audio->mixer().setFloat("MusicVol", c.musicVol);
        audio->mixer().setFloat("MasterVol", c.masterVol);
        audio->listener().volume = c.listener;
        world.frame(kDt);
        auto v = null->activeVoices();
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0].group, "sounds");
        EXPECT_EQ(v[1].group, "music");
        // The fixed part of the tolerance serves the rows that expect 0, where a relative part
        // alone would allow nothing; -80 dB is a factor of 0.0001, which times 0.5 falls inside
        // it.
        EXPECT_NEAR(v[0].gain, c.effectGain, 1e-4f + c.effectGain * 1e-4f)
            << c.soundVol << " " << c.musicVol << " " << c.masterVol << " " << c.listener;
        EXPECT_NEAR(v[1].gain, c.musicGain, 1e-4f + c.musicGain * 1e-4f)
            << c.soundVol << " " << c.musicVol << " " << c.masterVol << " " << c.listener;
    }
}

// What the sound manager of a menu scene does: it adds its source at run time, routes it to the
// music group, starts the music, and only then sets loop and volume.
TEST_F(AudioWorld, MenuMusicLoopsAtItsVolumeThroughTheMusicGroup) {
    SceneObject& manager = world.createObject("SoundManager");
    world.frame(kDt);
    audio->mixer().setFloat("SoundVol", -20);
    audio->mixer().setFloat("MusicVol", -20);
    AudioSource& music = manager.add<AudioSource>();
    AudioSource& sounds = manager.add<AudioSource>();
    music.setOutput(audio->mixer().music());
    sounds.setOutput(audio->mixer().sounds());
    music.clip = "menu_music";
    // The Start event is expected to carry the loop and volume set after this call, so the
    // recorded settings have to be taken later than here.
    music.play();
    music.loop = true;
    music.volume = 0.85f;
    step(25); // longer than the tune
    auto starts = events(AudioEvent::Kind::Start, "menu_music");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].voice.loop);
    EXPECT_FLOAT_EQ(starts[0].voice.sourceVolume, 0.85f);
    EXPECT_EQ(starts[0].voice.group, "music");
    // 0.85 from the source times 0.1 for the group's -20 dB.
    EXPECT_NEAR(starts[0].voice.gain, 0.085f, 1e-5f);
    EXPECT_TRUE(events(AudioEvent::Kind::Stop).empty());
    ASSERT_TRUE(active("menu_music"));
    EXPECT_TRUE(music.isPlaying());
    // A one-shot names its own clip, so this source needs none. Its volume is left alone, and the
    // gain is just the group's 0.1.
    sounds.playOneShot("coin");
    world.frame(kDt);
    auto coin = active("coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->group, "sounds");
    EXPECT_NEAR(coin->gain, 0.1f, 1e-5f);
}

TEST_F(AudioWorld, ListenerPauseHoldsEverythingAndVolumeScales) {
    AudioSource& s = source();
    s.play();
    step(0.2);
    const double at = s.playbackTime();
    audio->listener().pause = true;
    step(2);
    EXPECT_TRUE(null->paused());
    EXPECT_EQ(s.playbackTime(), at);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(events(AudioEvent::Kind::Stop).empty());
    s.playOneShot("tick"); // starts held too
    // With the 2 s above this makes 3 s held. Event times run on through a pause, which is why the
    // last check on them expects 3.5 s from start to stop.
    step(1);
    EXPECT_EQ(null->activeVoices().size(), 2u);
    audio->listener().pause = false;
    // Nine frames are enough for the 0.1 s tick but bring the longer clip only to 0.333 s; the 12
    // stepped after that take it to 0.533.
    step(0.15);
    EXPECT_FALSE(null->paused());
    ASSERT_EQ(events(AudioEvent::Kind::Stop, "tick").size(), 1u);
    EXPECT_TRUE(s.isPlaying());
    step(0.2);
    EXPECT_FALSE(s.isPlaying());
    auto stop = events(AudioEvent::Kind::Stop, "half");
    auto start = events(AudioEvent::Kind::Start, "half");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_NEAR(stop[0].time - start[0].time, 0.5 + 3, 1e-3) << "0.5 s of sound and 3 s held";

    audio->listener().volume = 0.25f;
    s.play();
    world.frame(kDt);
    EXPECT_FLOAT_EQ(null->activeVoices().at(0).gain, 0.25f);
    audio->listener().volume = 7; // out of range: full volume
    world.frame(kDt);
    EXPECT_FLOAT_EQ(null->activeVoices().at(0).gain, 1.0f);
}

TEST_F(AudioWorld, SourcePauseHoldsOnlyThatSource) {
    AudioSource& a = source();
    AudioSource& b = source();
    a.play();
    b.play();
    step(0.1);
    a.pause();
    step(1);
    // A paused source does not count as playing, yet its voice stays in the device's list, marked
    // as paused.
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(a.isPaused());
    EXPECT_FALSE(b.isPlaying()) << "b ran on and ended";
    auto v = null->activeVoices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].paused);
    a.unpause();
    EXPECT_TRUE(a.isPlaying());
    // Five counted frames before the pause and 30 now make 35, or 0.583 s, so the clip runs out.
    step(0.5);
    EXPECT_FALSE(a.isPlaying());
}

TEST_F(AudioWorld, VoicesStopWhenTheObjectGoesInactiveOrIsDestroyed) {
    SceneObject& root = world.createObject("root");
    AudioSource& child = source("sounds", "long", &root);
    AudioSource& own = source("music", "long");
    AudioSource& gone = source("sounds", "long");
    for (AudioSource* s : {&child, &own, &gone}) {
        s->loop = true;
        s->play();
        s->playOneShot("long");
    }
    world.frame(kDt);
    ASSERT_EQ(null->activeVoices().size(), 6u);

    root.setActive(false); // a parent going inactive reaches the child
    own.setEnabled(false);
    world.destroy(gone.object());
    world.frame(kDt);
    EXPECT_TRUE(null->activeVoices().empty());
    int deactivated = 0, destroyed = 0;
    for (auto& e : events(AudioEvent::Kind::Stop)) {
        deactivated += e.reason == StopReason::Deactivated;
        destroyed += e.reason == StopReason::SourceGone;
    }
    // Two voices from the child of the inactive parent and two from the disabled component share
    // one reason; the destroyed object's two have their own.
    EXPECT_EQ(deactivated, 4);
    EXPECT_EQ(destroyed, 2);

    // Inactive sources cannot start anything.
    child.play();
    child.playOneShot("tick");
    world.frame(kDt);
    EXPECT_TRUE(null->activeVoices().empty());
    EXPECT_FALSE(child.isPlaying());
}

TEST_F(AudioWorld, OffAndOnAgainInOneFrameStillStops) {
    AudioSource& s = source("music", "long");
    s.loop = true;
    s.play();
    world.frame(kDt);
    s.object().setActive(false);
    s.object().setActive(true);
    // The voice must end at setActive(false) itself. A check made once a frame would find the
    // object active again and miss the change.
    EXPECT_FALSE(s.isPlaying());
    world.frame(kDt);
    EXPECT_TRUE(null->activeVoices().empty());
    ASSERT_EQ(events(AudioEvent::Kind::Stop).size(), 1u);
    EXPECT_EQ(events(AudioEvent::Kind::Stop)[0].reason, StopReason::Deactivated);
}

TEST_F(AudioWorld, PlayOnEnabledPlaysEachTimeTheObjectBecomesActive) {
    SceneObject& o = world.createObject("horn");
    // Inactive first, so that clip and playOnEnabled are set before the source becomes active for
    // the first time.
    o.setActive(false);
    AudioSource& s = o.add<AudioSource>();
    s.clip = "tick";
    s.playOnEnabled = true;
    world.frame(kDt);
    EXPECT_TRUE(null->record().empty());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    step(0.5);
    o.setActive(false);
    o.setActive(true);
    world.frame(kDt);
    EXPECT_EQ(events(AudioEvent::Kind::Start, "tick").size(), 2u);
}

// A scene file fills the source through its registered fields.
TEST_F(AudioWorld, SceneFieldsReachTheSource) {
    registerAudioTypes();
    const ClassInfo* info = ClassRegistry::instance().find("AudioSource");
    ASSERT_TRUE(info);
    SceneObject& o = world.createObject("radio");
    // Kept inactive while the fields are filled in: with playOnEnabled among them, going active is
    // what starts the sound, and by then clip, volume and group must be in place.
    o.setActive(false);
    auto component = info->create();
    // Fetched before the move below, after which component can no longer be used to reach the
    // source.
    auto* s = dynamic_cast<AudioSource*>(component.get());
    ASSERT_TRUE(s);
    o.attach(std::move(component));
    struct Field {
        const char* name;
        FieldValue value;
    } fields[] = {{"clip", std::string("half")},
                  {"loop", true},
                  {"volume", 0.4f},
                  {"output", std::string("music")},
                  {"playOnEnabled", true}};
    for (auto& f : fields) {
        const FieldInfo* fi = info->field(f.name);
        ASSERT_TRUE(fi) << f.name;
        fi->set(*s, f.value);
    }
    o.setActive(true);
    world.frame(kDt);
    auto v = active("half");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->loop);
    EXPECT_FLOAT_EQ(v->sourceVolume, 0.4f);
    EXPECT_EQ(v->group, "music");
    EXPECT_TRUE(world.callOp(*s, "stop"));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(world.callOp(*s, "playOneShot", std::string("tick")));
    world.frame(kDt);
    EXPECT_TRUE(active("tick"));
}

TEST_F(AudioWorld, MissingClipOrGroupIsLoggedAndNeverCrashes) {
    AudioSource& s = source("sounds", "no_such_clip");
    // Three of these four requests name the absent clip, and the log may hold only one line for
    // it.
    s.play();
    s.play();
    s.playOneShot("no_such_clip");
    s.playOneShot(std::shared_ptr<const AudioClip>{});
    world.frame(kDt);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(null->record().empty());
    int lines = 0;
    for (auto& l : Log::lines()) lines += l.find("sound \"no_such_clip\"") != std::string::npos;
    EXPECT_EQ(lines, 1);

    // An unknown group is logged but does not silence the source: its voice goes to the master
    // group instead.
    AudioSource& lost = source("effects", "tick");
    lost.play();
    world.frame(kDt);
    EXPECT_TRUE(Log::contains("no mixer group \"effects\""));
    auto v = active("tick");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->group, "master");
}

TEST_F(AudioWorld, TooManyVoicesStopTheOldestOneShot) {
    AudioSource& s = source("sounds", "long");
    s.play();
    // The main voice and kMaxVoices one-shots are one too many. The main voice was started first,
    // so choosing purely by age would end it; the one evicted has to be a one-shot.
    for (size_t i = 0; i < AudioSystem::kMaxVoices; ++i) s.playOneShot("long");
    world.frame(kDt);
    EXPECT_EQ(null->activeVoices().size(), AudioSystem::kMaxVoices);
    EXPECT_TRUE(s.isPlaying()) << "the main voice outlives a crowd of one-shots";
    auto stops = events(AudioEvent::Kind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].reason, StopReason::Evicted);
    EXPECT_TRUE(stops[0].voice.oneShot);
}

// Uses no fixture, as SetUp would add an AudioSystem. In a world that has none, both calls must be
// harmless and leave the source not playing.
TEST(AudioWithoutSystem, SourcesDoNothing) {
    World world;
    AudioSource& s = world.createObject("lonely").add<AudioSource>();
    s.clip = "click";
    s.play();
    s.playOneShot("click");
    world.frame(kDt);
    EXPECT_FALSE(s.isPlaying());
}

} // namespace
} // namespace fl
