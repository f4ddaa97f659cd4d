#pragma once
#include "platform/core/World.h"

namespace fl {

// A blinker: shown 0.3 s, hidden 0.3 s, in turn, from its start on. The repeating call goes on
// while the object is off; it is what switches it back on. With `awi` false (the default) it is
// hidden from the first call.
class trucklightsonoff : public Behaviour {
  public:
    bool awi = false;

    void onStart() override;
    void OnOff();

    static void describe(Schema<trucklightsonoff>& s);
};

} // namespace fl
