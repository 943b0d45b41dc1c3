// The covering windows: a window that covers the primary monitor (the program's fullscreen
// window) follows it when the monitors change, and a window manager that goes away leaves the
// layer to give the windows the focus.
#include "platform/sdl/cover.h"

#include <X11/Xlib.h>

#include "platform/sdl/monitors.h"
#include "platform/sdl/wm.h"

namespace winapi_detail {
namespace {

// How long a covering window may stay elsewhere than on the primary monitor before it is fitted
// again, and how often, once the monitors changed: a window manager moves a window while it
// makes it fullscreen, and one that keeps it elsewhere on purpose is not fought for ever.
constexpr Uint32 kMisplacedMilliseconds = 300;
constexpr int kMostRefits = 3;

bool ManagedFullscreen()
{
    return layer.manager == EWMH_MANAGER || layer.manager == TILING_MANAGER;
}

// Fits a window that covers the primary monitor to the monitor's area now: through a manager
// that keeps a fullscreen window where it put it; without one, simply moved and sized.
void FitToMonitor(PlatformWindow* window, const SDL_Rect& primary)
{
    if (ManagedFullscreen()) {
        RefitFullscreen(window, primary);
        return;
    }
    SDL_SetWindowSize(window->sdlWindow, primary.w, primary.h);
    SDL_SetWindowPosition(window->sdlWindow, primary.x, primary.y);
}

void FollowMonitorChange()
{
    SDL_Rect primary;
    ReadPrimaryMonitor(&primary);
    if (primary.w <= 0 || primary.h <= 0) return;
    for (PlatformWindow* window : layer.windows) {
        if (!window->coversPrimary || window->x11Gone) continue;
        window->refits = 0;
        window->misplacedSince = 0;
        if (!window->unscaledFallback) {
            // A window manager may fit a fullscreen window to its monitor's new size itself
            // (icewm and xfwm4 do): it is given the time to, and the window is fitted below
            // only when it stays elsewhere. Without one the layer moves it at once.
            if (ManagedFullscreen())
                window->misplacedSince = SDL_GetTicks() | 1;
            else
                FitToMonitor(window, primary);
            continue;
        }
        // The unscaled window keeps its size, in the middle of the monitor.
        SDL_SetWindowPosition(window->sdlWindow,
                              primary.x + (primary.w - window->emulatedWidth) / 2,
                              primary.y + (primary.h - window->emulatedHeight) / 2);
    }
}

// A window manager may place a fullscreen window where its rules say (below a panel, say)
// after it made it fullscreen, or not refit it on the monitor it moved to: a covering window
// that stays elsewhere is fitted again.
void WatchCoveringWindows()
{
    Uint32 now = SDL_GetTicks();
    for (PlatformWindow* window : layer.windows) {
        if (!window->coversPrimary || window->unscaledFallback || window->x11Gone ||
            !window->shownOnce || window->minimised || window->refits >= kMostRefits ||
            layer.primary.w <= 0)
            continue;
        SDL_Rect seen;
        SDL_GetWindowPosition(window->sdlWindow, &seen.x, &seen.y);
        SDL_GetWindowSize(window->sdlWindow, &seen.w, &seen.h);
        if (SDL_RectEquals(&seen, &layer.primary)) {
            window->misplacedSince = 0;
            continue;
        }
        if (window->misplacedSince == 0) {
            window->misplacedSince = now | 1;
            continue;
        }
        if (now - window->misplacedSince < kMisplacedMilliseconds) continue;
        window->misplacedSince = 0;
        ++window->refits;
        FitToMonitor(window, layer.primary);
    }
}

// With no manager any more, nobody gives a window the focus: the layer does, as SDL does when none
// runs at the start.
void FollowManagerChange()
{
    if (!DetectWindowManager() || layer.manager != NO_MANAGER) return;
    for (PlatformWindow* window : layer.windows) {
        if (!window->minimised && !window->x11Gone &&
            (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN))
            FocusWindow(window);
    }
}

}  // namespace

void FollowChanges()
{
    Display* display = layer.connection;
    bool monitorsChanged = false;
    while (display != nullptr && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (NoteMonitorEvent(&event))
            monitorsChanged = true;
        else if (NoteManagerEvent(&event))
            layer.managerChanged = true;
    }
    if (layer.managerChanged) {
        layer.managerChanged = false;
        FollowManagerChange();
    }
    if (monitorsChanged) {
        FollowMonitorChange();
        return;
    }
    WatchCoveringWindows();
}

}  // namespace winapi_detail
