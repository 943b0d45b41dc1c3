// Emulated displays on a private Xvfb screen of a known size (see with-xvfb.sh): a size that fits
// the monitor is granted and changes nothing on the server; a larger one is refused with a reason;
// a popup then covers the monitor while the program sees the emulated size; and its frames, drawn
// offscreen, are scaled onto the monitor with the program's GL state kept.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <SDL_opengl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "multisampled_visual.h"
#include "test_support.h"

namespace {

LONG RequestMode(DWORD width, DWORD height, DWORD bits, DWORD flags = CDS_FULLSCREEN)
{
    DEVMODEA dmScreenSettings = {};
    dmScreenSettings.dmSize = sizeof(dmScreenSettings);
    dmScreenSettings.dmPelsWidth = width;
    dmScreenSettings.dmPelsHeight = height;
    dmScreenSettings.dmBitsPerPel = bits;
    dmScreenSettings.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsA(&dmScreenSettings, flags);
}

// The program's pixel format (16-bit colour and depth, double-buffered) on the window's device
// context, and a context made current on it.
void MakeContextCurrent(HDC dc, HGLRC* context)
{
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof(request);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.cColorBits = 16;
    request.cDepthBits = 16;
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &request), &request));
    *context = wglCreateContext(dc);
    ASSERT_NE(*context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, *context));
}

void ExpectScreen(int width, int height)
{
    ASSERT_TRUE(winapi_detail::EnsureVideo());
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_EQ(desktop.w, width) << "run through with-xvfb.sh " << width << "x" << height;
    ASSERT_EQ(desktop.h, height);
}

// The id of a multisampled visual of the display ("0x3e0"), or an empty string.
std::string MultisampledVisual()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return "";
    unsigned long id = 0;
    int samples = 0;
    bool found = FindMultisampledVisual(display, &id, &samples) != 0;
    XCloseDisplay(display);
    if (!found) return "";
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The window's visual as xwininfo names it ("0x3e0").
std::string XwininfoVisual(unsigned long xWindow)
{
    std::string info = RunCommand("xwininfo -id " + std::to_string(xWindow));
    size_t at = info.find("Visual: ");
    if (at == std::string::npos) return "";
    return info.substr(at + 8, info.find('\n', at) - at - 8);
}

// What xrandr says of the screen: it must be the same before, during and after.
std::string Xrandr()
{
    return RunCommand("xrandr 2>&1");
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatformTest(); }
    void TearDown() override
    {
        ChangeDisplaySettingsA(nullptr, 0);
        FinishPlatformTest(windows);
    }
    // A shown popup of the client size, its pending messages handled.
    HWND ShownPopup(int width, int height)
    {
        HWND window = CreateTestWindow(WS_POPUP, width, height, "fullscreen");
        if (window == nullptr) return nullptr;
        windows.push_back(window);
        ShowWindow(window, SW_SHOW);
        PumpPending();
        return window;
    }
    std::vector<HWND> windows;
};

using ExactScreen = DisplayTest;
using LargerScreen = DisplayTest;

TEST_F(ExactScreen, SizesThatFitTheMonitorAreGrantedAndNothingChanges)
{
    ExpectScreen(1024, 768);
    const std::string before = Xrandr();
    struct Row {
        DWORD width, height, bits;
        LONG result;
    };
    const Row rows[] = {
        {1024, 768, 16, DISP_CHANGE_SUCCESSFUL},  // served at the server's 24 bits
        {1024, 768, 24, DISP_CHANGE_SUCCESSFUL}, {1024, 768, 32, DISP_CHANGE_SUCCESSFUL},
        {1024, 768, 48, DISP_CHANGE_BADMODE},    {640, 480, 16, DISP_CHANGE_SUCCESSFUL},
        {1023, 768, 16, DISP_CHANGE_SUCCESSFUL}, {1, 1, 16, DISP_CHANGE_SUCCESSFUL},
        {1280, 1024, 16, DISP_CHANGE_BADMODE},   {1025, 768, 16, DISP_CHANGE_BADMODE},
        {1024, 769, 16, DISP_CHANGE_BADMODE},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RequestMode(row.width, row.height, row.bits), row.result)
            << row.width << "x" << row.height << "x" << row.bits;
        EXPECT_EQ(RequestMode(row.width, row.height, row.bits, CDS_TEST), row.result);
    }
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Xrandr(), before);
}

