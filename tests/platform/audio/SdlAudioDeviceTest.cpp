#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fl {
namespace {
namespace fs = std::filesystem;

std::shared_ptr<const AudioClip> clip(std::vector<int16_t> samples, int channels = 1,
                                      int rate = 48000) {
    return std::make_shared<const AudioClip>("c", rate, channels, std::move(samples));
}

MixVoice voice(uint64_t id, std::shared_ptr<const AudioClip> c, float gain, bool loop = false) {
    MixVoice v;
    v.info.id = id;
    v.info.gain = gain;
    v.info.loop = loop;
    v.clip = std::move(c);
    return v;
}

std::shared_ptr<const MixSnapshot> snapshot(std::vector<MixVoice> voices, bool paused = false) {
    auto s = std::make_shared<MixSnapshot>();
    s->voices = std::move(voices);
    s->paused = paused;
    return s;
}

std::vector<int16_t> mixed(SdlAudioDevice& d, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames * d.channels()), 12345);
    d.mix(out.data(), frames);
    return out;
}

// The mixing routine, called directly: nothing is opened.
TEST(SdlAudioMix, VoicesSumAndClamp) {
    const auto level = [](int16_t v) { return clip(std::vector<int16_t>(64, v)); };
    struct Case {
        const char* what;
        std::vector<MixVoice> voices;
        bool paused;
        int16_t expected;
    } cases[] = {
        {"nothing", {}, false, 0},
        {"one voice", {voice(1, level(8000), 1)}, false, 8000},
        {"gain scales", {voice(1, level(8000), 0.5f)}, false, 4000},
        {"two sum", {voice(1, level(8000), 1), voice(2, level(4000), 1)}, false, 12000},
        {"sum past the top clamps",
         {voice(1, level(20000), 1), voice(2, level(20000), 1)},
         false,
         32767},
        {"sum past the bottom clamps",
         {voice(1, level(-20000), 1), voice(2, level(-30000), 1)},
         false,
         -32767},
        {"opposite cancel", {voice(1, level(9000), 1), voice(2, level(-9000), 1)}, false, 0},
        {"listener paused", {voice(1, level(8000), 1)}, true, 0},
    };
    for (auto& c : cases) {
        SdlAudioDevice d(48000, 2);
        d.submit(snapshot(c.voices, c.paused));
        auto out = mixed(d, 32);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], c.expected, 1) << c.what << " at " << i;
    }
}

TEST(SdlAudioMix, VoiceEndsOrLoopsAndKeepsItsPlayhead) {
    SdlAudioDevice d(48000, 1);
    auto ramp = clip({100, 200, 300, 400});
    d.submit(snapshot({voice(1, ramp, 1), voice(2, ramp, 1, true)}));
    auto out = mixed(d, 6);
    // Voice 1 plays once and falls silent; voice 2 wraps.
    std::vector<int16_t> want = {200, 400, 600, 800, 100, 200};
    EXPECT_EQ(out, want);
    // A new snapshot with the same voices: they go on from where they were.
    d.submit(snapshot({voice(1, ramp, 1), voice(2, ramp, 1, true)}));
    out = mixed(d, 3);
    want = {300, 400, 100};
    EXPECT_EQ(out, want);
    // A voice that left the snapshot is forgotten; coming back with a new id it starts anew.
    d.submit(snapshot({voice(3, ramp, 1)}));
    out = mixed(d, 2);
    want = {100, 200};
    EXPECT_EQ(out, want);
    // A paused voice holds its place.
    MixVoice held = voice(3, ramp, 1);
    held.info.paused = true;
    d.submit(snapshot({held}));
    EXPECT_EQ(mixed(d, 2), (std::vector<int16_t>{0, 0}));
    d.submit(snapshot({voice(3, ramp, 1)}));
    EXPECT_EQ(mixed(d, 2), (std::vector<int16_t>{300, 400}));
}

