/*
 * On each enable, empties the bar, starts a tween to the target and copies the moving fill to a
 * label as a percentage. The flag updatePercentage limits that copying to the time of the
 * animation.
 */
#include "game/presentation/specbaranimator.h"

#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <cstdio>

namespace fl {

void specbaranimator::describe(Schema<specbaranimator>& s) {
    s.field("fillAmount", &specbaranimator::fillAmount)
        .field("percentage", &specbaranimator::percentage)
        .field("updatePercentage", &specbaranimator::updatePercentage);
    s.op("movvv", &specbaranimator::movvv)
        .op("StopPercentageUpdate", &specbaranimator::StopPercentageUpdate);
}

void specbaranimator::onEnabled() {
    img = object().find<Image>();
    img->setFillAmount(0);
    movvv();
}

void specbaranimator::movvv() {
    // One number is both target and duration: 0.8 fills to 0.8 in 0.8 s.
    world().get<Tweens>().fillTo(img.get(), fillAmount, fillAmount); // the library's easing
    updatePercentage = true;
    // The extra half second lets the label catch the final value; for 0.8 it stops after 1.3 s.
    invoke("StopPercentageUpdate", fillAmount + 0.5f);
}

void specbaranimator::StopPercentageUpdate() {
    updatePercentage = false;
}

void specbaranimator::onFrame() {
    if (!updatePercentage) return;
    char digits[16];
    // At least two digits: 0.05 gives 05, 0.8 gives 80 and 1 gives 100.
    std::snprintf(digits, sizeof digits, "%02ld", std::lround(img->fillAmount * 100.0f));
    percentage->text.assign(digits); // short texts stay in the string's own buffer
}

} // namespace fl