TEST_F(ExactScreen, ARefusalSaysWhatTheMonitorCannotHold)
{
    ExpectScreen(1024, 768);
    ClearFailure();
    ASSERT_EQ(RequestMode(1280, 1024, 16), DISP_CHANGE_BADMODE);
    EXPECT_STREQ(LastFailure(), "the primary monitor, 1024x768, cannot hold 1280x1024");
    // Refused: nothing is emulated, so a popup is a plain window of its own size.
    HWND window = ShownPopup(640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(XwininfoField(XWindowOf(window), "Width"), 640);
}

TEST_F(ExactScreen, TheSeamsDisplayRefusesLowDepthsButNotARequestWithoutOne)
{
    ExpectScreen(1024, 768);
    SeamRefuseDepthsBelow(32);
    EXPECT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_BADMODE);
    EXPECT_EQ(RequestMode(1024, 768, 24), DISP_CHANGE_BADMODE);
    EXPECT_EQ(RequestMode(1024, 768, 32), DISP_CHANGE_SUCCESSFUL);
    DEVMODEA sizeOnly = {};
    sizeOnly.dmSize = sizeof(sizeOnly);
    sizeOnly.dmPelsWidth = 1024;
    sizeOnly.dmPelsHeight = 768;
    sizeOnly.dmBitsPerPel = 16;  // not named in the field mask: ignored
    sizeOnly.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    EXPECT_EQ(ChangeDisplaySettingsA(&sizeOnly, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    sizeOnly.dmPelsWidth = 1280;
    EXPECT_EQ(ChangeDisplaySettingsA(&sizeOnly, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    SeamReset();
    EXPECT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
}

struct Probe {
    int x, y;
    unsigned char r, g, b;
};

// Probes the window until every probe shows its colour (the swap reaches the server a little
// later), and reports those that never did.
void ExpectPixels(unsigned long xWindow, const std::vector<Probe>& probes)
{
    std::vector<std::string> wrong;
    PumpUntil([&] {
        wrong.clear();
        for (const Probe& probe : probes) {
            unsigned char rgb[3] = {0, 0, 0};
            if (!ReadXWindowPixel(xWindow, probe.x, probe.y, rgb) ||
                std::abs(rgb[0] - probe.r) > 8 || std::abs(rgb[1] - probe.g) > 8 ||
                std::abs(rgb[2] - probe.b) > 8) {
                wrong.push_back("(" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                                ") is " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) +
                                "," + std::to_string(rgb[2]));
            }
        }
        return wrong.empty();
    });
    for (const std::string& failure : wrong) ADD_FAILURE() << failure;
}

// A frame of the emulated 1024 x 768: red in the 8 columns at its left edge, green elsewhere.
void DrawRedEdgeFrame()
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 768);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// That frame on the 1280 x 1024 monitor: scaled by 1.25 to 1280 x 960, centred, black bars of
// 32 rows above and below; the 8 red columns became 10.
void ExpectRedEdgeFrameScaled(unsigned long xWindow)
{
    ExpectPixels(xWindow, {{640, 5, 0, 0, 0},
                           {640, 31, 0, 0, 0},
                           {640, 34, 0, 255, 0},
                           {640, 989, 0, 255, 0},
                           {640, 993, 0, 0, 0},
                           {640, 1020, 0, 0, 0},
                           {2, 500, 255, 0, 0},
                           {7, 500, 255, 0, 0},
                           {13, 500, 0, 255, 0},
                           {1277, 500, 0, 255, 0}});
}

TEST_F(ExactScreen, PopupOfTheMonitorsOwnSizeIsShownOneToOne)
{
    ExpectScreen(1024, 768);
    ASSERT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
    HWND window = ShownPopup(1024, 768);
    ASSERT_NE(window, nullptr);
    const ReceivedMessage* size = FindReceived(WM_SIZE, SIZE_RESTORED);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->lParam, MAKELPARAM(1024, 768));
    unsigned long xWindow = XWindowOf(window);
    EXPECT_EQ(XwininfoField(xWindow, "Absolute upper-left X"), 0);
    EXPECT_EQ(XwininfoField(xWindow, "Absolute upper-left Y"), 0);
    EXPECT_EQ(XwininfoField(xWindow, "Width"), 1024);
    EXPECT_EQ(XwininfoField(xWindow, "Height"), 768);
    EXPECT_EQ(XwininfoField(xWindow, "Border width"), 0);
    // Drawn offscreen as on any monitor, so that a later change of the monitor rescales it; the
    // copy is 1:1, every column where it was drawn.
    HDC dc = GetDC(window);
    HGLRC context = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent(dc, &context));
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_NE(framebuffer, 0);
    DrawRedEdgeFrame();
    ASSERT_TRUE(SwapBuffers(dc));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ExpectPixels(xWindow, {{0, 0, 255, 0, 0},
                           {7, 767, 255, 0, 0},
                           {8, 0, 0, 255, 0},
                           {8, 767, 0, 255, 0},
                           {1023, 0, 0, 255, 0},
                           {1023, 767, 0, 255, 0}});
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
}

