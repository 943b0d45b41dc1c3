// Showing windows, the foreground and the keyboard focus, with the size and activation messages
// that go with them.
#include "platform/sdl/messages.h"
#include "platform/sdl/wm.h"
#include "platform/sdl/x11_errors.h"

using namespace winapi_detail;

namespace {

// What a window manager reads when the window is first mapped. A window that covers the primary
// monitor asks for the fullscreen state, unless it is the unscaled window of an emulated display,
// which is a plain window of its own size in the middle of the monitor (and that size only).
void PrepareFirstShow(PlatformWindow* window)
{
    if (window->shownOnce) return;
    window->shownOnce = true;
    if (!window->coversPrimary) return;
    if (window->unscaledFallback) SDL_SetWindowResizable(window->sdlWindow, SDL_FALSE);
    PrepareCoveringWindow(window);
}

// SDL shows a window and, where it sees no EWMH window manager, gives it the focus at once: a
// window that a window manager without EWMH has not made viewable yet refuses it.
void ShowTrapped(PlatformWindow* window)
{
    PrepareFirstShow(window);
    if (layer.sdlConnection != nullptr) PushX11ErrorTrap(layer.sdlConnection);
    SDL_ShowWindow(window->sdlWindow);
    if (layer.sdlConnection != nullptr) PopX11ErrorTrap();
}

}  // namespace

BOOL ShowWindow(HWND handle, int showCommand)
{
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) return FALSE;
    bool wasVisible = (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) != 0;
    switch (showCommand) {
    case SW_HIDE:
        SDL_HideWindow(window->sdlWindow);
        if (wasVisible) SendActivation(window, WA_INACTIVE, window->minimised, false);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        // Needs a window manager; the messages follow from SDL's report when it happens.
        ShowTrapped(window);
        SDL_MinimizeWindow(window->sdlWindow);
        break;
    case SW_MAXIMIZE:
        ShowTrapped(window);
        SDL_MaximizeWindow(window->sdlWindow);
        break;
    default: {
        bool restoring = window->minimised && showCommand != SW_SHOW;
        if (wasVisible && !restoring) break;
        ShowTrapped(window);
        if (restoring) SDL_RestoreWindow(window->sdlWindow);
        window->minimised = false;
        window->sizeAfterShow = true;
        // SDL reports neither activation nor size for a window being shown; Windows sends both.
        SendActivation(window, WA_ACTIVE, false, false);
        if (LookUpWindow(window) == nullptr) break;
        int w = 0, h = 0;
        ClientSize(window, &w, &h);
        SendSize(window, SIZE_RESTORED, w, h, false);
        if (LookUpWindow(window) == nullptr) break;
        AskAboutScreenSaver(window);
        break;
    }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND handle)
{
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) return FALSE;
    SDL_RaiseWindow(window->sdlWindow);
    return TRUE;
}

HWND SetFocus(HWND handle)
{
    PlatformWindow* previous = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Window* focused = SDL_GetKeyboardFocus();
        if (focused != nullptr) previous = LookUpWindowBySdlId(SDL_GetWindowID(focused));
    }
    if (handle == nullptr) return previous;
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) return nullptr;
    if (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) FocusWindow(window);
    return previous;
}
