// The layer's X error handler, scoped error traps, a lost connection, and windows that another X
// client destroys (docs/platform.md says why).
//
// Xlib has one error handler for the whole process; SDL's (and Xlib's default behind it) ends the
// process on an error. Requests that may fail in the normal course of things are bracketed with
// PushX11ErrorTrap / PopX11ErrorTrap, as GTK's traps: their errors are noted for the caller and go
// no further; the traps are the layer's one way of keeping an error from the handler. Another
// client may destroy a window of ours (`xdotool windowclose`): the layer sees the DestroyNotify or
// an error that names the window, marks it gone, drops the errors about it and treats it as a
// close (messages.cpp); and, since SDL waits at its destruction for an unmap report that never
// comes for a gone window, hands SDL that report itself (DestroySdlWindow).
#include "platform/sdl/x11_errors.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <unistd.h>

namespace winapi_detail {
namespace {

bool IsGone(unsigned long x11Window)
{
    return std::find(layer.goneWindows.begin(), layer.goneWindows.end(), x11Window) !=
           layer.goneWindows.end();
}

void MarkGone(unsigned long x11Window)
{
    if (x11Window == 0) return;
    if (!IsGone(x11Window)) layer.goneWindows.push_back(x11Window);
    PlatformWindow* window = LookUpWindowByX11Id(x11Window);
    if (window != nullptr) window->x11Gone = true;
}

// Errors that say a window or drawable does not exist. GLX has 14 error codes of its own, from a
// bad context to a bad window; not all of them are about a drawable, but any of them that names
// one of our windows is taken the same way: the layer makes no GLX request that fails on a window
// that still exists.
bool SaysItDoesNotExist(const XErrorEvent& error)
{
    if (error.error_code == BadWindow || error.error_code == BadDrawable) return true;
    return layer.glxFirstError >= 0 && error.error_code >= layer.glxFirstError &&
           error.error_code < layer.glxFirstError + 14;
}

// Whether an open trap takes the error: the innermost one on its connection whose requests
// include the failed one. A trap on SDL's connection before it is known takes every error that
// is not on the layer's own connection.
bool Trapped(Display* display, const XErrorEvent& error)
{
    for (auto trap = layer.traps.rbegin(); trap != layer.traps.rend(); ++trap) {
        if (trap->display == nullptr) {
            if (display == layer.connection) continue;
        } else if (trap->display != display || error.serial < trap->firstSerial) {
            continue;
        }
        if (trap->errorCode == 0) trap->errorCode = error.error_code;
        return true;
    }
    return false;
}

// NOTE: runs inside Xlib, so it makes no X requests; it only looks at the layer's own records.
int LayerErrorHandler(Display* display, XErrorEvent* error)
{
    if (Trapped(display, *error)) return 0;
    unsigned long id = error->resourceid;
    if (SaysItDoesNotExist(*error) && (IsGone(id) || LookUpWindowByX11Id(id) != nullptr)) {
        MarkGone(id);
        return 0;
    }
    auto previous = reinterpret_cast<XErrorHandler>(layer.previousHandler);
    if (previous == nullptr) return 0;
    // Xlib's default handler ends the process: nothing at exit may then talk to the server.
    layer.endingOnError = true;
    int result = previous(display, error);
    layer.endingOnError = false;
    return result;
}

// A lost connection to the X server (it went away, or `xkill` closed the connection) ends the
// process with exit code 1 and one line on standard error. Xlib's own handler would print its text
// (one line or two, depending on how the read failed) and call exit; the exit handlers include
// freeglut's, which closes freeglut's own connection to the same server, and that printed the text
// a second time. The layer changes nothing on the server that would need putting back, so the
// process ends at once, without exit handlers. SDL's box runs in a fork of the program and inherits
// this handler: there the lost connection is the box's own (closed by killing its client), and the
// program says nothing of it.
int EndOnLostConnection(Display* display)
{
    if (getpid() == layer.process) {
        SayOnStandardError("the connection to the X server %s was lost", DisplayString(display));
    }
    _exit(1);
}

}  // namespace

void InstallX11ErrorHandler()
{
    // SDL puts a handler of its own in front of this one when its video starts and passes every
    // error on to it. Installed again (another try at starting video), it keeps the one before.
    XErrorHandler previous = XSetErrorHandler(LayerErrorHandler);
    if (previous != LayerErrorHandler)
        layer.previousHandler = reinterpret_cast<void (*)()>(previous);
}

void EndOnLostConnection()
{
    layer.process = getpid();
    XSetIOErrorHandler(EndOnLostConnection);
}

void PushX11ErrorTrap(Display* display)
{
    layer.traps.push_back({display, display != nullptr ? NextRequest(display) : 0, 0});
}

int PopX11ErrorTrap()
{
    if (layer.traps.empty()) return 0;
    // The errors of the trapped requests arrive with their replies, or at the latest with this
    // round trip's (on SDL's connection, once it is known).
    Display* display = layer.traps.back().display;
    if (display == nullptr) display = layer.sdlConnection;
    if (display != nullptr) XSync(display, False);
    int errorCode = layer.traps.back().errorCode;
    layer.traps.pop_back();
    return errorCode;
}

unsigned long WatchX11Window(SDL_Window* sdlWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    if (layer.sdlConnection == nullptr) {
        layer.sdlConnection = info.info.x11.display;
        int opcode = 0, firstEvent = 0, firstError = 0;
        if (XQueryExtension(layer.sdlConnection, "GLX", &opcode, &firstEvent, &firstError))
            layer.glxFirstError = firstError;
    }
    return info.info.x11.window;
}

void NoteX11WindowEvent(const SDL_SysWMmsg* message)
{
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    // Only windows the layer still holds: its own DestroyWindow is not a disappearance.
    if (event.type == DestroyNotify && LookUpWindowByX11Id(event.xdestroywindow.window) != nullptr)
        MarkGone(event.xdestroywindow.window);
}

// SDL hides a shown window first and waits for the server to report it unmapped, which never
// comes for a window that no longer exists: the layer hands SDL that report. And SDL follows a
// failed query about a gone window with requests on what that query would have returned
// (unmapping a fullscreen window, it looks up the window's parent and then asks about an
// identifier it never got): while it releases such a window, none of its requests' errors end the
// program.
void DestroySdlWindow(PlatformWindow* window)
{
    Display* display = layer.sdlConnection;
    if (display != nullptr && window->x11Window != 0 && !window->x11Gone) {
        // Whether the window still exists, asked now: it may have gone since the last events
        // were read. The error about a gone window marks it (LayerErrorHandler).
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window->x11Window, &attributes);
        XSync(display, False);
        if (IsGone(window->x11Window)) window->x11Gone = true;
    }
    bool gone = display != nullptr && window->x11Window != 0 && window->x11Gone;
    if (gone) {
        // The report SDL would wait for, at the front of its queue. Should SDL not wait (the
        // window was not mapped), the report is read later as one about a window SDL no longer
        // knows.
        XEvent unmapped = {};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.display = display;
        unmapped.xunmap.event = window->x11Window;
        unmapped.xunmap.window = window->x11Window;
        XPutBackEvent(display, &unmapped);
        PushX11ErrorTrap(display);
    }
    SDL_DestroyWindow(window->sdlWindow);
    if (gone) PopX11ErrorTrap();
}

}  // namespace winapi_detail
