/*
 * Bounds the image's fill and alpha and describes its fields and operations.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace fl {

void Image::setFillAmount(float f) {
    // NaN becomes 0, since clamp would pass it on.
    fillAmount = std::isnan(f) ? 0 : std::clamp(f, 0.0f, 1.0f);
}

float Image::drawnAlpha() const {
    // setAlpha stores any value, so it is bounded here: 1.5 counts as 1.
    return std::clamp(color.a, 0.0f, 1.0f) * renderAlpha();
}

void Image::describe(Schema<Image>& s) {
    describeElement(s);
    s.field("sprite", &Image::sprite);
    s.field("fillAmount", &Image::fillAmount);
    s.field("color", &Image::color);
    s.op("setFillAmount", &Image::setFillAmount);
    s.op("setSprite", &Image::setSprite);
}

} // namespace fl
