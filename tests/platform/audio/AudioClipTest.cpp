/*
 * Checks how WAV bytes become an AudioClip and how AudioClipLibrary hands clips out by name. The
 * Wav struct describes a small file whose fields a test can bend, and its bytes() turns that into
 * a byte vector, which goes straight to AudioClip::fromWav or onto disk for the library to load.
 * The library tests judge the log as well as the returned clip, and the log is shared state, so it
 * is cleared before lines are counted. The last test loads the game's real sounds and holds them
 * to a format, a loudness and a length.
 */
#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/Log.h"
#include "tests/support/Assets.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fl {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// RIFF numbers are little-endian, so the low byte goes first: 22050 is 0x5622 and is stored as 22
// 56.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// The parts of a WAV file a test may bend.
struct Wav {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlign = -1; // -1: channels * bits / 8
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    bool fmtFirst = true;
    bool withFmt = true;
    bool withData = true;
    Bytes extraChunk;      // whole chunk(s) put before the data
    // Signed and 64 bits wide, so that -1 can mean unset while any 32-bit size, 0xFFFFFFFF
    // included, can still be written.
    int64_t dataSize = -1; // -1: the real size
    int64_t riffSize = -1; // -1: the real size
    size_t cut = 0;        // bytes dropped from the end
    // Both the size written in the chunk header and the length the body is made to have.
    uint32_t fmtSize = 16;

