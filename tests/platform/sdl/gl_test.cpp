// Device context, pixel format and GL context of the Win32 subset, on Mesa (llvmpipe) under Xvfb.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "shell/render_window.h"
#include "test_support.h"

namespace {

PIXELFORMATDESCRIPTOR ViewerRequest()
{
    return viewer::PixelFormatRequest(16);
}

// The resources the viewer holds while its window is open, acquired in its order. Not the tools'
// GL window (tools/gl_window.h), which the scene tests use: these tests need each handle, and a
// window of the test support, whose procedure records the messages it gets.
struct OpenWindow {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC rc = nullptr;
};

OpenWindow OpenWithContext(const char* title)
{
    OpenWindow open;
    open.window = CreateTestWindow(WS_OVERLAPPEDWINDOW, 256, 192, title);
    if (open.window == nullptr) return open;
    open.dc = GetDC(open.window);
    PIXELFORMATDESCRIPTOR pfd = ViewerRequest();
    int format = ChoosePixelFormat(open.dc, &pfd);
    if (format == 0 || !SetPixelFormat(open.dc, format, &pfd)) return open;
    open.rc = wglCreateContext(open.dc);
    return open;
}

// OpenWithContext, then the context made current and the window shown, as the viewer's opening
// goes on. False when there is no context or it cannot be made current.
bool OpenCurrentAndShown(const char* title, OpenWindow& open)
{
    open = OpenWithContext(title);
    if (open.rc == nullptr || !wglMakeCurrent(open.dc, open.rc)) return false;
    ShowWindow(open.window, SW_SHOW);
    return true;
}

void Close(OpenWindow& open)
{
    if (open.rc != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(open.rc);
    }
    if (open.dc != nullptr) ReleaseDC(open.window, open.dc);
    if (open.window != nullptr) DestroyWindow(open.window);
    open = OpenWindow();
}

class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatformTest(); }
    void TearDown() override
    {
        Close(open);
        FinishPlatformTest({});
    }
    OpenWindow open;
};

TEST_F(GlContextTest, ContextIsDoubleBufferedRgbaWithDepthAndSwaps)
{
    ASSERT_TRUE(OpenCurrentAndShown("gl", open));
    PumpPending();

    GLint depthBits = 0, red = 0, green = 0, blue = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(doubleBuffered, GL_TRUE);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(green, 8);
    EXPECT_EQ(blue, 8);

    // Draw into the back buffer, swap, and look at the window from outside.
    glViewport(0, 0, 256, 192);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(open.dc));
    glFinish();
    std::string xWindow = std::to_string(XWindowOf(open.window));
    std::string pixel =
        RunCommand("import -window " + xWindow + " -crop 1x1+128+96 -depth 8 txt:- 2>&1");
    EXPECT_NE(pixel.find("(255,128,0)"), std::string::npos) << pixel;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlContextTest, MakeCurrentAndNoneCurrent)
{
    open = OpenWithContext("current");
    ASSERT_NE(open.rc, nullptr);
    // Creating a context does not make it current (SDL's would).
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(open.dc, open.rc));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), open.rc->sdlContext);
    EXPECT_NE(glGetString(GL_RENDERER), nullptr);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);

    PlatformRenderContext stranger = {};
    EXPECT_FALSE(wglMakeCurrent(open.dc, &stranger));
    EXPECT_FALSE(wglMakeCurrent(nullptr, open.rc));
    EXPECT_FALSE(wglDeleteContext(&stranger));
    EXPECT_FALSE(wglDeleteContext(nullptr));
    ASSERT_TRUE(wglMakeCurrent(open.dc, open.rc));
    EXPECT_TRUE(wglDeleteContext(open.rc));  // current: released first
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(open.rc));
    open.rc = nullptr;
    EXPECT_FALSE(SwapBuffers(nullptr));
}

