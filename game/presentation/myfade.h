#pragma once
#include "platform/core/World.h"

namespace fl {

class Image;

// Empties the fill of the image on its object each time the object is enabled.
class myfade : public Behaviour {
  public:
    Ref<Image> img;

    void onEnabled() override;

    static void describe(Schema<myfade>& s);
};

} // namespace fl