    // Sizes are worked out before the cut, so the headers go on describing the whole file. With
    // the defaults the body is 4 bytes of form type, 24 of fmt and 20 of data: a RIFF size of 48
    // in a file of 56 bytes.
    Bytes bytes() const {
        Bytes fmt;
        putId(fmt, "fmt ");
        put32(fmt, fmtSize);
        put16(fmt, tag);
        put16(fmt, channels);
        put32(fmt, rate);
        // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes a frame. An override feeds the byte rate too,
        // so those two fields stay in step.
        const uint32_t align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
        put32(fmt, rate * align);
        put16(fmt, align);
        put16(fmt, bits);
        while (fmt.size() < 8 + fmtSize) fmt.push_back(0);
        // The loop above can only lengthen the chunk; this shortens it. A fmtSize of 12 leaves 20
        // bytes and loses the block align and the bits per sample.
        fmt.resize(8 + fmtSize);
        Bytes data;
        putId(data, "data");
        // An override changes only the number in the header; the samples are still written in
        // full, two bytes each whatever bits says.
        put32(data, dataSize >= 0 ? static_cast<uint32_t>(dataSize)
                                  : static_cast<uint32_t>(samples.size() * 2));
        for (int16_t s : samples) put16(data, static_cast<uint16_t>(s));
        Bytes body;
        putId(body, "WAVE");
        auto append = [&](const Bytes& x) { body.insert(body.end(), x.begin(), x.end()); };
        if (withFmt && fmtFirst) append(fmt);
        append(extraChunk);
        if (withData) append(data);
        if (withFmt && !fmtFirst) append(fmt);
        Bytes out;
        putId(out, "RIFF");
        // Counts what follows this field, so the four bytes of WAVE are in it and the eight of the
        // RIFF header are not.
        put32(out,
              riffSize >= 0 ? static_cast<uint32_t>(riffSize) : static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        // Clamped so that a cut longer than the file leaves it empty instead of wrapping the
        // unsigned subtraction.
        out.resize(out.size() - std::min(cut, out.size()));
        return out;
    }
};

Wav stereo() {
    Wav w;
    w.channels = 2;
    w.rate = 44100;
    return w;
}
// The 24 bytes added to the fmt body are zero filler, so the sub-format is not PCM until the test
// patches the finished bytes.
Wav extensible() {
    Wav w;
    w.tag = 0xFFFE;
    w.fmtSize = 40;
    return w;
}

TEST(AudioClip, ReadsPcmWav) {
    struct Case {
        const char* what;
        Wav wav;
        int channels;
        int rate;
        int64_t frames;
    } cases[] = {
        {"mono", Wav{}, 1, 22050, 6},
        {"stereo", stereo(), 2, 44100, 3},
        {"extensible header with PCM sub-format", extensible(), 1, 22050, 6},
    };
    for (auto& c : cases) {
        Wav w = c.wav;
        if (w.tag == 0xFFFE) {
            // Sub-format GUID starts at byte 24 of the fmt body: PCM.
            Bytes b = w.bytes();
            // 12 bytes of RIFF header and form type, then 8 of chunk id and size, put the fmt body
            // at 20 and the sub-format at 44.
            b[12 + 8 + 24] = 1;
            std::string error;
            auto clip = AudioClip::fromWav("x", b, error);
            ASSERT_TRUE(clip) << c.what << ": " << error;
            EXPECT_EQ(clip->frames(), c.frames);
            continue;
        }
        std::string error;
        auto clip = AudioClip::fromWav("x", w.bytes(), error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->sampleRate(), c.rate) << c.what;
        EXPECT_EQ(clip->frames(), c.frames) << c.what;
        EXPECT_EQ(clip->samples(), w.samples) << c.what;
        EXPECT_DOUBLE_EQ(clip->duration(), static_cast<double>(c.frames) / c.rate);
    }
}

TEST(AudioClip, SkipsOtherChunksWithTheirPadding) {
    Wav w;
    Bytes list;
    putId(list, "LIST");
    put32(list, 5); // odd: one pad byte follows
    // Five bytes of content and the pad. A reader that stepped by the stated size alone would land
    // on the pad and miss the data chunk by one byte.
    for (int i = 0; i < 6; ++i) list.push_back('a');
    w.extraChunk = list;
    std::string error;
    auto clip = AudioClip::fromWav("x", w.bytes(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), w.samples);

    Wav half; // a data chunk ending in half a stereo frame keeps the whole frames
    half.channels = 2;
    // Ten bytes of data at 4 a frame: two whole frames take 8, and the fifth sample is left over.
    half.samples = {1, 2, 3, 4, 5};
    clip = AudioClip::fromWav("x", half.bytes(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 2);
}

TEST(AudioClip, RefusesWhatIsNotSixteenBitPcm) {
    auto with = [](auto change) {
        Wav w;
        change(w);
        return w.bytes();
    };
    Bytes bare = {'R', 'I', 'F', 'F'};
    Bytes wrongForm = Wav{}.bytes();
    wrongForm[8] = 'A';
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"just RIFF", bare, "not a RIFF/WAVE file"},
        {"not RIFF", Bytes(64, 'x'), "not a RIFF/WAVE file"},
        {"RIFF but not WAVE", wrongForm, "not a RIFF/WAVE file"},
        {"truncated data chunk", with([](Wav& w) {
             w.dataSize = 1000;
             w.riffSize = -1;
         }),
         "truncated data chunk"},
        {"file cut short", with([](Wav& w) { w.cut = 3; }), "truncated"},
        {"riff size past the end", with([](Wav& w) { w.riffSize = 5000; }), "RIFF header says"},
        {"8-bit", with([](Wav& w) { w.bits = 8; }), "8-bit samples"},
        {"24-bit", with([](Wav& w) { w.bits = 24; }), "24-bit samples"},
        {"float", with([](Wav& w) {
             w.tag = 3;
             w.bits = 32;
         }),
         "float samples"},
        {"compressed", with([](Wav& w) { w.tag = 2; }), "not PCM"},
        {"zero channels", with([](Wav& w) {
             w.channels = 0;
             // The derived block size would be 0 here; setting 2 leaves the channel count as the
             // thing to object to.
             w.blockAlign = 2;
         }),
         "0 channels"},
        {"three channels", with([](Wav& w) { w.channels = 3; }), "3 channels"},
        {"block size mismatch", with([](Wav& w) { w.blockAlign = 4; }), "block size"},
        {"rate zero", with([](Wav& w) { w.rate = 0; }), "sample rate"},
        {"short fmt", with([](Wav& w) { w.fmtSize = 12; }), "fmt chunk is 12 bytes"},
        {"data before fmt", with([](Wav& w) { w.fmtFirst = false; }), "before the fmt"},
        {"no fmt", with([](Wav& w) { w.withFmt = false; }), "before the fmt"},
        {"no data", with([](Wav& w) { w.withData = false; }), "no data chunk"},
        {"empty data", with([](Wav& w) { w.samples.clear(); }), "no samples"},
        {"huge chunk size", with([](Wav& w) { w.dataSize = 0xFFFFFFFF; }), "truncated data chunk"},
    };
    for (auto& c : cases) {
        std::string error;
        auto clip = AudioClip::fromWav("x", c.bytes, error);
        EXPECT_FALSE(clip) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
    // Every prefix of a good file is refused or read, and never read past its end (ASan).
    const Bytes good = Wav{}.bytes();
    // Stops at 55 of the 56 bytes, so every prefix lacks at least the last one and must be
    // refused. Each is copied into a vector of its own, so that a read past its end leaves the
    // vector's data.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string error;
        Bytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(AudioClip::fromWav("x", prefix, error)) << n << " bytes";
    }
}

