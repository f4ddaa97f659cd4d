// The reference canvas in windows of any shape: scale, bars, and the two-way point mapping.
#include "platform/uidraw/CanvasViewport.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(CanvasViewport, FitsTheCanvasWholeAndCentredWithBarsOnTheLongSide) {
    struct Case {
        float w, h;
        float scale;
        glm::vec2 origin;
    } cases[] = {
        {1920, 1080, 1, {0, 0}},                    // the reference size
        {1280, 720, 2.0f / 3, {0, 0}},              // the default window: same shape
        {1000, 1000, 1000.0f / 1920, {0, 218.75f}}, // square: bars above and below
        {3000, 1080, 1, {540, 0}},                  // wide: bars left and right
        {1920, 1200, 1, {0, 60}},                   // 16:10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const CanvasViewport v = CanvasViewport::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_NEAR(v.origin.x, c.origin.x, 1e-3);
        EXPECT_NEAR(v.origin.y, c.origin.y, 1e-3);
        // The canvas touches the window on the short side and is centred on the long one.
        const glm::vec4 r = v.canvasInWindow();
        EXPECT_NEAR(r.x + r.z, c.w, 1e-2);
        EXPECT_NEAR(r.y + r.w, c.h, 1e-2);
        EXPECT_TRUE(r.x < 1e-3 || r.y < 1e-3);
        // Both ways round, corners and middle.
        for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(960, 540), glm::vec2(1919, 1079)}) {
            const glm::vec2 back = v.toCanvas(v.toWindow(p));
            EXPECT_NEAR(back.x, p.x, 1e-3);
            EXPECT_NEAR(back.y, p.y, 1e-3);
            EXPECT_TRUE(v.onCanvas(v.toWindow(p)));
        }
    }
}

TEST(CanvasViewport, TheBarsAndADegenerateWindowAreOffTheCanvas) {
    const CanvasViewport square = CanvasViewport::fit(1000, 1000);
    EXPECT_FALSE(square.onCanvas({500, 100})); // in the top bar
    EXPECT_FALSE(square.onCanvas({500, 900})); // in the bottom bar
    EXPECT_TRUE(square.onCanvas({500, 500}));
    EXPECT_FALSE(square.onCanvas({-1, 500}));
    const CanvasViewport none = CanvasViewport::fit(0, 0);
    EXPECT_EQ(none.scale, 0);
    EXPECT_FALSE(none.onCanvas({0, 0}));
    const glm::vec2 p = none.toCanvas({0, 0});
    EXPECT_TRUE(p.x < 0 && p.y < 0); // no division by zero: off the canvas
    const CanvasViewport negative = CanvasViewport::fit(-5, 100);
    EXPECT_EQ(negative.scale, 0);
}

} // namespace
} // namespace fl
