/*
 * Writes small bitmap fixtures into a temporary working directory and reads pixels back from GL to
 * compare them with expected colours. A fixture's SetUp first brings up the GL context, then
 * enters the directory, and after that writes files by relative name; TearDown goes the other way
 * round. Probe checks append a message to a shared list when they fail, so a test can run many
 * probes and report the collected text once at the end.
 */
#include "scene_test_support.h"

#include "scene/scene.h"

#include "bmp_writer.h"

#include <GL/glu.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace scenetest {

bool WriteBmp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    return WriteBmp24(path, width, height, rgb, RowOrder::BottomRowFirst);
}

bool WriteUniformBmp(const std::string& path, int width, int height, Rgb colour)
{
    std::vector<unsigned char> rgb;
    for (int i = 0; i < width * height; ++i) {
        rgb.push_back((unsigned char)colour.r);
        rgb.push_back((unsigned char)colour.g);
        rgb.push_back((unsigned char)colour.b);
    }
    return WriteBmp(path, width, height, rgb);
}

std::vector<unsigned char> PatternPixels(int width, int height)
{
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    // The cast keeps the value modulo 256: byte 34 is 17 + 238 = 255, and byte 35 is 262, stored
    // as 6.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (unsigned char)(17 + i * 7);
    return rgb;
}

ScratchDirectory::ScratchDirectory()
{
    // Saved before anything can fail, because the destructor changes back to it even when ok_ is
    // false.
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "scene-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer. On
    // failure path_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    ok_ = chdir(path_.c_str()) == 0;
}

ScratchDirectory::~ScratchDirectory()
{
    if (chdir(previous_.c_str()) != 0) std::perror("chdir back");
    if (!path_.empty()) {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(path_, ignored);
    }
}

void SceneGlTest::SetUp()
{
    GlTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be tested here before GL is used.
    if (HasFatalFailure()) return;
    scratch_ = new ScratchDirectory();
    ASSERT_TRUE(scratch_->ok());
    ASSERT_TRUE(WriteUniformBmp("BG.bmp", 16, 16, kBackgroundColour));
    ASSERT_TRUE(WriteUniformBmp("Reflect.bmp", 16, 16, kReflectionColour));
    viewer::ResizeViewport(1024, 768);
    ASSERT_TRUE(viewer::InitRenderState());
    // Probes read the back buffer, where a frame is before any swap.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void SceneGlTest::TearDown()
{
    delete scratch_;
    scratch_ = nullptr;
    GlTest::TearDown();
}

void TextureGlTest::SetUp()
{
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    scratch_ = new ScratchDirectory();
    ASSERT_TRUE(scratch_->ok());
}

void TextureGlTest::TearDown()
{
    delete scratch_;
    scratch_ = nullptr;
    GlTest::TearDown();
}

WindowPoint ProjectEyePoint(const float* eye)
{
    GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    WindowPoint p = {0, 0, 0};
    // Window y counts from the bottom, as in glReadPixels, so x and y can serve as probe
    // coordinates once rounded.
    gluProject(eye[0], eye[1], eye[2], identity, projection, viewport, &p.x, &p.y, &p.z);
    return p;
}

std::string Describe(Rgb colour)
{
    std::ostringstream text;
    text << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
    return text.str();
}

Rgb Probes::Read(int x, int y) const
{
    unsigned char pixel[3] = {0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

void Probes::Expect(bool condition, const std::string& message)
{
    if (!condition) failures_.push_back(message);
}

namespace {

std::string At(const char* what, int x, int y)
{
    std::ostringstream text;
    text << what << " at (" << x << ", " << y << ")";
    return text.str();
}

}  // namespace

void Probes::ExpectColour(const char* what, int x, int y, Rgb expected, int tolerance)
{
    const Rgb got = Read(x, y);
    const bool close = std::abs(got.r - expected.r) <= tolerance &&
                       std::abs(got.g - expected.g) <= tolerance &&
                       std::abs(got.b - expected.b) <= tolerance;
    Expect(close, At(what, x, y) + ": expected " + Describe(expected) + ", got " + Describe(got));
}

void Probes::ExpectNotBlack(const char* what, int x, int y)
{
    const Rgb got = Read(x, y);
    // The sum must exceed 30: (10, 10, 10) fails and (11, 10, 10) passes.
    Expect(got.r + got.g + got.b > 30,
           At(what, x, y) + ": expected something drawn, got " + Describe(got));
}

void Probes::ExpectDominant(const char* what, int x, int y, int channel, int margin)
{
    const Rgb got = Read(x, y);
    const int c[3] = {got.r, got.g, got.b};
    // The remainders pick the other two channels: for channel 2 they are 0 and 1. The channel must
    // be 0 to 2, since it indexes c and names directly.
    const bool dominant =
        c[channel] >= c[(channel + 1) % 3] + margin && c[channel] >= c[(channel + 2) % 3] + margin;
    static const char* names[3] = {"red", "green", "blue"};
    Expect(dominant,
           At(what, x, y) + ": expected " + names[channel] + " to dominate, got " + Describe(got));
}

std::string Probes::Failures() const
{
    std::string all;
    for (const std::string& failure : failures_) all += failure + "\n";
    return all;
}

}  // namespace scenetest
