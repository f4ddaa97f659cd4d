#pragma once
#include "platform/core/World.h"

namespace fl {

// Puts its object back where it was created every time it is enabled again.
class jeeponenabled : public Behaviour {
  public:
    glm::vec3 pos{0};

    void onCreate() override;
    void onEnabled() override;

    static void describe(Schema<jeeponenabled>& s);
};

} // namespace fl