// The layer installs no signal handlers for the display: there is nothing to put back.
TEST_F(ExactScreen, SignalsKeepTheirActionsThroughAnEmulatedDisplay)
{
    ExpectScreen(1024, 768);
    const int signalNumbers[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGABRT, SIGBUS,  SIGFPE, SIGPIPE};
    struct sigaction before[sizeof signalNumbers / sizeof signalNumbers[0]];
    for (size_t i = 0; i < sizeof signalNumbers / sizeof signalNumbers[0]; ++i)
        sigaction(signalNumbers[i], nullptr, &before[i]);
    ASSERT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
    ASSERT_NE(ShownPopup(1024, 768), nullptr);
    for (size_t i = 0; i < sizeof signalNumbers / sizeof signalNumbers[0]; ++i) {
        struct sigaction now;
        sigaction(signalNumbers[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << signalNumbers[i];
    }
}

TEST_F(LargerScreen, TheEmulatedDisplayIsScaledOntoTheWholeMonitor)
{
    ExpectScreen(1280, 1024);
    const std::string before = Xrandr();
    ASSERT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
    HWND window = ShownPopup(1024, 768);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Xrandr(), before) << "the emulation changes nothing on the server";

    // The window covers the monitor; the program sees 1024 x 768.
    unsigned long xWindow = XWindowOf(window);
    EXPECT_EQ(XwininfoField(xWindow, "Absolute upper-left X"), 0);
    EXPECT_EQ(XwininfoField(xWindow, "Absolute upper-left Y"), 0);
    EXPECT_EQ(XwininfoField(xWindow, "Width"), 1280);
    EXPECT_EQ(XwininfoField(xWindow, "Height"), 1024);
    for (const ReceivedMessage& message : received) {
        if (message.message == WM_SIZE) {
            EXPECT_EQ(message.lParam, MAKELPARAM(1024, 768)) << "every size message";
        }
    }

    // The context draws into a 1024 x 768 frame of its own, which starts with that viewport.
    HDC dc = GetDC(window);
    HGLRC context = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent(dc, &context));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);

    // A frame: red at the picture's left edge, green elsewhere, drawn with the program's own
    // state set to values the copy must not disturb.
    DrawRedEdgeFrame();
    glEnable(GL_SCISSOR_TEST);
    glScissor(3, 4, 5, 6);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glViewport(10, 20, 300, 200);
    GLint framebufferBefore = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebufferBefore);
    EXPECT_NE(framebufferBefore, 0) << "the frame is drawn offscreen";
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_TRUE(SwapBuffers(dc));

    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint framebuffer = 0, readFramebuffer = 0, box[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    EXPECT_EQ(framebuffer, framebufferBefore);
    EXPECT_EQ(readFramebuffer, framebufferBefore);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{3, 4, 5, 6}));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, 20, 300, 200}));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4),
              (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<GLboolean>(mask, mask + 4),
              (std::vector<GLboolean>{GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE}));

    ExpectRedEdgeFrameScaled(xWindow);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Xrandr(), before);
}

