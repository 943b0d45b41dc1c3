// The X11 window-manager protocol.
//
// Which manager runs is read on the layer's own connection when it opens, and again whenever the
// manager may have changed: the root window's _NET_SUPPORTING_WM_CHECK property changed, the
// check window it names destroyed (a manager that died or was replaced), or a window of ours
// reparented to the root window (its manager let go of it). A manager that supports EWMH names a
// check window that names itself, and lists _NET_WM_STATE_FULLSCREEN in _NET_SUPPORTED; one
// without EWMH (twm) only redirects the root window's children; a dead one leaves the property
// behind, naming a window that is gone.
//
// Requests about a window of ours go out on SDL's connection, in order with SDL's own (a
// property read by the manager when SDL maps the window is set before the map). The manager's
// client messages are all EWMH's form, sent to the root window (SendManagerRequest).
#include "platform/sdl/wm.h"

#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/sdl/x11_errors.h"

namespace winapi_detail {
namespace {

// Managers that keep a fullscreen window on the output their own rule gives it (a tiling
// manager's workspace, the monitor under the pointer): asked to move it, they put it back.
const char* const kTilingManagers[] = {"i3", "herbstluftwm", "dwm", "bspwm", "spectrwm"};

// A property of a window: its first count items of that type (none when it is missing, of
// another type, or the window is gone: the caller traps).
std::vector<unsigned long> ReadProperty(Display* display, Window window, const char* name,
                                        Atom type, long count)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    std::vector<unsigned long> read;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, count, False,
                           type, &actualType, &format, &items, &after, &value) == Success &&
        actualType == type && value != nullptr) {
        if (format == 32) {
            const unsigned long* longs = reinterpret_cast<const unsigned long*>(value);
            read.assign(longs, longs + items);
        } else {
            read.assign(value, value + items);  // format 8: one item a byte
        }
    }
    if (value != nullptr) XFree(value);
    return read;
}

