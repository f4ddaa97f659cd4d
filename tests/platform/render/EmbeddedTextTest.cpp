/*
 * Checks the step that turns shader files into C++ raw string constants. One test compares the
 * constants compiled into this program with their source files; the others run the embedding
 * script through CMake on small files made for the purpose, and look at the header it writes or
 * refuses to write.
 */
#include "platform/render/shaders/Shaders.h"
#include "platform/window/shaders/Shaders.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace fl;

namespace {

// Binary mode keeps line ends as they are. A missing file gives an empty string, so callers have
// to check for that themselves.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Runs the embedding script over the files; its exit status.
int embed(const std::filesystem::path& out, const std::string& files) {
    const auto quoted = [](const std::string& s) { return "'" + s + "'"; };
    // The single quotes keep the shell from treating the | between file names as a pipe, so no
    // path may contain a single quote. CMake needs the -D definitions before -P. Output is
    // discarded, leaving the exit status as the only result.
    const std::string command = quoted(FL_CMAKE) + " " + quoted("-DOUT=" + out.string()) + " " +
                                quoted("-DFILES=" + files) + " -P " + quoted(FL_EMBED_SCRIPT) +
                                " > /dev/null 2>&1";
    return std::system(command.c_str());
}

} // namespace

// The program compiles the shaders it was built with: what the files hold, joined after one line
// break, whatever GLSL's semicolons and backslashes do to a CMake string.
TEST(EmbeddedText, ShadersAreTheirFilesByteForByte) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"platform/render/shaders/mesh-vertex.glsl", embedded::kMeshVertex},
        {"platform/render/shaders/mesh-fragment.glsl", embedded::kMeshFragment},
        {"platform/render/shaders/shadow-vertex.glsl", embedded::kShadowVertex},
        {"platform/render/shaders/shadow-fragment.glsl", embedded::kShadowFragment},
        {"platform/render/shaders/sky-vertex.glsl", embedded::kSkyVertex},
        {"platform/render/shaders/sky-fragment.glsl", embedded::kSkyFragment},
        {"platform/render/shaders/billboard-vertex.glsl", embedded::kBillboardVertex},
        {"platform/render/shaders/billboard-fragment.glsl", embedded::kBillboardFragment},
        {"platform/window/shaders/interface-vertex.glsl", embedded::kInterfaceVertex},
        {"platform/window/shaders/interface-fragment.glsl", embedded::kInterfaceFragment},
    };
    for (const auto& c : cases) {
        const std::string file = readFile(c.file);
        // The paths are relative, so the test must run from the folder that contains platform/.
        // This stops with the file's name if it does not.
        ASSERT_FALSE(file.empty()) << c.file;
        EXPECT_EQ("\n" + file, c.text) << c.file;
    }
}

TEST(EmbeddedText, TextThatCMakeWouldReadIsKeptAsItStands) {
    test::TempDir dir("embed");
    // Holds list separators, escapes, variable references and brackets, plus )fl" which resembles
    // the closing )fl_text" without being it.
    const std::string tricky = "a;b;;c\n\\n \\\\ \"q\" ${NOT_A_VAR} @X@ [[x]] #include <x>\n"
                               "}\n)fl\")text\"\n";
    writeFile(dir / "odd-name.glsl", tricky);
    writeFile(dir / "empty.glsl", "");
    ASSERT_EQ(embed(dir / "out.h",
                    (dir / "odd-name.glsl").string() + "|" + (dir / "empty.glsl").string()),
              0);
    const std::string header = readFile(dir / "out.h");
    EXPECT_NE(header.find("kOddName[] = R\"fl_text(\n" + tricky + ")fl_text\";"), std::string::npos)
        << header;
    // An empty file still gets its constant, holding just the line break that follows the opening
    // delimiter.
    EXPECT_NE(header.find("kEmpty[] = R\"fl_text(\n)fl_text\";"), std::string::npos) << header;
}

TEST(EmbeddedText, TextThatCannotBeARawStringIsRefused) {
    // The NUL case passes its length, 13, because a plain literal would be cut at the NUL after
    // "before".
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"ends the raw string", "x )fl_text\" y\n"},
        {"holds a NUL", std::string("before\0after\n", 13)},
        {"has CRLF line ends, which the reading and the compiler may each drop", "a\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case, so a header from one case cannot be mistaken for output of the
        // next.
        test::TempDir dir("embed-refused");
        writeFile(dir / "bad.glsl", c.text);
        EXPECT_NE(embed(dir / "out.h", (dir / "bad.glsl").string()), 0) << c.why;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.h")) << c.why;
    }
}
