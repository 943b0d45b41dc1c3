// The monitors (monitors.cpp): the primary monitor's area and the display's depth, read over RandR
// on the layer's own connection, and the news that the monitors' layout has changed.
#pragma once

#include <SDL.h>

#include "platform/sdl/layer.h"

union _XEvent;

namespace winapi_detail {

// Before SDL's video starts on X11: opens a connection for what must be done first and, where
// the server has no RandR, tells SDL not to use it. The caller closes it. Null when there is no
// X display to open.
struct _XDisplay* OpenConnectionBeforeVideoStart();
// Once the layer's connection is open: RandR's version read and the monitors' changes selected.
void WatchMonitors();
// Reads the primary monitor's place and size on the X screen as it shows it now into
// layer.primary, and gives it. False (and SDL's display 0, or nothing) when there is no RandR to
// ask.
bool ReadPrimaryMonitor(SDL_Rect* area);
// Bits per pixel of the display as Windows counts them (32 for a 24-bit X screen); 0 when unknown.
int DisplayBitsPerPixel();
// Takes one event of the layer's connection: true when it was RandR's (the monitors' layout
// changed: a monitor switched off, moved, rotated, given another mode or the primary role).
bool NoteMonitorEvent(union _XEvent* event);

}  // namespace winapi_detail
