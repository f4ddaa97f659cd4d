#pragma once
#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace fl {

// The game's clips by name: NAME is the file DIR/NAME.wav, read on first use and kept.
// Main thread only.
class AudioClipLibrary {
  public:
    explicit AudioClipLibrary(std::filesystem::path directory);

    // The clip, or null when there is none. A missing or malformed file is logged once, as one
    // error line naming the file and the fault, and the name stays absent from then on. An
    // empty name is no clip and logs nothing.
    std::shared_ptr<const AudioClip> get(std::string_view name);
    // A clip made in code; it takes the place of a file of the same name.
    void add(std::shared_ptr<const AudioClip> clip);

    const std::filesystem::path& directory() const { return directory_; }

  private:
    std::shared_ptr<const AudioClip> load(const std::string& name);

    std::filesystem::path directory_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache_;
};

} // namespace fl
