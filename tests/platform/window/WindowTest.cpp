// The game in its window, as a player starts it: under Xvfb with Mesa's software renderer when
// the machine has no display (scripts/test starts one). Without a display these tests skip.
#include "platform/render/RgbaImage.h"
#include "tests/support/GameBinary.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace fl;

namespace {

// Runs the built game as a child process and judges it from outside: by exit status, printed
// output, log text, saved preferences and screenshots. Each test writes into a temporary directory
// of its own, builds a command line, and requires a zero status, except where refusal is expected,
// before it opens what the run left behind. Pictures are checked by loose statistics over pixels,
// such as colour counts, mean differences and shares of a region, so no reference images are
// needed. Tests on the fixture skip without a display; the one that forces SDL's dummy driver does
// not use it and runs anywhere.
const std::filesystem::path kAssets = FL_TEST_ASSETS;

// Quoted so that a path with spaces stays one argument in the command string; this holds for paths
// that contain no single quote themselves.
std::string q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// A file that cannot be opened gives an empty string, not a failure of its own.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Skipping in SetUp keeps the test body from running, so no game process is started without an X11
// or Wayland display.
class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display (scripts/test runs these under Xvfb)";
    }
};

// Samples every seventh pixel (four bytes each) and packs red, green and blue into one integer, so
// (1, 2, 3) becomes 0x010203. Alpha is left out. The result is a lower bound on the picture's real
// number of colours, enough to tell a drawn scene from a blank one.
size_t distinctColours(const RgbaImage& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4 * 7)
        seen.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
    return seen.size();
}

