// The X11 window-manager protocol (wm.cpp): which kind of manager runs, found out once and again
// whenever it changes, and what the layer asks of it for its windows.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/layer.h"

union _XEvent;

namespace winapi_detail {

// A window manager that died leaves _NET_SUPPORTING_WM_CHECK on the root window naming a window
// that is gone: the property is removed (on a connection made before SDL's video starts).
void ForgetDeadWindowManager(struct _XDisplay* display);
// Finds out which kind of manager runs (layer.manager) and watches it for a change, on the
// layer's connection. True when the kind is not what it was.
bool DetectWindowManager();
// Takes one event of the layer's connection, or one of SDL's: true when it may mean that the
// window manager changed (its check window destroyed, the root's check property changed, a
// window of ours handed back to the root window by a manager that let go of it).
bool NoteManagerEvent(const union _XEvent* event);
bool NoteManagerWindowEvent(const SDL_SysWMmsg* message);
// For a covering window, before it is first mapped: where no manager offers the fullscreen
// state, the window is placed by the layer (override-redirect); where one does, the state is
// asked for (not for an unscaled window, which is a plain window of its own size).
void PrepareCoveringWindow(PlatformWindow* window);
// Fits a covering window to the area through the manager: the fullscreen state dropped, the
// window moved and sized, the state asked for again (on the monitor it is now on).
void RefitFullscreen(PlatformWindow* window, const SDL_Rect& area);
// Gives the window the keyboard focus where it is viewable (X refuses it otherwise).
void FocusWindow(PlatformWindow* window);

}  // namespace winapi_detail
