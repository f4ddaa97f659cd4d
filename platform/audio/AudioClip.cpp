/*
 * Decodes a WAV image in memory into an immutable clip. fromWav() checks the RIFF header, then
 * walks the chunks in file order: readFormat() must accept the fmt chunk before the data chunk can
 * be cut into frames. The first data chunk ends the walk, so whatever follows it is not looked at.
 * Each failure fills the caller's error text and gives null.
 */
#include "platform/audio/AudioClip.h"

#include <cstring>
#include <optional>

namespace fl {

// Bad arguments are replaced, not reported: a rate of zero or less becomes 1, which keeps
// duration() from dividing by zero, and a channel count other than 2 becomes mono. frames_ is
// declared before samples_, so it is counted before the vector is moved; keep that order.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate > 0 ? sampleRate : 1),
      channels_(channels == 2 ? 2 : 1),
      frames_(static_cast<int64_t>(samples.size()) / (channels == 2 ? 2 : 1)),
      samples_(std::move(samples)) {
    samples_.resize(static_cast<size_t>(frames_ * channels_)); // drop a half frame
}

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMinRate = 4000;
constexpr uint32_t kMaxRate = 192000;

// WAV numbers are little-endian; building them byte by byte works on any host and at any
// alignment.
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p) {
    // The casts come before the shifts because a top byte of 128 or more, shifted by 24 as a
    // signed int, would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool isId(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}
// Makes a chunk id printable for error messages: bytes outside plain ASCII become '?'.
std::string idText(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(p[i]);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

struct Format {
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint16_t blockAlign;
    uint16_t bits;
};

// The format chunk must describe 16-bit integer PCM with one or two channels.
std::optional<Format> readFormat(const uint8_t* p, uint32_t size, std::string& error) {
    // The caller has already checked that size bytes are there; this check covers the fixed fields
    // read below, which end at byte 16.
    if (size < 16) {
        error = "fmt chunk is " + std::to_string(size) + " bytes, needs at least 16";
        return std::nullopt;
    }
    Format f{u16(p), u16(p + 2), u32(p + 4), u16(p + 12), u16(p + 14)};
    uint16_t tag = f.tag;
    if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (size < 40) {
            error = "extensible fmt chunk is " + std::to_string(size) + " bytes, needs 40";
            return std::nullopt;
        }
        tag = u16(p + 24);
    }
    if (tag == kFormatFloat) {
        error = "float samples; only 16-bit integer PCM is supported";
        return std::nullopt;
    }
    if (tag != kFormatPcm) {
        error = "format " + std::to_string(tag) + " is not PCM; only 16-bit PCM is supported";
        return std::nullopt;
    }
    if (f.channels != 1 && f.channels != 2) {
        error = std::to_string(f.channels) + " channels; only mono and stereo are supported";
        return std::nullopt;
    }
    if (f.bits != 16) {
        error = std::to_string(f.bits) + "-bit samples; only 16-bit PCM is supported";
        return std::nullopt;
    }
    // Stereo must give 4 and mono 2. This also guarantees that fromWav() never divides by a zero
    // block size.
    if (f.blockAlign != f.channels * 2) {
        error = "block size " + std::to_string(f.blockAlign) + " does not match " +
                std::to_string(f.channels) + " channels of 16 bits";
        return std::nullopt;
    }
    if (f.rate < kMinRate || f.rate > kMaxRate) {
        error = "sample rate " + std::to_string(f.rate) + " Hz is out of range (" +
                std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) + ")";
        return std::nullopt;
    }
    return f;
}

} // namespace

std::shared_ptr<const AudioClip>
AudioClip::fromWav(std::string name, std::span<const uint8_t> bytes, std::string& error) {
    const uint8_t* b = bytes.data();
    const uint64_t size = bytes.size();
    if (size < 12 || !isId(b, "RIFF") || !isId(b + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    // The RIFF size leaves out its own first 8 bytes: a file of 44 bytes says 36. Bytes after
    // riffEnd are ignored. The sum is done in 64 bits so that a huge size cannot wrap around.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(u32(b + 4));
    if (riffEnd > size) {
        error = "file is " + std::to_string(size) + " bytes but its RIFF header says " +
                std::to_string(riffEnd) + " (truncated?)";
        return nullptr;
    }
    std::optional<Format> format;
    uint64_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const uint8_t* chunk = b + pos;
        const uint64_t chunkSize = u32(chunk + 4);
        const uint64_t body = pos + 8;
        // This check comes before any use of the body, so the branches below may read all
        // chunkSize bytes. The loop condition keeps body at or below riffEnd, so the subtraction
        // in the message cannot wrap.
        if (body + chunkSize > riffEnd) {
            error = (isId(chunk, "data") ? std::string("truncated data chunk")
                                         : "chunk '" + idText(chunk) + "'") +
                    ": it claims " + std::to_string(chunkSize) + " bytes, " +
                    std::to_string(riffEnd - body) + " are left";
            return nullptr;
        }
        if (isId(chunk, "fmt ")) {
            if (format) {
                error = "two fmt chunks";
                return nullptr;
            }
            format = readFormat(b + body, static_cast<uint32_t>(chunkSize), error);
            if (!format) return nullptr;
        } else if (isId(chunk, "data")) {
            if (!format) {
                error = "data chunk comes before the fmt chunk";
                return nullptr;
            }
            // 10 bytes of stereo at 4 bytes a frame give 2 frames, so 4 samples are read and the
            // last 2 bytes are dropped.
            const uint64_t frames = chunkSize / format->blockAlign; // a trailing half frame goes
            if (frames == 0) {
                error = "data chunk holds no samples";
                return nullptr;
            }
            std::vector<int16_t> samples(frames * format->channels);
            const uint8_t* d = b + body;
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(u16(d + 2 * i));
            return std::make_shared<const AudioClip>(std::move(name),
                                                     static_cast<int>(format->rate),
                                                     format->channels, std::move(samples));
        }
        // A chunk of 5 bytes is followed by one pad byte, so the next header starts 6 bytes after
        // the body. Unknown chunks are skipped this way too.
        pos = body + chunkSize + (chunkSize & 1); // chunks are padded to an even size
    }
    error = format ? "no data chunk" : "no fmt chunk";
    return nullptr;
}

} // namespace fl
