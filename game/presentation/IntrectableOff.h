#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

// Locks the button on its object at the start when the integer preference `prefname` is 1
// (exactly 1: other values leave it alone). It never unlocks it.
class IntrectableOff : public Behaviour {
  public:
    std::string prefname;

    void onStart() override;

    static void describe(Schema<IntrectableOff>& s);
};

} // namespace fl
