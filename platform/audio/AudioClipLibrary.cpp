/*
 * Serves clips by name from a cache, which load() fills from disk on the first request. Failures
 * are cached as well as clips, so a bad name costs one disk attempt and one log line.
 */
#include "platform/audio/AudioClipLibrary.h"

#include "platform/core/Log.h"

#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

namespace fl {

namespace {
// Our longest clips are a few hundred kilobytes; anything this big is not one of them.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// Refuses both kinds of slash and a leading dot, which rules out "..". front() needs a name that
// is not empty; get() has already turned empty ones away.
bool plainName(std::string_view name) {
    return name.find_first_of("/\\") == std::string_view::npos && name.front() != '.';
}
} // namespace

AudioClipLibrary::AudioClipLibrary(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::shared_ptr<const AudioClip> AudioClipLibrary::get(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::string key(name);
    auto clip = load(key);
    // A null clip is stored too, and later calls return it from the lookup above. Only add()
    // replaces it.
    cache_.emplace(std::move(key), clip);
    return clip;
}

void AudioClipLibrary::add(std::shared_ptr<const AudioClip> clip) {
    if (!clip) return;
    // std::move is only a cast here, so the name is read before the assignment empties the
    // pointer.
    cache_[clip->name()] = std::move(clip);
}

std::shared_ptr<const AudioClip> AudioClipLibrary::load(const std::string& name) {
    if (!plainName(name)) {
        Log::error("sound \"" + name + "\": not a clip name (a file name under " +
                   directory_.string() + ", without folders or \".wav\")");
        return nullptr;
    }
    const std::filesystem::path file = directory_ / (name + ".wav");
    auto fail = [&](const std::string& why) {
        Log::error("sound \"" + name + "\": " + file.string() + ": " + why);
        return nullptr;
    };
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot read it (" + ec.message() + ")");
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileBytes) return fail("file is " + std::to_string(size) + " bytes, too big");
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return fail("cannot read it");
    std::string error;
    auto clip = AudioClip::fromWav(name, bytes, error);
    if (!clip) return fail(error);
    return clip;
}

} // namespace fl
