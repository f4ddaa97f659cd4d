/*
 * Mixes snapshots from the main thread into SDL's output buffer on the callback thread. submit
 * leaves a snapshot in pending_, and the next mix swaps it into current_ under the mutex, so
 * mixing itself runs without the lock. Playheads are matched to voices by id and persist across
 * snapshots, so a gain change does not disturb the position. open must succeed before SDL calls
 * mix.
 */
#include "platform/audio/SdlAudioDevice.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>

namespace fl {

namespace {
void SDLCALL audioCallback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // SDL gives the length in bytes and a sample takes two: 4096 bytes in stereo are 1024 frames.
    const int frameBytes = 2 * self->channels();
    self->mix(reinterpret_cast<int16_t*>(stream), len / frameBytes);
}
} // namespace

// A rate that is not positive becomes 48000, and any channel count but 1 becomes 2.
SdlAudioDevice::SdlAudioDevice(int sampleRate, int channels)
    : rate_(sampleRate > 0 ? sampleRate : 48000), channels_(channels == 1 ? 1 : 2) {
    heads_.reserve(64);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ == 0) return;
    // Closing comes first, as it waits for a running callback; the subsystem is released only
    // after that, matching the one successful init in open().
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::open(std::string& error) {
    if (device_ != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio driver (") + SDL_GetError() + ")";
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels_);
    want.samples = 1024;
    want.callback = audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        error = std::string("no sound card (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The callback thread exists but is paused; the device lock orders these writes before it
    // first runs.
    SDL_LockAudioDevice(id);
    device_ = id;
    rate_ = have.freq;
    // Reserved for a full buffer so that assign() in the callback need not allocate.
    accumulator_.reserve(static_cast<size_t>(have.samples) * channels_);
    SDL_UnlockAudioDevice(id);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void SdlAudioDevice::submit(std::shared_ptr<const MixSnapshot> snapshot) {
    std::shared_ptr<const MixSnapshot> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(pending_); // the one the mixer let go of, or one it never saw
        pending_ = std::move(snapshot);
        pendingFresh_ = true;
    }
    // `old` is released here, on the main thread, outside the lock.
}

void SdlAudioDevice::mix(int16_t* out, int frames) {
    if (frames <= 0) return;
    {
        std::lock_guard lock(mutex_);
        // Without the flag, a second callback between two submits would swap the old snapshot back
        // in.
        if (pendingFresh_) {
            // The previous snapshot goes back for the main thread to release.
            std::swap(current_, pending_);
            pendingFresh_ = false;
        }
    }
    const size_t n = static_cast<size_t>(frames) * channels_;
    // Starts from zero, so having no snapshot or a paused one yields silence while the playheads
    // stay where they are.
    accumulator_.assign(n, 0.0f);
    if (current_ && !current_->paused) {
        for (auto& h : heads_) h.seen = false;
        for (const MixVoice& v : current_->voices) {
            auto it = std::find_if(heads_.begin(), heads_.end(),
                                   [&](const Playhead& h) { return h.id == v.info.id; });
            if (it == heads_.end()) {
                // A voice this thread has not heard yet starts where the main thread has it.
                const double start = v.clip ? v.position * v.clip->sampleRate() : 0;
                // Seconds become clip frames: 0.5 s at 44100 Hz is frame 22050. The push may
                // reallocate, so the iterator is taken anew.
                heads_.push_back({v.info.id, start, false, true});
                it = heads_.end() - 1;
            }
            it->seen = true;
            // A paused voice is still marked seen and keeps its playhead. The done mark keeps a
            // finished clip from restarting while the snapshot still lists it.
            if (!v.info.paused && !it->done && v.clip) mixVoice(v, *it, frames);
        }
        std::erase_if(heads_, [](const Playhead& h) { return !h.seen; });
    }
    for (size_t i = 0; i < n; ++i) {
        // Clamped after summing: two voices at 0.8 make 1.6, which becomes 1 and is written as
        // 32767 instead of wrapping around.
        const float s = std::clamp(accumulator_[i], -1.0f, 1.0f);
        out[i] = static_cast<int16_t>(std::lrint(s * 32767.0f));
    }
}

void SdlAudioDevice::mixVoice(const MixVoice& voice, Playhead& head, int frames) {
    const AudioClip& clip = *voice.clip;
    const int16_t* s = clip.samples().data();
    const int64_t count = clip.frames();
    const int cc = clip.channels();
    // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz device advances by 0.5, so every
    // second output frame falls between two samples.
    const double step = static_cast<double>(clip.sampleRate()) / rate_;
    const float gain = voice.info.gain / 32768.0f;
    const bool loop = voice.info.loop;
    // One channel of a clip frame; a stereo clip into a mono output is the average of both.
    auto at = [&](int64_t f, int ch) -> float {
        const int16_t* p = s + f * cc;
        if (cc == 1) return p[0];
        if (channels_ == 1) return 0.5f * (static_cast<float>(p[0]) + p[1]);
        return p[ch % 2];
    };
    float* acc = accumulator_.data();
    for (int i = 0; i < frames; ++i) {
        if (head.frame >= static_cast<double>(count)) {
            if (!loop) {
                head.done = true;
                return;
            }
            // The fraction survives the wrap: frame 100.5 of 100 becomes 0.5.
            head.frame = std::fmod(head.frame, static_cast<double>(count));
        }
        const int64_t f0 = static_cast<int64_t>(head.frame);
        const float t = static_cast<float>(head.frame - static_cast<double>(f0));
        // The neighbour to interpolate with: past the last frame it is the first one when looping,
        // for a smooth seam, otherwise the last frame again, which avoids reading beyond the
        // samples.
        const int64_t f1 = f0 + 1 < count ? f0 + 1 : (loop ? 0 : f0);
        for (int ch = 0; ch < channels_; ++ch) {
            const float a = at(f0, ch);
            const float b = at(f1, ch);
            acc[i * channels_ + ch] += (a + (b - a) * t) * gain;
        }
        head.frame += step;
    }
}

} // namespace fl
