// WAV clips: a clip that reads must be whole (its samples match its frames and channels).
#include "fuzz/FuzzSupport.h"
#include "platform/audio/AudioClip.h"

#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto clip = fl::AudioClip::fromWav("fuzz", std::span<const uint8_t>(data, size), error);
    if (clip) {
        if (clip->channels() < 1 || clip->sampleRate() <= 0) __builtin_trap();
        if (static_cast<int64_t>(clip->samples().size()) != clip->frames() * clip->channels())
            __builtin_trap();
        volatile double d = clip->duration();
        (void)d;
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
