// X errors (x11_errors.cpp): the layer's error handler with its scoped traps, the end of a lost
// connection, and windows that another X client destroys.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/layer.h"

namespace winapi_detail {

// Puts the layer's error handler in place: before SDL's video starts, so that what SDL reads
// while it starts is covered. It stays until the process ends.
void InstallX11ErrorHandler();
// Once video runs on X11: a lost connection ends the process with one line.
void EndOnLostConnection();
// Scoped X error traps, as GTK's: the errors of the requests made on that connection between
// the push and the pop go to no handler; the pop waits for them and gives the first one's code
// (0 for none). Traps nest. A null connection is SDL's, which is not known before its first
// window: until then every error on a connection other than the layer's own is taken.
void PushX11ErrorTrap(struct _XDisplay* display);
int PopX11ErrorTrap();
// The X window under a new SDL window (0 when not on X11), watched from now on for its
// destruction by another client; SDL's connection and GLX's errors become known with the first.
unsigned long WatchX11Window(SDL_Window* sdlWindow);
// Looks at one of SDL's X events for the destruction of a window of ours.
void NoteX11WindowEvent(const SDL_SysWMmsg* message);
// Destroys the SDL window of a record in the table, whose X window another client may have
// destroyed already.
void DestroySdlWindow(PlatformWindow* window);

}  // namespace winapi_detail
