// The layer's X error handler, scoped error traps, and windows that another X client destroys.
//
// Xlib has one error handler for the whole process; SDL's (and Xlib's default behind it) prints
// the error and ends the process with exit code 1. Some requests fail in the normal course of
// things: focusing a window that a reparenting window manager has not made viewable yet, reading
// a property of a window that has gone. As GTK's error traps do, the layer brackets such requests
// with PushX11ErrorTrap / PopX11ErrorTrap: errors of the requests made in between, on that
// connection, are noted for the caller and go no further. The handler is installed before SDL's
// video starts (BeginX11VideoStart), so that what SDL itself reads while it starts is covered,
// and a window manager that died is forgotten then (ForgetDeadWindowManager).
//
// Windows that another X client destroys. On Windows no other program can destroy our window; on
// X any client can (`xdotool windowclose`, a misbehaving window manager). SDL does not notice,
// and every later request on the window (a buffer swap, the destruction at closing) gets an X
// error. So the layer watches for the server's DestroyNotify of its windows and for errors about
// them, marks such a window gone, and treats its disappearance like a close request: the window
// procedure gets WM_CLOSE once (window.cpp). Errors that name a gone window are dropped; errors
// about anything else reach the handler that was there before (Xlib's default: a line and exit
// code 1), except inside a trap. A connection that ends, because the server went away or because
// a client such as `xkill` closed it, is reported once (EndOnLostConnection).
//
// SDL destroys a shown window by unmapping it first and waiting for the server to report it
// unmapped; for a window that no longer exists no report comes (with a window manager this hung
// the program at closing), so the layer hands SDL that report itself (PrepareX11Destruction).
#include <algorithm>
#include <vector>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/sdl/internal.h"

