#pragma once
#include "game/presentation/Blinker.h"

namespace fl {

// A blinker that starts shown (`awi` true).
class imageonoff : public Blinker {
  public:
    imageonoff() : Blinker(true) {}
    static void describe(Schema<imageonoff>& s) { describeBlinker(s); }
};

} // namespace fl