TEST_F(LargerScreen, AWindowedPopupAfterTheEmulationEndedIsItsOwnSize)
{
    ExpectScreen(1280, 1024);
    ASSERT_EQ(RequestMode(640, 480, 16), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    HWND window = ShownPopup(640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(XwininfoField(XWindowOf(window), "Width"), 640);
    EXPECT_EQ(XwininfoField(XWindowOf(window), "Height"), 480);
}

// A driver set to force antialiasing gives every window a multisampled framebuffer, which a
// blit cannot write: the frame is drawn as a textured quad there, with the same picture, no GL
// error, and the program's fixed-function state and matrices as it left them.
TEST_F(LargerScreen, AMultisampledWindowGetsTheSamePicture)
{
    ExpectScreen(1280, 1024);
    const std::string visual = MultisampledVisual();
    ASSERT_FALSE(visual.empty()) << "llvmpipe offers multisampled GLX visuals";
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual.c_str());
    ASSERT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
    HWND window = ShownPopup(1024, 768);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, "");
    ASSERT_NE(window, nullptr);
    unsigned long xWindow = XWindowOf(window);
    EXPECT_EQ(XwininfoVisual(xWindow), visual) << "the window has the multisampled visual";
    HDC dc = GetDC(window);
    HGLRC context = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent(dc, &context));

    DrawRedEdgeFrame();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLenum enabled[] = {GL_LIGHTING, GL_DEPTH_TEST, GL_TEXTURE_2D,
                              GL_BLEND,    GL_CULL_FACE,  GL_SCISSOR_TEST};
    for (GLenum capability : enabled) glEnable(capability);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glCullFace(GL_FRONT_AND_BACK);
    glScissor(0, 0, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 2, 0, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5.0f, 6.0f, 7.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_TRUE(SwapBuffers(dc));

    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (GLenum capability : enabled)
        EXPECT_TRUE(glIsEnabled(capability)) << "capability 0x" << std::hex << capability;
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(GLuint(value), texture);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    GLfloat matrix[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_EQ(std::vector<GLfloat>(matrix + 12, matrix + 15), (std::vector<GLfloat>{5, 6, 7}));
    glGetFloatv(GL_PROJECTION_MATRIX, matrix);
    EXPECT_EQ(matrix[0], 1.0f) << "glOrtho(0, 2, ...) scales x by 1";
    ExpectRedEdgeFrameScaled(xWindow);
    glDeleteTextures(1, &texture);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
}

// The context made current on another window draws into that window; made current on the
// emulated display's window again, into its frame.
TEST_F(LargerScreen, TheFrameIsBoundOnlyOnItsWindow)
{
    ExpectScreen(1280, 1024);
    HWND plain = ShownPopup(320, 240);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
    HWND window = ShownPopup(1024, 768);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    HGLRC context = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent(dc, &context));
    GLint offscreen = 0, bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &offscreen);
    EXPECT_NE(offscreen, 0);

    HDC plainDc = GetDC(plain);
    HGLRC unused = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent(plainDc, &unused));
    ASSERT_TRUE(wglMakeCurrent(plainDc, context));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "the plain window's own framebuffer";
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, offscreen);
    DrawRedEdgeFrame();
    ASSERT_TRUE(SwapBuffers(dc));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ExpectRedEdgeFrameScaled(XWindowOf(window));
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(unused);
    wglDeleteContext(context);
}

}  // namespace
