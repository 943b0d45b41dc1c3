// Helpers for the scene tests: small BMP fixtures in a private working directory, a fixture
// that prepares a GL context the way the render window does, and pixel probes that collect
// every failure before the test fails.
#pragma once

#include <string>
#include <vector>

#include "support/gl_test_context.h"

namespace scenetest {

struct Rgb {
    int r, g, b;
};

// Writes a 24-bit bottom-up BMP with the 14-byte file header and the 40-byte info header.
// rgb holds width * height * 3 bytes, red first, bottom row first (rows packed, no padding).
bool WriteBmp(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgb);
bool WriteUniformBmp(const std::string& path, int width, int height, Rgb colour);

// A packed picture whose every byte differs from its neighbours, so a skewed upload shows.
std::vector<unsigned char> PatternPixels(int width, int height);

// Makes a fresh temporary directory the working directory; restores and removes it on
// destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    bool ok() const { return ok_; }

private:
    std::string previous_;
    std::string path_;
    bool ok_ = false;
};

// Colours of the fixture pictures used by the frame tests.
constexpr Rgb kBackgroundColour = {40, 90, 160};
constexpr Rgb kReflectionColour = {255, 0, 255};

// A GL test whose working directory holds uniform "BG.bmp" and "Reflect.bmp" (16 x 16), with
// the context prepared as a newly opened 1024 x 768 window is: viewport, then render state.
class SceneGlTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ScratchDirectory* scratch_ = nullptr;
};

// A GL test with only an empty private working directory.
class TextureGlTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ScratchDirectory* scratch_ = nullptr;
};

// Where a point in eye coordinates lands in the window, with the current projection and
// viewport (modelview taken as the identity).
struct WindowPoint {
    double x, y, z;
};
WindowPoint ProjectEyePoint(const float* eye);

// Pixel probes on the back buffer. Each check that fails adds a line; Failures() returns them
// all, empty when every probe passed.
class Probes {
public:
    Rgb Read(int x, int y) const;
    void ExpectColour(const char* what, int x, int y, Rgb expected, int tolerance);
    void ExpectBlack(const char* what, int x, int y) { ExpectColour(what, x, y, {0, 0, 0}, 3); }
    void ExpectNotBlack(const char* what, int x, int y);
    // The named channel (0 red, 1 green, 2 blue) exceeds both others by at least margin.
    void ExpectDominant(const char* what, int x, int y, int channel, int margin);
    void Expect(bool condition, const std::string& message);
    std::string Failures() const;

private:
    std::vector<std::string> failures_;
};

std::string Describe(Rgb colour);

}  // namespace scenetest
