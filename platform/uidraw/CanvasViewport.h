#pragma once
#include <algorithm>
#include <glm/glm.hpp>

namespace fl {

// Where the 1920x1080 reference canvas of the interface sits in a window: scaled as large as it
// fits, keeping its shape, and centred, so the bars left over (letterbox or pillarbox) are outside
// it. Window coordinates are the window's own points (what SDL reports for the mouse and what
// ImGui's display size is), origin top left, y down.
struct CanvasViewport {
    static constexpr glm::vec2 kCanvas{1920, 1080};

    glm::vec2 window{kCanvas}; // the window's size
    glm::vec2 origin{0, 0};    // the canvas's top-left corner in the window
    float scale = 1;           // window points per canvas pixel

    // The canvas fitted into a window of w x h points. A window with no area keeps scale 0, and
    // then nothing maps into the canvas.
    static CanvasViewport fit(float w, float h) {
        CanvasViewport v;
        v.window = {std::max(w, 0.0f), std::max(h, 0.0f)};
        v.scale = std::min(v.window.x / kCanvas.x, v.window.y / kCanvas.y);
        v.origin = (v.window - kCanvas * v.scale) * 0.5f;
        return v;
    }

    glm::vec2 toWindow(glm::vec2 canvasPoint) const { return origin + canvasPoint * scale; }
    glm::vec2 toCanvas(glm::vec2 windowPoint) const {
        return scale > 0 ? (windowPoint - origin) / scale : glm::vec2(-1);
    }
    // A canvas rect (x, y, w, h) in window points, as the two corners (min, max).
    glm::vec4 toWindowRect(glm::vec4 r) const {
        glm::vec2 a = toWindow({r.x, r.y}), b = toWindow({r.x + r.z, r.y + r.w});
        return {a.x, a.y, b.x, b.y};
    }
    // The canvas's area in the window, as (min, max) corners.
    glm::vec4 canvasInWindow() const { return toWindowRect({0, 0, kCanvas.x, kCanvas.y}); }
    // A window point on the canvas (not in a bar).
    bool onCanvas(glm::vec2 windowPoint) const {
        glm::vec2 c = toCanvas(windowPoint);
        return scale > 0 && c.x >= 0 && c.y >= 0 && c.x < kCanvas.x && c.y < kCanvas.y;
    }
};

} // namespace fl
