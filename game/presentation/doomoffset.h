#pragma once
#include "game/presentation/TextureScroll.h"

namespace fl {

// Scrolls its material's texture along the texture's first axis, 0.5 units a second unless set.
class doomoffset : public TextureScroll {
  public:
    doomoffset() : TextureScroll({1, 0}, 0.5f) {}
    static void describe(Schema<doomoffset>& s) { describeScroll(s); }
};

} // namespace fl