TEST(SdlAudioMix, ResamplesAndMapsChannels) {
    // A 24 kHz clip on a 48 kHz device: every other output frame lies halfway between two.
    SdlAudioDevice mono(48000, 1);
    mono.submit(snapshot({voice(1, clip({0, 1000, 2000, 3000}, 1, 24000), 1)}));
    EXPECT_EQ(mixed(mono, 6), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500}));

    // A mono clip feeds both channels; a stereo clip keeps its sides; on a mono device a stereo
    // clip is the average of its sides.
    SdlAudioDevice stereo(48000, 2);
    stereo.submit(
        snapshot({voice(1, clip({1000, 2000}), 1), voice(2, clip({10, 20, 30, 40}, 2), 1)}));
    EXPECT_EQ(mixed(stereo, 2), (std::vector<int16_t>{1010, 1020, 2030, 2040}));
    SdlAudioDevice down(48000, 1);
    down.submit(snapshot({voice(1, clip({100, 300, -50, -150}, 2), 1)}));
    EXPECT_EQ(mixed(down, 2), (std::vector<int16_t>{200, -100}));

    // A voice the mixer has not heard of starts where the main thread has it.
    SdlAudioDevice late(48000, 1);
    MixVoice v = voice(9, clip({1, 2, 3, 4, 5, 6}, 1, 48000), 1);
    v.position = 3.0 / 48000;
    late.submit(snapshot({v}));
    EXPECT_EQ(mixed(late, 3), (std::vector<int16_t>{4, 5, 6}));
}

// The sound card path end to end, on SDL's file-writing driver: the callback thread mixes what
// the main thread plays. Run under ThreadSanitizer, this is the check that the two threads
// share nothing but the snapshot.
TEST(SdlAudioDevice, CallbackThreadPlaysWhatTheGamePlays) {
    const fs::path out =
        fs::temp_directory_path() / ("fl-audio-disk-" + std::to_string(::getpid()));
    fs::remove(out);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    Log::setQuiet(true);
    {
        World world;
        AudioSettings settings;
        settings.soundCard = true;
        settings.sampleRate = 22050;
        AudioSystem& audio = world.add(std::make_unique<AudioSystem>(settings));
        if (audio.device().name() != "sdl") GTEST_SKIP() << "SDL has no disk audio driver here";
        audio.clips().add(
            std::make_shared<const AudioClip>("hum", 22050, 1, std::vector<int16_t>(22050, 12000)));
        AudioSource& s = world.createObject("hum").add<AudioSource>();
        s.clip = "hum";
        s.loop = true;
        s.play();
        // Keep the game busy changing what plays while the callback mixes, until the file
        // holds sound (or a generous limit passes).
        bool heard = false;
        for (int i = 0; i < 1000 && !heard; ++i) {
            world.frame(1.0f / 60);
            s.volume = (i % 2) ? 1.0f : 0.5f;
            if (i % 7 == 0) s.playOneShot("hum", 0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::ifstream in(out, std::ios::binary);
            int16_t sample = 0;
            while (in.read(reinterpret_cast<char*>(&sample), 2))
                if (sample > 3000) {
                    heard = true;
                    break;
                }
        }
        EXPECT_TRUE(heard) << "the callback never mixed the clip into " << out;
    }
    fs::remove(out);
}

TEST(SdlAudioDevice, NoSoundCardFallsBackToTheNullDevice) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::setQuiet(true);
    Log::clear();
    World world;
    AudioSettings settings;
    settings.soundCard = true;
    AudioSystem& audio = world.add(std::make_unique<AudioSystem>(settings));
    EXPECT_EQ(audio.device().name(), "null");
    EXPECT_TRUE(Log::contains("playing silently"));
    AudioSource& s = world.createObject("o").add<AudioSource>();
    auto c = clip(std::vector<int16_t>(4800, 1));
    audio.clips().add(c);
    s.clip = c->name();
    s.play();
    world.frame(1.0f / 60);
    EXPECT_TRUE(s.isPlaying());
}

TEST(SdlAudioDevice, HeadlessNeverOpensTheSoundCard) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    World world;
    AudioSystem& audio = world.add(std::make_unique<AudioSystem>(AudioSettings{}));
    EXPECT_EQ(audio.device().name(), "null");
}

} // namespace
} // namespace fl
