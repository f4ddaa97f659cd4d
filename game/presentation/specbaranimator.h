#pragma once
#include "platform/core/World.h"

namespace fl {

class Image;
class Label;

// A bar that fills from empty to `fillAmount` in `fillAmount` seconds each time it is enabled,
// with its percentage counting on a label until half a second after the fill's end.
class specbaranimator : public Behaviour {
  public:
    Ref<Image> img;
    float fillAmount = 0;
    Ref<Label> percentage;
    bool updatePercentage = false;

    void onEnabled() override;
    void onFrame() override;

    void movvv();

    static void describe(Schema<specbaranimator>& s);

  private:
    void StopPercentageUpdate();
};

} // namespace fl
