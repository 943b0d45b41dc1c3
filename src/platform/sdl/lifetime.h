// The layer's start and end (lifetime.cpp): SDL's video, which everything else in the layer starts
// from, the layer's own X connection, and the end at the process's exit.
#pragma once

#include "platform/sdl/layer.h"

namespace winapi_detail {

// Brings up SDL's video subsystem once, on the x11 driver unless SDL_VIDEODRIVER says
// otherwise. False when there is no display to talk to.
bool EnsureVideo();
// True when video is up on a driver that can show windows and boxes to a person.
bool HaveRealDisplay();
// Why video could not start on the display that DISPLAY names (SDL's x11 driver), once it could
// not; empty otherwise. Such a display is not tried again.
const char* VideoStartFailure();
// The layer's own Xlib connection to the display SDL uses, opened at the first call, with the
// monitors and the window manager watched on it; null when video does not run on X11.
struct _XDisplay* LayerConnection();

}  // namespace winapi_detail
