#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

// Placeholder control for screens that are not built yet: leaves through the scene's loader.
class SceneLink : public Behaviour {
  public:
    void Go(std::string sceneName);

    static void describe(Schema<SceneLink>& s);
};

} // namespace fl
