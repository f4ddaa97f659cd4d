#pragma once
#include "platform/ui/UiElement.h"

#include <string>

namespace fl {

// A picture (a sprite name of the assets), tinted by `color`, of which the first `fillAmount`
// (0 to 1, left to right) is drawn.
class Image : public UiElement {
  public:
    std::string sprite;
    float fillAmount = 1;
    glm::vec4 color{1, 1, 1, 1};

    void setFillAmount(float f); // clamped to 0..1
    void setSprite(std::string s) { sprite = std::move(s); }
    void setColor(glm::vec4 c) { color = c; }
    void setAlpha(float a) { color.a = a; }
    // The alpha it is drawn with: its colour's, times the render alpha of cross-fades.
    float drawnAlpha() const;

    static void describe(Schema<Image>& s);
};

} // namespace fl
