/*
 * Appends each start and stop to a growing list and keeps only the latest snapshot, from which the
 * active voices are read back.
 */
#include "platform/audio/NullAudioDevice.h"

namespace fl {

void NullAudioDevice::voiceStarted(const VoiceInfo& voice, double time) {
    record_.push_back({AudioEvent::Kind::Start, time, voice});
}

void NullAudioDevice::voiceStopped(const VoiceInfo& voice, double time, StopReason reason) {
    record_.push_back({AudioEvent::Kind::Stop, time, voice, reason});
}

void NullAudioDevice::submit(std::shared_ptr<const MixSnapshot> snapshot) {
    snapshot_ = std::move(snapshot);
}

std::vector<VoiceInfo> NullAudioDevice::activeVoices() const {
    std::vector<VoiceInfo> out;
    // Before the first submit there is no snapshot, and the result is empty.
    if (snapshot_)
        for (auto& v : snapshot_->voices) out.push_back(v.info);
    return out;
}

} // namespace fl