TEST_F(GlContextTest, PixelFormatMustMatchTheWindowsVisual)
{
    HWND window = CreateTestWindow(WS_OVERLAPPEDWINDOW, 64, 64, "format");
    ASSERT_NE(window, nullptr);
    open.window = window;
    HDC dc = GetDC(window);
    open.dc = dc;
    struct Row {
        const char* name;
        void (*change)(PIXELFORMATDESCRIPTOR&);
        bool offered;
    };
    const Row rows[] = {
        {"the viewer's request", [](PIXELFORMATDESCRIPTOR&) {}, true},
        {"24-bit depth", [](PIXELFORMATDESCRIPTOR& p) { p.cDepthBits = 24; }, true},
        {"32-bit colour", [](PIXELFORMATDESCRIPTOR& p) { p.cColorBits = 32; }, true},
        {"colour index", [](PIXELFORMATDESCRIPTOR& p) { p.iPixelType = PFD_TYPE_COLORINDEX; },
         false},
        {"no OpenGL", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags &= ~DWORD(PFD_SUPPORT_OPENGL); },
         false},
        {"32-bit depth", [](PIXELFORMATDESCRIPTOR& p) { p.cDepthBits = 32; }, false},
        {"stencil", [](PIXELFORMATDESCRIPTOR& p) { p.cStencilBits = 8; }, false},
        {"alpha", [](PIXELFORMATDESCRIPTOR& p) { p.cAlphaBits = 8; }, false},
        {"stereo", [](PIXELFORMATDESCRIPTOR& p) { p.dwFlags |= PFD_STEREO; }, false},
    };
    for (const Row& row : rows) {
        PIXELFORMATDESCRIPTOR pfd = ViewerRequest();
        row.change(pfd);
        int format = ChoosePixelFormat(dc, &pfd);
        EXPECT_EQ(format != 0, row.offered) << row.name;
        EXPECT_EQ(SetPixelFormat(dc, 1, &pfd) != FALSE, row.offered) << row.name;
    }
    PIXELFORMATDESCRIPTOR pfd = ViewerRequest();
    EXPECT_FALSE(SetPixelFormat(dc, 2, &pfd));
    PlatformDeviceContext stranger = {};
    EXPECT_EQ(ChoosePixelFormat(&stranger, &pfd), 0);
    EXPECT_EQ(wglCreateContext(&stranger), nullptr);
}

TEST_F(GlContextTest, OpenCloseCyclesLeaveNothingBehind)
{
    const char* title = "cycle window";
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_TRUE(OpenCurrentAndShown(title, open)) << "cycle " << cycle;
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers(open.dc);
        PumpQueued();
        EXPECT_EQ(SeamLiveWindows(), 1);
        EXPECT_EQ(SeamLiveContexts(), 1);
        Close(open);
    }
    EXPECT_EQ(SeamLiveWindows(), 0);
    EXPECT_EQ(SeamLiveContexts(), 0);
    EXPECT_TRUE(UnregisterClassA(kTestClass, nullptr));
    EXPECT_EQ(SeamRegisteredClasses(), 0);
    // And from outside: no window of that title is left on the display.
    PumpPending();
    std::string tree = RunCommand("xwininfo -root -tree");
    EXPECT_NE(tree.find("root window"), std::string::npos) << tree;
    EXPECT_EQ(tree.find(title), std::string::npos) << tree;
}

// Another X client destroys the window while the context draws into it (xdotool windowclose):
// the procedure gets one WM_CLOSE, as for the close button, and the frames drawn meanwhile, and
// the release of everything afterwards, end no process with an X error about the dead window.
TEST_F(GlContextTest, WindowDestroyedByAnotherClientClosesOnceAndReleasesCleanly)
{
    ASSERT_TRUE(OpenCurrentAndShown("destroyed from outside", open));
    PumpPending();
    const unsigned long xWindow = XWindowOf(open.window);
    ASSERT_NE(xWindow, 0u);

    ASSERT_TRUE(DestroyXWindowFromOutside(xWindow));
    // Frames keep coming until the loop hears of it: each swap, and what it leads to, is a
    // request about a window that is gone.
    for (int frame = 0; frame < 5; ++frame) {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers(open.dc);
    }
    ASSERT_TRUE(PumpUntil([] { return CountReceived(WM_CLOSE) > 0; }));
    PumpPending();
    EXPECT_EQ(CountReceived(WM_CLOSE, open.window), 1) << "one close, not one per event";
    EXPECT_EQ(SeamLiveWindows(), 1) << "the procedure kept the window, as the viewer's does";

    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(open.rc));
    EXPECT_TRUE(ReleaseDC(open.window, open.dc));
    EXPECT_TRUE(DestroyWindow(open.window));
    open = OpenWindow();
    // Errors about the second destruction arrive with the next events.
    PumpPending();
    EXPECT_EQ(SeamLiveWindows(), 0);
    EXPECT_EQ(SeamLiveContexts(), 0);

    // A window opened afterwards is not taken for gone.
    OpenWindow other;
    ASSERT_TRUE(OpenCurrentAndShown("alive", other));
    EXPECT_TRUE(SwapBuffers(other.dc));
    PumpPending();
    EXPECT_EQ(CountReceived(WM_CLOSE, other.window), 0);
    EXPECT_FALSE(winapi_detail::LookUpWindow(other.window)->x11Gone);
    Close(other);
}

}  // namespace
