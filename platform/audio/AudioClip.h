#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fl {

// A sound loaded into memory: 16-bit samples, mono or stereo (interleaved), at the rate of its
// file. Immutable once made, so the mixing thread may read it while the main thread plays it.
class AudioClip {
  public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    // Reads a 16-bit PCM WAV image (RIFF/WAVE with "fmt " and "data" chunks). Anything else, or
    // a chunk that runs past the end of the bytes, gives null and says why in `error`.
    static std::shared_ptr<const AudioClip>
    fromWav(std::string name, std::span<const uint8_t> bytes, std::string& error);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double duration() const { return static_cast<double>(frames_) / sampleRate_; }
    // Interleaved: frame f, channel c is samples()[f * channels() + c].
    const std::vector<int16_t>& samples() const { return samples_; }

  private:
    std::string name_;
    int sampleRate_;
    int channels_;
    int64_t frames_;
    std::vector<int16_t> samples_;
};

} // namespace fl
