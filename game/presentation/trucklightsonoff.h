#pragma once
#include "game/presentation/Blinker.h"

namespace fl {

// A blinker that is hidden from the first call (`awi` false).
class trucklightsonoff : public Blinker {
  public:
    trucklightsonoff() : Blinker(false) {}
    static void describe(Schema<trucklightsonoff>& s) { describeBlinker(s); }
};

} // namespace fl
