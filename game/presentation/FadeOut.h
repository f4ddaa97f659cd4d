#pragma once
#include "platform/core/World.h"

namespace fl {

class Image;

// Fades an image out over `time`, then switches its object off.
class FadeOut : public Behaviour {
  public:
    Ref<Image> splashImage;
    float time = 0;

    void onStart() override;
    Sequence Fade();

    static void describe(Schema<FadeOut>& s);
};

} // namespace fl
