#pragma once
#include <algorithm>
#include <glm/glm.hpp>
#include <string_view>

namespace fl {

// How a label's text is set in its box: lines split at '\n', one line height (the font size)
// each; a text too wide or too tall for the box shrinks as a whole. The painter draws with it and
// the layout check finds the labels it would shrink past reading.
//
// `width(line, px)` measures one line at px pixels. Returns the size the text is drawn at, at most
// `size`; a box without width or height gives 0.
template <class Measure>
float fittedTextSize(std::string_view text, float size, glm::vec2 box, Measure&& width) {
    if (size <= 0 || box.x <= 0 || box.y <= 0) return 0;
    float widest = 0;
    int lines = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        widest = std::max(widest, width(text.substr(at, nl - at), size));
        ++lines;
        at = nl + 1;
    }
    float px = size;
    if (widest > box.x) px *= box.x / widest;
    return std::min(px, box.y / static_cast<float>(lines));
}

} // namespace fl
