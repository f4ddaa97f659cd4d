#pragma once
#include "game/presentation/TextureScroll.h"

namespace fl {

// Scrolls its material's texture along the texture's second axis, 1 unit a second unless set.
class water : public TextureScroll {
  public:
    water() : TextureScroll({0, 1}, 1) {}
    static void describe(Schema<water>& s) { describeScroll(s); }
};

} // namespace fl
