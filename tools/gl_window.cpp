#include "gl_window.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "common/failure_reason.h"
#include "platform/winapi.h"
#include "shell/render_window.h"

namespace {

const char* const kToolClass = "ToolGlWindow";
HWND toolWindow = nullptr;
HDC toolDeviceContext = nullptr;
HGLRC toolRenderContext = nullptr;

LRESULT CALLBACK ToolWindowProc(HWND window, UINT message, WPARAM wordParam, LPARAM longParam)
{
    return DefWindowProcA(window, message, wordParam, longParam);
}

// Says what failed and the layer's reason for it.
bool Fail(const char* what)
{
    std::fprintf(stderr, "GL window: %s: %s\n", what, LastFailure());
    CloseToolGlWindow();
    return false;
}

}  // namespace

// NOTE: not OpenRenderWindow, which shows the viewer's window, asks and reports in message boxes
// and prepares the scene itself; here the window stays hidden, at any size, and failures only
// go to standard error.
bool OpenToolGlWindow(int width, int height)
{
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = ToolWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kToolClass;
    if (!RegisterClassA(&wc)) return Fail("cannot register the window class");

    // Created hidden and never shown: the back buffer is drawn into and read back.
    toolWindow = CreateWindowExA(0, kToolClass, "gl window", WS_POPUP, 0, 0, width, height, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    if (toolWindow == nullptr) return Fail("cannot create the window");
    toolDeviceContext = GetDC(toolWindow);
    if (toolDeviceContext == nullptr) return Fail("no device context");

    PIXELFORMATDESCRIPTOR request = viewer::PixelFormatRequest(16);
    int format = ChoosePixelFormat(toolDeviceContext, &request);
    if (format == 0 || !SetPixelFormat(toolDeviceContext, format, &request))
        return Fail("no double-buffered RGBA pixel format with depth");
    toolRenderContext = wglCreateContext(toolDeviceContext);
    if (toolRenderContext == nullptr) return Fail("cannot create the GL context");
    if (!wglMakeCurrent(toolDeviceContext, toolRenderContext))
        return Fail("cannot make it current");

    // A context starts with its viewport covering the whole drawable.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] != width || viewport[3] != height) {
        std::fprintf(stderr, "GL window: asked for %dx%d pixels, the display gave %dx%d\n", width,
                     height, viewport[2], viewport[3]);
        CloseToolGlWindow();
        return false;
    }
    // NOTE: freeglut is not initialised here: the scene does it before its first marker, and
    // freeglut ends the process when glutInit runs a second time.
    return true;
}

void SwapToolGlWindow()
{
    if (toolDeviceContext != nullptr) SwapBuffers(toolDeviceContext);
}

std::vector<unsigned char> ReadToolGlBackBuffer(int width, int height)
{
    std::vector<unsigned char> bottomUp(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // back to GL's default, which the scene assumes
    std::vector<unsigned char> topDown(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[y * rowBytes], &bottomUp[(height - 1 - y) * rowBytes], rowBytes);
    return topDown;
}

void CloseToolGlWindow()
{
    if (toolRenderContext != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(toolRenderContext);
        toolRenderContext = nullptr;
    }
    if (toolDeviceContext != nullptr) {
        ReleaseDC(toolWindow, toolDeviceContext);
        toolDeviceContext = nullptr;
    }
    if (toolWindow != nullptr) {
        DestroyWindow(toolWindow);
        toolWindow = nullptr;
    }
    UnregisterClassA(kToolClass, GetModuleHandleA(nullptr));
}
