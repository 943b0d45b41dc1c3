// Device contexts, the pixel format, GL rendering contexts and the buffer swap (for a window of an
// emulated display, offscreen.cpp shows the frame).
//
// Each window has one device context (as with CS_OWNDC) and one pixel format: the visual SDL
// chose when the window was created (double-buffered RGBA, 8 bits a channel, a 24- or 16-bit
// depth buffer, no alpha, stencil or accumulation buffer). ChoosePixelFormat offers it when it
// meets the request, and SetPixelFormat accepts only it.
#include <algorithm>
#include <vector>

#include "platform/sdl/layer.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/seam.h"

using winapi_detail::layer;

namespace {

constexpr int kWindowPixelFormat = 1;

PlatformRenderContext* LookUpContext(HGLRC renderContext)
{
    if (renderContext == nullptr) return nullptr;
    auto found = std::find(layer.contexts.begin(), layer.contexts.end(), renderContext);
    return found == layer.contexts.end() ? nullptr : *found;
}

bool FormatMeets(const PlatformWindow& window, const PIXELFORMATDESCRIPTOR& request)
{
    if (request.iPixelType != PFD_TYPE_RGBA) return false;
    if ((request.dwFlags & PFD_SUPPORT_OPENGL) == 0 || (request.dwFlags & PFD_DRAW_TO_WINDOW) == 0)
        return false;
    if (request.dwFlags & PFD_STEREO) return false;
    if (request.cColorBits > 32 || request.cAlphaBits > 0) return false;
    if (request.cDepthBits > window.depthBits) return false;
    return request.cStencilBits == 0 && request.cAccumBits == 0 && request.cAuxBuffers == 0;
}

}  // namespace

using namespace winapi_detail;

HDC GetDC(HWND handle)
{
    if (PLATFORM_SEAM_FAILS(OP_GET_DC, "GetDC")) return nullptr;
    // No device context for the whole screen: the program draws only into its window.
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) {
        RecordFailure("not a window of this program");
        return nullptr;
    }
    if (window->deviceContext == nullptr)
        window->deviceContext = new PlatformDeviceContext{window, 0};
    return window->deviceContext;
}

int ReleaseDC(HWND handle, HDC deviceContext)
{
    if (PLATFORM_SEAM_FAILS(OP_RELEASE_DC, "ReleaseDC")) return 0;
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr || deviceContext == nullptr || window->deviceContext != deviceContext) {
        RecordFailure("not the device context of that window");
        return 0;
    }
    // The window's own device context lives as long as the window; releasing it only succeeds.
    return 1;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request)
{
    if (PLATFORM_SEAM_FAILS(OP_CHOOSE_PIXEL_FORMAT, "ChoosePixelFormat")) return 0;
    PlatformDeviceContext* dc = LookUpDeviceContext(deviceContext);
    if (dc == nullptr || request == nullptr) {
        RecordFailure("no device context or no request");
        return 0;
    }
    if (!FormatMeets(*dc->window, *request)) {
        RecordFailure("the request does not fit the window's visual (double-buffered RGBA, 8 bits "
                      "a channel, %d-bit depth buffer, no alpha, stencil or accumulation buffer)",
                      dc->window->depthBits);
        return 0;
    }
    return kWindowPixelFormat;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* request)
{
    if (PLATFORM_SEAM_FAILS(OP_SET_PIXEL_FORMAT, "SetPixelFormat")) return FALSE;
    PlatformDeviceContext* dc = LookUpDeviceContext(deviceContext);
    if (dc == nullptr || format != kWindowPixelFormat) {
        RecordFailure("no device context, or not the window's pixel format");
        return FALSE;
    }
    if (request != nullptr && !FormatMeets(*dc->window, *request)) {
        RecordFailure("the request does not fit the window's visual");
        return FALSE;
    }
    dc->pixelFormat = format;
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext)
{
    PlatformDeviceContext* dc = LookUpDeviceContext(deviceContext);
    if (dc == nullptr || dc->pixelFormat == 0) return FALSE;
    // A window another X client destroyed has nothing to show a frame on.
    if (dc->window->x11Gone) return FALSE;
    // An emulated display's frame is scaled onto the window first.
    if (!PresentOffscreen(dc->window)) SDL_GL_SwapWindow(dc->window->sdlWindow);
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext)
{
    if (PLATFORM_SEAM_FAILS(OP_CREATE_CONTEXT, "wglCreateContext")) return nullptr;
    PlatformDeviceContext* dc = LookUpDeviceContext(deviceContext);
    if (dc == nullptr || dc->pixelFormat == 0) {
        RecordFailure("no device context with a pixel format");
        return nullptr;
    }
    // SDL makes a new context current; wglCreateContext does not, so the previous one returns.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext sdlContext = SDL_GL_CreateContext(dc->window->sdlWindow);
    if (sdlContext == nullptr) {
        RecordSdlFailure("no OpenGL context for the window");
        return nullptr;
    }
    SDL_GL_MakeCurrent(previousContext ? previousWindow : nullptr, previousContext);
    PlatformRenderContext* context = new PlatformRenderContext();
    context->sdlContext = sdlContext;
    layer.contexts.push_back(context);
    return context;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext)
{
    if (renderContext == nullptr) {
        if (PLATFORM_SEAM_FAILS(OP_RELEASE_CURRENT, "wglMakeCurrent(NULL)")) return FALSE;
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GL_GetCurrentContext() == nullptr) return TRUE;
        PlatformRenderContext* current = CurrentRenderContext();
        if (current != nullptr) UnbindOffscreen(current);
        if (SDL_GL_MakeCurrent(nullptr, nullptr) == 0) return TRUE;
        RecordSdlFailure("the OpenGL context cannot be released");
        return FALSE;
    }
    if (PLATFORM_SEAM_FAILS(OP_MAKE_CURRENT, "wglMakeCurrent")) return FALSE;
    PlatformRenderContext* context = LookUpContext(renderContext);
    PlatformDeviceContext* dc = LookUpDeviceContext(deviceContext);
    if (context == nullptr || dc == nullptr || dc->pixelFormat == 0) {
        RecordFailure("no such GL context, or no device context with a pixel format");
        return FALSE;
    }
    if (SDL_GL_MakeCurrent(dc->window->sdlWindow, context->sdlContext) != 0) {
        RecordSdlFailure("the OpenGL context cannot be made current");
        return FALSE;
    }
    BindOffscreen(context, dc->window);
    return TRUE;
}

void SyncSwapsToDisplay()
{
    // Fails where the driver cannot sync (Xvfb): swaps then go out as they come.
    if (SDL_GL_GetCurrentContext() != nullptr) SDL_GL_SetSwapInterval(1);
}

BOOL wglDeleteContext(HGLRC renderContext)
{
    if (PLATFORM_SEAM_FAILS(OP_DELETE_CONTEXT, "wglDeleteContext")) return FALSE;
    PlatformRenderContext* context = LookUpContext(renderContext);
    if (context == nullptr) {
        RecordFailure("not a GL context of this program");
        return FALSE;
    }
    if (SDL_GL_GetCurrentContext() == context->sdlContext) SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context->sdlContext);
    layer.contexts.erase(std::find(layer.contexts.begin(), layer.contexts.end(), context));
    delete context;
    return TRUE;
}
