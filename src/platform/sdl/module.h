// SDL's video, which everything else in the layer starts from (module.cpp).
#pragma once

namespace winapi_detail {

// Brings up SDL's video subsystem once, on the x11 driver unless SDL_VIDEODRIVER says
// otherwise. False when there is no display to talk to.
bool EnsureVideo();
// True when video is up on a driver that can show windows and boxes to a person.
bool HaveRealDisplay();
// Why video could not start on the display that DISPLAY names (SDL's x11 driver), once it could
// not; empty otherwise. Such a display is not tried again.
const char* VideoStartFailure();

}  // namespace winapi_detail
