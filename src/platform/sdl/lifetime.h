// The layer's start and end (lifetime.cpp), around SDL's video, which module.cpp brings up.
#pragma once

#include "platform/sdl/layer.h"

namespace winapi_detail {

// Before SDL's video starts: the layer's X error handler goes in first, and the property that a
// window manager which died left on the root window (naming a window that is gone) is removed.
void BeginVideoStart();
// Once video runs: on X11, SDL's X events passed on to the layer and a lost connection watched;
// the layer's end registered for the process's exit.
void FinishVideoStart();
// The layer's own Xlib connection to the display SDL uses, opened at the first call, with the
// monitors and the window manager watched on it; null when video does not run on X11.
struct _XDisplay* LayerConnection();
// The end: the windows and GL contexts the program left released, SDL's video ended, the layer's
// connection closed, and the record emptied. Runs at the process's exit.
void EndLayer();

}  // namespace winapi_detail