// Averages over all four channels, so equal alpha dilutes the result: two pictures whose red,
// green and blue each differ by 8 score 6. Pictures of unequal size count as wholly different, 255
// being the largest byte difference.
double meanDifference(const RgbaImage& a, const RgbaImage& b) {
    if (a.rgba.size() != b.rgba.size()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

// The corners are fractions of the picture, with row 0 at the top. The right and bottom edges are
// exclusive, and a region too small to hold a pixel gives black because the divisor is at least 1.
glm::vec3 meanColour(const RgbaImage& img, float x0, float y0, float x1, float y1) {
    glm::dvec3 sum(0);
    int n = 0;
    for (int y = int(y0 * img.height); y < int(y1 * img.height); ++y)
        for (int x = int(x0 * img.width); x < int(x1 * img.width); ++x) {
            const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            sum += glm::dvec3(p[0], p[1], p[2]);
            ++n;
        }
    return glm::vec3(sum / double(std::max(n, 1)));
}

// The share of the pixels of a region (fractions of the picture) that `pick` takes.
template <class F>
double shareOf(const RgbaImage& img, float x0, float y0, float x1, float y1, F pick) {
    // Uses the same half-open pixel bounds as meanColour; an empty region gives 0 instead of
    // dividing by zero.
    long n = 0, hit = 0;
    for (int y = int(y0 * img.height); y < int(y1 * img.height); ++y)
        for (int x = int(x0 * img.width); x < int(x1 * img.width); ++x) {
            const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            hit += pick(p[0], p[1], p[2]) ? 1 : 0;
            ++n;
        }
    return n ? double(hit) / double(n) : 0;
}

// The demo tour's first half in the window (garage, level selection, level 1 under the
// autopilot), then the results screen: the pictures show the game, and the same script headless
// leaves the same save data.
TEST_F(Window, TourPicturesAndTheSameSaveDataAsHeadless) {
    test::TempDir dir("window-tour");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before the game reads it.
    std::ofstream(dir / "tour.txt") << "at 1 click Splash.StartGame\n"
                                       "at 3 click RobotSelection.Play\n"
                                       "at 7 close-ad\n"
                                       "at 11 click levelSelectionScript.LevelButtonClicked 1\n"
                                       "at 13 close-ad\n"
                                       "at 17 drive on\n"
                                       "at 34.5 quit\n";
    // Each moment falls just before the script step that leaves that screen: 2.5 before the click
    // at 3, 10.8 before the one at 11, 34 before the quit at 34.5. Moving a script step means
    // moving its shot too.
    const struct {
        const char* name;
        double at;
    } shots[] = {{"garage", 2.5}, {"levels", 10.8}, {"mission", 34}};
    std::string args = "--window --quality 0 --data-dir " + q(dir / "w") + " --script " +
                       q(dir / "tour.txt") + " --log " + q(dir / "w.log");
    for (const auto& s : shots)
        args += " --screenshot-at " + std::to_string(s.at) + " " +
                q(dir / (std::string(s.name) + ".png"));
    auto windowed = test::runGame(args);
    ASSERT_EQ(windowed.status, 0) << windowed.out;
    auto headless =
        test::runGame("--headless --data-dir " + q(dir / "h") + " --script " + q(dir / "tour.txt"));
    ASSERT_EQ(headless.status, 0) << headless.out;
    // Both preferences are read before the results run below, which uses the windowed run's
    // directory again and could change what is saved there.
    auto savedW = test::runGame("prefs --data-dir " + q(dir / "w"));
    auto savedH = test::runGame("prefs --data-dir " + q(dir / "h"));
    EXPECT_EQ(savedW.out, savedH.out);
    auto results = test::runGame("--window --quality 0 --data-dir " + q(dir / "w") +
                                 " --scene 'Game Over' --seconds 2.5 --screenshot-at 2 " +
                                 q(dir / "results.png") + " --log " + q(dir / "r.log"));
    ASSERT_EQ(results.status, 0) << results.out;

    for (const char* log : {"w.log", "r.log"}) {
        const std::string text = readFile(dir / log);
        EXPECT_EQ(text.find("GL error"), std::string::npos) << text;
    }
    const char* names[] = {"garage", "levels", "mission", "results"};
    RgbaImage img[4];
    for (int i = 0; i < 4; ++i) {
        std::string error;
        ASSERT_TRUE(RgbaImage::load(dir / (std::string(names[i]) + ".png"), img[i], error))
            << names[i] << ": " << error;
        EXPECT_GE(distinctColours(img[i]), 200u) << names[i] << " looks blank";
    }
    // Compares all six pairs, so a screen that failed to change between two shots shows up as a
    // mean difference near zero.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_GT(meanDifference(img[i], img[j]), 4.0) << names[i] << " vs " << names[j];
    // The mission: below the horizon, in the middle, the vehicle stands; not sky.
    const glm::vec3 centre = meanColour(img[2], 0.44f, 0.55f, 0.56f, 0.68f);
    // Sky means clearly more blue than red and fairly bright: (120, 150, 200) counts, while a grey
    // road of (150, 150, 155) does not, its blue being only 5 above its red.
    const bool skyLike = centre.b > centre.r + 15 && centre.b > 140;
    EXPECT_FALSE(skyLike) << "centre " << centre.r << "," << centre.g << "," << centre.b;
    // A strip left of the centre at the same height, for comparison. The distance is in 0 to 255
    // colour units: a gap of 10 in every channel gives about 17.3 and passes, a gap of 8 gives
    // about 13.9 and fails.
    const glm::vec3 sides = meanColour(img[2], 0.3f, 0.55f, 0.38f, 0.68f);
    EXPECT_GT(glm::length(centre - sides), 15.0f) << "the vehicle stands out from the road";
    // Over the vehicle the glowing green guidance arrow, and on the map the bright route left.
    const double arrow = shareOf(img[2], 0.35f, 0.08f, 0.65f, 0.40f,
                                 [](int r, int g, int b) { return g > 180 && r < 120 && b < 140; });
    // The share is of the searched region, not the whole picture: that region is 9.6% of the
    // frame, so 2% of it is roughly 0.19% of all pixels.
    EXPECT_GT(arrow, 0.02) << "the arrow over the vehicle";
    const double route = shareOf(img[2], 0.75f, 0.25f, 0.9f, 0.52f, [](int r, int g, int b) {
        return r > 200 && g > 140 && g < 220 && b < 90;
    });
    EXPECT_GT(route, 0.005) << "the route left on the map";
}

TEST_F(Window, TheSameRendererRunsOnAnEs3Context) {
    test::TempDir dir("window-gles");
    auto r =
        test::runGame("--window --gles --data-dir " + q(dir / "d") + " --seconds 3" +
                      " --screenshot-at 2.5 " + q(dir / "es.png") + " --log " + q(dir / "log"));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string log = readFile(dir / "log");
    // Proves that the run really got an ES 3 context; without this, a fall back to desktop GL
    // could pass the other checks.
    EXPECT_NE(log.find("OpenGL ES 3"), std::string::npos) << log;
    EXPECT_EQ(log.find("GL error"), std::string::npos) << log;
    RgbaImage img;
    std::string error;
    ASSERT_TRUE(RgbaImage::load(dir / "es.png", img, error)) << error;
    EXPECT_GE(distinctColours(img), 200u);
}

// A model that cannot be read: one error naming it, a magenta stand-in, and the game goes on.
TEST_F(Window, ABrokenModelIsOneErrorAndAMagentaBox) {
    test::TempDir dir("window-badmodel");
    // Works on a full copy, so breaking one model leaves the shared test assets intact for other
    // tests.
    std::filesystem::copy(kAssets, dir / "assets", std::filesystem::copy_options::recursive);
    std::ofstream(dir / "assets" / "models" / "vehicle_01.gltf", std::ios::trunc) << "{ broken";
    auto r =
        test::runGame("--window --assets " + q(dir / "assets") + " --data-dir " + q(dir / "d") +
                      " --scene 'Vehicle Selection' --seconds 2" + " --screenshot-at 1.5 " +
                      q(dir / "shot.png") + " --log " + q(dir / "log"));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string log = readFile(dir / "log");
    // Counts every mention of the file name in the log, not just error lines, so any additional
    // message naming this model makes the test fail.
    size_t n = 0;
    for (size_t at = log.find("vehicle_01.gltf"); at != std::string::npos;
         at = log.find("vehicle_01.gltf", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << log;
    RgbaImage img;
    std::string error;
    ASSERT_TRUE(RgbaImage::load(dir / "shot.png", img, error)) << error;
    size_t magenta = 0;
    // Visits every pixel, unlike distinctColours, since the threshold below is an absolute number
    // of pixels. The wide bounds leave room for shading to darken the magenta.
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        if (img.rgba[i] > 120 && img.rgba[i + 1] < 60 && img.rgba[i + 2] > 120) ++magenta;
    EXPECT_GT(magenta, 500u);
}

TEST(WindowWithoutGl, ForcedWindowExitsOneElseTheRunGoesOnHeadless) {
    test::TempDir dir("window-nogl");
    // SDL's dummy video driver has no GL at all.
    auto forced = test::runGame("--window --data-dir " + q(dir / "a") + " --seconds 1",
                                "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(forced.status, 1) << forced.out;
    EXPECT_NE(forced.out.find("error: the game's window cannot open"), std::string::npos)
        << forced.out;
    // Same driver, but without --window: the missing GL is then no error, and the run must finish
    // with status 0 and say that it went headless.
    auto fallback =
        test::runGame("--data-dir " + q(dir / "b") + " --seconds 1", "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(fallback.status, 0) << fallback.out;
    EXPECT_NE(fallback.out.find("running headless"), std::string::npos) << fallback.out;
}

} // namespace