Window NamedWindow(Display* display, Window holder)
{
    std::vector<unsigned long> named =
        ReadProperty(display, holder, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    return named.empty() ? None : Window(named[0]);
}

WindowManagerKind ReadManagerKind(Display* display, Window* check)
{
    Window root = DefaultRootWindow(display);
    XWindowAttributes rootAttributes = {};
    PushX11ErrorTrap(display);
    *check = NamedWindow(display, root);
    bool ewmh = *check != None && NamedWindow(display, *check) == *check;
    bool fullscreen = false;
    std::string name;
    if (ewmh) {
        Atom wanted = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        for (unsigned long atom : ReadProperty(display, root, "_NET_SUPPORTED", XA_ATOM, 4096))
            fullscreen = fullscreen || atom == wanted;
        for (unsigned long c : ReadProperty(display, *check, "_NET_WM_NAME",
                                            XInternAtom(display, "UTF8_STRING", False), 64))
            name += char(c);
        XSelectInput(display, *check, StructureNotifyMask);
    }
    XGetWindowAttributes(display, root, &rootAttributes);
    XSelectInput(display, root, PropertyChangeMask);
    PopX11ErrorTrap();
    if (!ewmh) *check = None;
    if (ewmh && fullscreen) {
        for (const char* tiling : kTilingManagers) {
            if (name == tiling) return TILING_MANAGER;
        }
        return EWMH_MANAGER;
    }
    return (rootAttributes.all_event_masks & SubstructureRedirectMask) || ewmh ? PLAIN_MANAGER
                                                                               : NO_MANAGER;
}

// An EWMH request to the manager about a window of ours.
void SendManagerRequest(Window window, const char* type, long first, long second)
{
    Display* display = layer.sdlConnection;
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, type, False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = first;
    request.xclient.data.l[1] = second;
    request.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

void ChangeFullscreenState(Window window, bool fullscreen)
{
    SendManagerRequest(window, "_NET_WM_STATE", fullscreen ? 1 : 0,  // _ADD / _REMOVE
                       long(XInternAtom(layer.sdlConnection, "_NET_WM_STATE_FULLSCREEN", False)));
}

}  // namespace

// SDL reads the property as it should (the window's own property, its error trapped), but
// freeglut's glutInit reads it without a check and ends the process when the read fails
// ("XGetWindowProperty failled"). The property then claims what is not true, that a window
// manager runs: it is removed, with the server grabbed, so that a window manager starting
// meanwhile keeps the one it sets.
void ForgetDeadWindowManager(Display* display)
{
    PushX11ErrorTrap(display);
    XGrabServer(display);
    Window named = NamedWindow(display, DefaultRootWindow(display));
    if (named != None) {
        XWindowAttributes attributes;
        PushX11ErrorTrap(display);
        XGetWindowAttributes(display, named, &attributes);
        if (PopX11ErrorTrap() == BadWindow)
            XDeleteProperty(display, DefaultRootWindow(display),
                            XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    }
    XUngrabServer(display);
    PopX11ErrorTrap();
}

bool DetectWindowManager()
{
    if (layer.connection == nullptr) return false;
    Window check = None;
    WindowManagerKind kind = ReadManagerKind(layer.connection, &check);
    layer.checkWindow = check;
    bool changed = kind != layer.manager;
    layer.manager = kind;
    return changed;
}

bool NoteManagerEvent(const XEvent* event)
{
    if (event->type == DestroyNotify) return event->xdestroywindow.window == layer.checkWindow;
    return event->type == PropertyNotify &&
           event->xproperty.atom ==
               XInternAtom(layer.connection, "_NET_SUPPORTING_WM_CHECK", False);
}

bool NoteManagerWindowEvent(const SDL_SysWMmsg* message)
{
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& event = message->msg.x11.event;
    return event.type == ReparentNotify && layer.manager != NO_MANAGER &&
           LookUpWindowByX11Id(event.xreparent.window) != nullptr &&
           event.xreparent.parent == DefaultRootWindow(event.xreparent.display);
}

// A manager without the fullscreen state (twm) frames every window it manages, borderless or
// not: there the covering window is left to the layer to place, as X's override-redirect windows
// are (set before the window is first mapped, when X takes it). One with it reads the state from
// the window's property when the window is mapped; the unscaled window of an emulated display is
// a plain window of its own size and asks for nothing.
//
// NOTE: the property only when a manager runs. Nobody else reads it, and SDL takes its own notice
// of it for a state of the window: a fullscreen window destroyed by another X client then hung
// SDL_DestroyWindow (waiting for an event that never came) on a server without one.
void PrepareCoveringWindow(PlatformWindow* window)
{
    Display* display = layer.sdlConnection;
    if (display == nullptr || window->x11Window == 0) return;
    if (layer.manager == PLAIN_MANAGER) {
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window->x11Window, CWOverrideRedirect, &attributes);
    } else if ((layer.manager == EWMH_MANAGER || layer.manager == TILING_MANAGER) &&
               !window->unscaledFallback) {
        Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(display, window->x11Window, XInternAtom(display, "_NET_WM_STATE", False),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen),
                        1);
    }
    XFlush(display);
}

void RefitFullscreen(PlatformWindow* window, const SDL_Rect& area)
{
    Display* display = layer.sdlConnection;
    if (display == nullptr || window->x11Window == 0) return;
    ChangeFullscreenState(window->x11Window, false);
    XMoveResizeWindow(display, window->x11Window, area.x, area.y, unsigned(area.w),
                      unsigned(area.h));
    ChangeFullscreenState(window->x11Window, true);
    XFlush(display);
}

// A window that a reparenting manager has mapped into a frame it has not mapped yet is not
// viewable, and X refuses it the focus (BadMatch): the manager gives a new window the focus
// itself, and SetForegroundWindow (SDL_RaiseWindow) has asked it to (_NET_ACTIVE_WINDOW).
void FocusWindow(PlatformWindow* window)
{
    Display* display = layer.sdlConnection;
    if (display == nullptr || window->x11Window == 0) {
        SDL_SetWindowInputFocus(window->sdlWindow);
        return;
    }
    XWindowAttributes attributes;
    PushX11ErrorTrap(display);
    bool viewable = XGetWindowAttributes(display, window->x11Window, &attributes) &&
                    attributes.map_state == IsViewable;
    PopX11ErrorTrap();
    if (!viewable) return;
    // It may stop being viewable meanwhile: the error then only means it was not focused.
    PushX11ErrorTrap(display);
    SDL_SetWindowInputFocus(window->sdlWindow);
    PopX11ErrorTrap();
}

}  // namespace winapi_detail
