// The layer's state record and its tables.
#include "platform/sdl/layer.h"

#include <algorithm>

namespace winapi_detail {

// Holds the one shared record and searches its tables from front to back; a handle or id is only
// compared with the entries, so a stale one gives null without being dereferenced.
Layer layer;

PlatformWindow* LookUpWindow(HWND window)
{
    if (window == nullptr) return nullptr;
    auto found = std::find(layer.windows.begin(), layer.windows.end(), window);
    return found == layer.windows.end() ? nullptr : *found;
}

PlatformWindow* LookUpWindowBySdlId(Uint32 sdlWindowId)
{
    for (PlatformWindow* window : layer.windows) {
        // SDL uses 0 for "no window", so 0 finds nothing, even if a record's own id is 0.
        if (sdlWindowId != 0 && window->sdlWindowId == sdlWindowId) return window;
    }
    return nullptr;
}

PlatformWindow* LookUpWindowByX11Id(unsigned long x11Window)
{
    for (PlatformWindow* window : layer.windows) {
        if (x11Window != 0 && window->x11Window == x11Window) return window;
    }
    return nullptr;
}

PlatformWindow* SoleWindow()
{
    return layer.windows.size() == 1 ? layer.windows.front() : nullptr;
}

PlatformDeviceContext* LookUpDeviceContext(HDC deviceContext)
{
    for (PlatformWindow* window : layer.windows) {
        // Without the null test, a null argument would match the first window that has no device
        // context.
        if (deviceContext != nullptr && window->deviceContext == deviceContext)
            return window->deviceContext;
    }
    return nullptr;
}

PlatformRenderContext* CurrentRenderContext()
{
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    for (PlatformRenderContext* context : layer.contexts) {
        if (current != nullptr && context->sdlContext == current) return context;
    }
    return nullptr;
}

void RecordSdlFailure(const char* what)
{
    const char* reason = SDL_GetError();
    // SDL's error text is empty when none is set; the fallback keeps the line from ending at the
    // colon.
    RecordFailure("%s: %s", what,
                  reason != nullptr && *reason != '\0' ? reason : "SDL gave no reason");
}

}  // namespace winapi_detail
