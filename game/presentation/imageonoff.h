#pragma once
#include "platform/core/World.h"

namespace fl {

// A blinker: shown 0.3 s, hidden 0.3 s, in turn, from its start on. The repeating call goes on
// while the object is off; it is what switches it back on. Starts shown: `awi` is true.
class imageonoff : public Behaviour {
  public:
    bool awi = true;

    void onStart() override;
    void OnOff();

    static void describe(Schema<imageonoff>& s);
};

} // namespace fl
