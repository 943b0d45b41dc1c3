// What changes under the layer's windows (cover.cpp): the monitors' layout and the window manager,
// and the windows that cover the primary monitor, fitted to it again.
#pragma once

#include "platform/sdl/layer.h"

namespace winapi_detail {

// Called on every pump: reads what the layer's connection has received; after a change of the
// monitors, each window that covers the primary monitor is fitted to where that monitor is now
// and its size, and after a change of the window manager, the windows are given the focus where
// no manager runs any more.
void FollowChanges();

}  // namespace winapi_detail
