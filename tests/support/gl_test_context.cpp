#include "support/gl_test_context.h"

#include <cstdio>
#include <cstring>

#include "controls/viewer_state.h"
#include "platform/winapi.h"

static const char* const kTestClass = "GlTestWindow";
static HWND testWindow = nullptr;
static HDC testDeviceContext = nullptr;
static HGLRC testRenderContext = nullptr;

static LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wordParam,
                                       LPARAM longParam)
{
    return DefWindowProcA(window, message, wordParam, longParam);
}

static bool Fail(const char* what)
{
    std::fprintf(stderr, "GL test context: %s (is there an X display?)\n", what);
    DestroyTestGlContext();
    return false;
}

bool CreateTestGlContext(int width, int height)
{
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kTestClass;
    if (!RegisterClassA(&wc)) return Fail("cannot register the window class");

    // Created hidden and never shown: the back buffer is drawn into and read back.
    testWindow = CreateWindowExA(0, kTestClass, "gl test", WS_POPUP, 0, 0, width, height, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    if (testWindow == nullptr) return Fail("cannot create the window");
    testDeviceContext = GetDC(testWindow);
    if (testDeviceContext == nullptr) return Fail("no device context");

    PIXELFORMATDESCRIPTOR request;
    std::memset(&request, 0, sizeof(request));
    request.nSize = sizeof(request);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 24;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(testDeviceContext, &request);
    if (format == 0 || !SetPixelFormat(testDeviceContext, format, &request))
        return Fail("no double-buffered RGBA pixel format with depth");
    testRenderContext = wglCreateContext(testDeviceContext);
    if (testRenderContext == nullptr) return Fail("cannot create the GL context");
    if (!wglMakeCurrent(testDeviceContext, testRenderContext))
        return Fail("cannot make it current");
    return true;
}

void DestroyTestGlContext()
{
    if (testRenderContext != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(testRenderContext);
        testRenderContext = nullptr;
    }
    if (testDeviceContext != nullptr) {
        ReleaseDC(testWindow, testDeviceContext);
        testDeviceContext = nullptr;
    }
    if (testWindow != nullptr) {
        DestroyWindow(testWindow);
        testWindow = nullptr;
    }
    UnregisterClassA(kTestClass, GetModuleHandleA(nullptr));
}

void SwapTestGlBuffers()
{
    if (testDeviceContext != nullptr) SwapBuffers(testDeviceContext);
}

void GlTest::SetUp()
{
    viewer::ResetViewerState();
    ASSERT_TRUE(CreateTestGlContext(1024, 768));
    glViewport(0, 0, 1024, 768);
}

void GlTest::TearDown()
{
    DestroyTestGlContext();
}
