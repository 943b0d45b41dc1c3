// The covering windows: a window that covers the primary monitor (the program's fullscreen
// window) follows it when the monitors change, and a window manager that goes away leaves the
// layer to give the windows the focus.
//
// What such a window must do after a change is PlanCover's decision, a function of the monitors,
// the manager's kind, the window's state and the time since the change alone. Without a manager,
// or under one without the fullscreen state (whose covering window is override-redirect), the
// layer moves it at once. An EWMH manager keeps a fullscreen window on the monitor it was on and
// at the size it had, or refits it itself (icewm and xfwm4 do): it is given the time to, and the
// layer refits it through the manager only when it stays elsewhere, at most a few times (a
// manager that keeps it elsewhere on purpose is not fought for ever). A tiling manager keeps a
// fullscreen window on its workspace's output by its own rule: there it stays. The watchdog that
// applies the plan runs only after a change (of the monitors, of the manager, or of a covering
// window's place, as a manager that puts it below its panel makes), until every covering window is
// settled.
#include "platform/sdl/cover.h"

#include <X11/Xlib.h>

#include "platform/sdl/monitors.h"
#include "platform/sdl/wm.h"

namespace winapi_detail {
namespace {

constexpr Uint32 kGraceMilliseconds = 300;
constexpr int kMostRefits = 3;

// With no manager any more, nobody gives a window the focus: the layer does, as SDL does when none
// runs at the start.
void FollowManagerChange()
{
    if (!DetectWindowManager()) return;
    layer.coverChangedAt = SDL_GetTicks() | 1;
    for (PlatformWindow* window : layer.windows) {
        window->refits = 0;
        if (layer.manager == NO_MANAGER && !window->minimised && !window->x11Gone &&
            (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN))
            FocusWindow(window);
    }
}

void FollowMonitorChange()
{
    SDL_Rect primary;
    ReadPrimaryMonitor(&primary);
    layer.coverChangedAt = SDL_GetTicks() | 1;
    for (PlatformWindow* window : layer.windows) window->refits = 0;
}

// One round of the watchdog: true while some covering window is not settled.
bool FitCoveringWindows()
{
    Uint32 now = SDL_GetTicks();
    bool unsettled = false;
    for (PlatformWindow* window : layer.windows) {
        if (!window->coversPrimary || window->x11Gone) continue;
        CoverSituation situation = {layer.primary,
                                    layer.manager,
                                    {},
                                    window->unscaledFallback,
                                    window->emulatedWidth,
                                    window->emulatedHeight,
                                    window->shownOnce,
                                    window->minimised,
                                    now - layer.coverChangedAt,
                                    window->refits};
        SDL_GetWindowPosition(window->sdlWindow, &situation.seen.x, &situation.seen.y);
        SDL_GetWindowSize(window->sdlWindow, &situation.seen.w, &situation.seen.h);
        CoverPlan plan = PlanCover(situation);
        unsettled = unsettled || plan.step != COVER_SETTLED;
        if (plan.step != COVER_MOVE && plan.step != COVER_REFIT) continue;
        ++window->refits;
        layer.coverChangedAt = now | 1;
        if (plan.step == COVER_REFIT) {
            RefitFullscreen(window, plan.area);
            continue;
        }
        SDL_SetWindowSize(window->sdlWindow, plan.area.w, plan.area.h);
        SDL_SetWindowPosition(window->sdlWindow, plan.area.x, plan.area.y);
    }
    return unsettled;
}

}  // namespace

CoverPlan PlanCover(const CoverSituation& s)
{
    SDL_Rect area = s.primary;
    if (s.unscaled) {
        area = {s.primary.x + (s.primary.w - s.width) / 2,
                s.primary.y + (s.primary.h - s.height) / 2, s.width, s.height};
    }
    if (s.primary.w <= 0 || s.primary.h <= 0 || SDL_RectEquals(&s.seen, &area))
        return {COVER_SETTLED, area};
    // Not mapped yet: nobody but the layer has placed it.
    if (!s.mapped) return {COVER_MOVE, area};
    if (s.minimised) return {COVER_WAIT, area};
    if (s.manager == TILING_MANAGER || s.refits >= kMostRefits) return {COVER_SETTLED, area};
    bool managed = s.manager == EWMH_MANAGER && !s.unscaled;
    // A manager may still be fitting it; and a window the layer has just fitted is given the
    // time to get there before it is fitted again.
    if ((managed || s.refits > 0) && s.sinceChange < kGraceMilliseconds) return {COVER_WAIT, area};
    return {managed ? COVER_REFIT : COVER_MOVE, area};
}

void NoteCoveringWindowMoved()
{
    if (layer.coverChangedAt == 0) layer.coverChangedAt = SDL_GetTicks() | 1;
}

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
    if (monitorsChanged) FollowMonitorChange();
    if (layer.coverChangedAt != 0 && !FitCoveringWindows()) layer.coverChangedAt = 0;
}

}  // namespace winapi_detail