class ClipLibraryTest : public ::testing::Test {
  protected:
    // The log outlives a single test, so lines left by an earlier one would be counted by
    // errorLines().
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    void write(const std::string& name, const Bytes& b) {
        std::ofstream(dir / (name + ".wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static size_t errorLines() {
        size_t n = 0;
        for (auto& l : Log::lines()) n += l.rfind("error: ", 0) == 0;
        return n;
    }
    test::TempDir tmp{"audio"};
    // Initialised from tmp, so it must be declared after it: members are built in order of
    // declaration.
    const fs::path& dir = tmp.path();
};

TEST_F(ClipLibraryTest, LoadsByNameAndKeepsIt) {
    write("beep", Wav{}.bytes());
    AudioClipLibrary lib(dir);
    auto a = lib.get("beep");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "beep");
    fs::remove(dir / "beep.wav");
    EXPECT_EQ(lib.get("beep"), a) << "the second get comes from the cache";
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(ClipLibraryTest, BadOrMissingFileLogsOneLineAndStaysAbsent) {
    Wav eightBit;
    eightBit.bits = 8;
    write("eight", eightBit.bytes());
    write("junk", Bytes(100, 'j'));
    Wav cut;
    cut.dataSize = 4000;
    write("cut", cut.bytes());
    AudioClipLibrary lib(dir);
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"missing", "cannot read it"},    {"eight", "8-bit samples"},
        {"junk", "not a RIFF/WAVE file"}, {"cut", "truncated data chunk"},
        {"../escape", "not a clip name"}, {".hidden", "not a clip name"},
    };
    for (auto& c : cases) {
        Log::clear();
        EXPECT_FALSE(lib.get(c.name)) << c.name;
        // The second get must fail without a new line, so the library has to remember failures as
        // well as clips.
        EXPECT_FALSE(lib.get(c.name)) << c.name;
        ASSERT_EQ(errorLines(), 1u) << c.name << ": one line, not one per use";
        const std::string line = Log::lines().back();
        EXPECT_NE(line.find(std::string("sound \"") + c.name + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.error), std::string::npos) << line;
    }
    Log::clear();
    EXPECT_FALSE(lib.get(""));
    EXPECT_EQ(errorLines(), 0u) << "no clip set is not an error";
}

using test::assets;

// The game's own clips: 16-bit mono at 22050 Hz, short enough to keep the assets small.
TEST(GameClips, AllLoad) {
    Log::setQuiet(true);
    Log::clear();
    AudioClipLibrary lib(assets() / "sounds");
    const char* names[] = {"click",
                           "popup",
                           "coin",
                           "star",
                           "success",
                           "fail",
                           "siren",
                           "engine",
                           "menu_music",
                           "mission_music_0",
                           "mission_music_1",
                           "crash",
                           "water"};
    for (const char* n : names) {
        auto clip = lib.get(n);
        ASSERT_TRUE(clip) << n << ": " << (Log::lines().empty() ? "" : Log::lines().back());
        EXPECT_EQ(clip->channels(), 1) << n;
        EXPECT_EQ(clip->sampleRate(), 22050) << n;
        EXPECT_GT(clip->duration(), 0.04) << n;
        int peak = 0;
        // Widened to int because the magnitude of -32768 does not fit in 16 bits. The peak asked
        // for below is about a quarter of full scale.
        for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << n << " is audible";
    }
    // The upper limit matters to the menu music test for AudioSource, which steps 25 seconds to
    // get past the end of the tune.
    for (const char* n : {"menu_music", "mission_music_0", "mission_music_1"}) {
        double d = lib.get(n)->duration();
        EXPECT_GE(d, 8.0) << n;
        EXPECT_LE(d, 12.0) << n;
    }
}

} // namespace
} // namespace fl
