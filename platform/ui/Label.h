#pragma once
#include "platform/ui/UiElement.h"

#include <string>

namespace fl {

// A line of text. It lets presses through unless the scene says otherwise. Colours are kept as
// given; drawing clamps each channel to 0..1, so (255, 255, 255, 255) draws as opaque white.
class Label final : public UiElement {
  public:
    Label() { blocksInput = false; }

    std::string text;
    glm::vec4 color{1, 1, 1, 1};
    int fontSize = 36;

    void setText(std::string t) { text = std::move(t); }

    static void describe(Schema<Label>& s);
};

} // namespace fl
