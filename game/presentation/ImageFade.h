#pragma once
#include "platform/core/World.h"

namespace fl {

class Image;

// What the two splash fades share: the image, the fade's length and the "Fade" sequence that
// starts with the object. FadeIn and FadeOut (the names the scenes use) each give its steps.
class ImageFade : public Behaviour {
  public:
    Ref<Image> splashImage;
    float time = 0;

    void onStart() override;
    virtual Sequence Fade() = 0;

  protected:
    template <class T> static void describeFade(Schema<T>& s) {
        s.field("splashImage", &T::splashImage).field("time", &T::time);
        s.sequence("Fade", &T::Fade);
    }
};

} // namespace fl
