// What changes under the layer's windows (cover.cpp): the monitors' layout and the window manager,
// and what a window that covers the primary monitor does about it.
#pragma once

#include "platform/sdl/layer.h"

namespace winapi_detail {

// What a covering window must do now.
enum CoverStep {
    COVER_SETTLED,  // nothing: it is in place, or where the manager keeps it on purpose
    COVER_WAIT,     // nothing yet: the manager may still fit it, or it is minimised; look again
    COVER_MOVE,     // the layer moves and sizes it itself
    COVER_REFIT,    // through the manager: fullscreen state dropped, moved, asked for again
};
struct CoverSituation {
    SDL_Rect primary;  // the primary monitor now
    WindowManagerKind manager;
    SDL_Rect seen;  // where the window is now
    // The unscaled window of an emulated display: its own size, in the middle of the monitor.
    bool unscaled;
    int width;
    int height;
    bool mapped;  // shown once: a manager, where one runs, has taken it
    bool minimised;
    Uint32 sinceChange;  // milliseconds since the change, or since the layer last fitted it
    int refits;          // how often the layer fitted it since the change
};
struct CoverPlan {
    CoverStep step;
    SDL_Rect area;  // where it belongs
};
CoverPlan PlanCover(const CoverSituation& situation);

// A covering window was moved or sized: the watchdog looks at it (unless it runs already).
void NoteCoveringWindowMoved();
// Called on every pump: reads what the layer's connection has received. A change of the monitors,
// of the window manager or of a covering window's place arms a watchdog that fits each covering
// window as PlanCover says until every one is settled; where no manager runs any more, the windows
// get the focus from the layer.
void FollowChanges();

}  // namespace winapi_detail