namespace {

XErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;
pid_t watchingProcess = 0;

// The open traps, innermost last: errors on that connection of requests from the first serial
// on are noted in errorCode (the first one) and dropped.
struct ErrorTrap {
    Display* display;
    unsigned long firstSerial;
    int errorCode;
};
std::vector<ErrorTrap> traps;

bool watching = false;
// X windows of ours that the server no longer has. Kept after their records are gone: errors
// about a window arrive late, e.g. the one for destroying it again at closing.
std::vector<unsigned long> goneWindows;
// First error code of the GLX extension on SDL's connection (its errors about drawables).
int glxFirstError = -1;

bool IsGone(unsigned long x11Window)
{
    return std::find(goneWindows.begin(), goneWindows.end(), x11Window) != goneWindows.end();
}

void MarkGone(unsigned long x11Window)
{
    if (x11Window == 0) return;
    if (!IsGone(x11Window)) goneWindows.push_back(x11Window);
    PlatformWindow* window = winapi_detail::LookUpWindowByX11Id(x11Window);
    if (window != nullptr) window->x11Gone = true;
}

// Errors that say a window or drawable does not exist. GLX has 14 error codes of its own, from a
// bad context to a bad window; not all of them are about a drawable, but any of them that names
// one of our windows is taken the same way: the layer makes no GLX request that fails on a window
// that still exists.
bool SaysItDoesNotExist(const XErrorEvent& error)
{
    if (error.error_code == BadWindow || error.error_code == BadDrawable) return true;
    return glxFirstError >= 0 && error.error_code >= glxFirstError &&
           error.error_code < glxFirstError + 14;
}

// Whether an open trap takes the error: the innermost one on its connection whose requests
// include the failed one.
bool Trapped(Display* display, const XErrorEvent& error)
{
    for (auto trap = traps.rbegin(); trap != traps.rend(); ++trap) {
        if (trap->display != display || error.serial < trap->firstSerial) continue;
        if (trap->errorCode == 0) trap->errorCode = error.error_code;
        return true;
    }
    return false;
}

// NOTE: runs inside Xlib, so it makes no X requests; it only looks at the layer's own records.
//
int LayerErrorHandler(Display* display, XErrorEvent* error)
{
    if (Trapped(display, *error)) return 0;
    unsigned long id = error->resourceid;
    bool ours = IsGone(id) || winapi_detail::LookUpWindowByX11Id(id) != nullptr;
    if (SaysItDoesNotExist(*error) && ours) {
        MarkGone(id);
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

void InstallHandler()
{
    if (handlerInstalled) return;
    handlerInstalled = true;
    previousHandler = XSetErrorHandler(LayerErrorHandler);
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
    if (getpid() == watchingProcess) {
        winapi_detail::SayOnStandardError("the connection to the X server %s was lost",
                                          DisplayString(display));
    }
    _exit(1);
}

// The window that the root window's _NET_SUPPORTING_WM_CHECK names, None when it names none.
Window NamedCheckWindow(Display* display, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &value);
    Window named = None;
    if (status == Success && type == XA_WINDOW && count == 1 && value != nullptr)
        named = *reinterpret_cast<Window*>(value);
    if (value != nullptr) XFree(value);
    return named;
}

// A window manager that died leaves _NET_SUPPORTING_WM_CHECK on the root window, naming a window
// that no longer exists. SDL reads it as it should (the window's own property, its error
// trapped), but freeglut's glutInit reads it without a check and ends the process when the read
// fails ("XGetWindowProperty failled"). The property then claims what is not true, that a window
// manager runs: it is removed, with the server grabbed, so that a window manager starting
// meanwhile keeps the one it sets.
void ForgetDeadWindowManager(Display* display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return;
    winapi_detail::PushX11ErrorTrap(display);
    XGrabServer(display);
    Window named = NamedCheckWindow(display, check);
    if (named != None) {
        XWindowAttributes attributes;
        winapi_detail::PushX11ErrorTrap(display);
        XGetWindowAttributes(display, named, &attributes);
        if (winapi_detail::PopX11ErrorTrap() == BadWindow)
            XDeleteProperty(display, DefaultRootWindow(display), check);
    }
    XUngrabServer(display);
    winapi_detail::PopX11ErrorTrap();
}

}  // namespace

namespace winapi_detail {

void PushX11ErrorTrap(Display* display)
{
    InstallHandler();
    traps.push_back({display, NextRequest(display), 0});
}

int PopX11ErrorTrap()
{
    if (traps.empty()) return 0;
    // The errors of the trapped requests arrive with their replies, or at the latest with this
    // round trip's.
    XSync(traps.back().display, False);
    int errorCode = traps.back().errorCode;
    traps.pop_back();
    return errorCode;
}

void BeginX11VideoStart()
{
    // SDL puts a handler of its own in front of this one when its video starts and passes every
    // error on to it; this one stays in place until the process ends.
    InstallHandler();
    Display* display = OpenConnectionBeforeVideoStart();
    if (display == nullptr) return;
    ForgetDeadWindowManager(display);
    XCloseDisplay(display);
}

bool EwmhWindowManagerRuns(Display* display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    // The root window names the window manager's check window, and that window names itself:
    // a window manager that died leaves the first behind, naming a window that is gone.
    Window named = None;
    Window root = DefaultRootWindow(display);
    for (Window holder : {root, Window(0)}) {
        if (holder == 0) holder = named;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        PushX11ErrorTrap(display);
        int status = XGetWindowProperty(display, holder, check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &value);
        bool failed = PopX11ErrorTrap() != 0;
        Window found = None;
        if (!failed && status == Success && type == XA_WINDOW && count == 1 && value != nullptr)
            found = *reinterpret_cast<Window*>(value);
        if (value != nullptr) XFree(value);
        if (found == None || (holder != root && found != named)) return false;
        named = found;
    }
    return true;
}

void WatchX11()
{
    if (watching) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
    watching = true;
    // SDL passes every X event on as a window-manager event once these are enabled.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    InstallHandler();
    watchingProcess = getpid();
    XSetIOErrorHandler(EndOnLostConnection);
}

unsigned long X11WindowOf(SDL_Window* sdlWindow)
{
    if (!watching) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    if (glxFirstError < 0) {
        int opcode = 0, firstEvent = 0, firstError = 0;
        if (XQueryExtension(info.info.x11.display, "GLX", &opcode, &firstEvent, &firstError))
            glxFirstError = firstError;
    }
    return info.info.x11.window;
}

void NoteWindowManagerEvent(const SDL_SysWMmsg* message)
{
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    // Only windows the layer still holds: its own DestroyWindow is not a disappearance.
    if (event.type == DestroyNotify && LookUpWindowByX11Id(event.xdestroywindow.window) != nullptr)
        MarkGone(event.xdestroywindow.window);
}

void PrepareX11Destruction(PlatformWindow* window)
{
    if (!watching || window->x11Window == 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    // Whether the window still exists, asked now: it may have gone since the last events were
    // read. The error about a gone window marks it (LayerErrorHandler).
    if (!window->x11Gone) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window->x11Window, &attributes);
        XSync(display, False);
        if (IsGone(window->x11Window)) window->x11Gone = true;
    }
    if (!window->x11Gone) return;
    // The report SDL would wait for, at the front of its queue. Should SDL not wait (the window
    // was not mapped), the report is read later as one about a window SDL no longer knows.
    XEvent unmapped = {};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = display;
    unmapped.xunmap.event = window->x11Window;
    unmapped.xunmap.window = window->x11Window;
    XPutBackEvent(display, &unmapped);
}

}  // namespace winapi_detail
