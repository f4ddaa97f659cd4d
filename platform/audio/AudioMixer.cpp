/*
 * Builds the fixed tree of three groups and maps each exposed parameter name to the group whose
 * volume it sets. setFloat() and getFloat() work in decibels through that map; dbToGain() converts
 * to linear gain when a group computes what is heard.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace fl {

AudioMixer::AudioMixer() {
    // The master comes first because the other two take it as their parent.
    master_ = &addGroup("master", nullptr, "MasterVol");
    sounds_ = &addGroup("sounds", master_, "SoundVol");
    music_ = &addGroup("music", master_, "MusicVol");
}

AudioMixerGroup& AudioMixer::addGroup(std::string name, AudioMixerGroup* parent,
                                      std::string parameter) {
    // Each group has its own allocation, so the raw pointers in parameters_ and the parent links
    // stay valid when the vector grows.
    groups_.push_back(std::make_unique<AudioMixerGroup>(*this, std::move(name), parent));
    parameters_[std::move(parameter)] = groups_.back().get();
    return *groups_.back();
}

AudioMixerGroup* AudioMixer::findGroup(std::string_view name) const {
    for (auto& g : groups_)
        if (g->name() == name) return g.get();
    return nullptr;
}

std::vector<std::string> AudioMixer::groupNames() const {
    std::vector<std::string> out;
    for (auto& g : groups_) out.push_back(g->name());
    return out;
}

bool AudioMixer::setFloat(std::string_view name, float dB) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) {
        std::string known;
        for (auto& [n, g] : parameters_) known += (known.empty() ? "" : ", ") + n;
        Log::error("audio mixer: no exposed parameter \"" + std::string(name) + "\" (it has " +
                   known + ")");
        return false;
    }
    // Infinities pass this check and are stored; dbToGain() limits them when the gain is computed.
    if (std::isnan(dB)) {
        Log::error("audio mixer: \"" + std::string(name) + "\" set to NaN; kept at " +
                   std::to_string(it->second->volume()) + " dB");
        return false;
    }
    it->second->setVolume(dB);
    return true;
}

bool AudioMixer::getFloat(std::string_view name, float& dB) const {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) return false;
    dB = it->second->volume();
    return true;
}

float AudioMixer::dbToGain(float dB) {
    // Written as a negated comparison so that NaN also gives 0. Otherwise -20 dB gives 0.1, and 40
    // dB is capped at 20 and gives 10.
    if (!(dB > kSilenceDb)) return 0;
    return std::pow(10.0f, std::min(dB, kMaxDb) / 20.0f);
}

} // namespace fl
