// The parts of the test helpers that talk Xlib (kept apart: Xlib's macros clash with GoogleTest).
#include "test_support.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

// Gives 0 for a window the layer does not know and when SDL runs on a video driver other than X11.
unsigned long XWindowOf(HWND window)
{
    PlatformWindow* record = winapi_detail::LookUpWindow(window);
    if (record == nullptr) return 0;
    SDL_SysWMinfo info;
    // SDL reads the version from the caller's struct to learn its layout, so it must be set before
    // the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(record->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

bool SendDeleteWindowRequest(unsigned long xWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 selects the data.l array, whose items are C longs in Xlib even where a long has 64
    // bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // that client has selected. A nonzero result says that the event was sent, not that the window
    // acted on it.
    Status sent = XSendEvent(display, xWindow, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

bool DestroyXWindowFromOutside(unsigned long xWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XDestroyWindow(display, xWindow);
    // Waits until the server has handled the request. An id that no longer exists raises BadWindow
    // by then, which goes to the process's Xlib error handler; Xlib's default one ends the
    // process.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool ReadXWindowPixel(unsigned long xWindow, int x, int y, unsigned char rgb[3])
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // The window must be viewable and the pixel inside it, or the server answers with a BadMatch
    // error.
    XImage* image = XGetImage(display, xWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    bool read = image != nullptr;
    if (read) {
        unsigned long pixel = XGetPixel(image, 0, 0);
        // Red is in the top byte of the 24 bits: 0xFF8000 gives 255, 128, 0. On failure rgb is
        // left untouched.
        rgb[0] = (unsigned char)((pixel >> 16) & 0xff);
        rgb[1] = (unsigned char)((pixel >> 8) & 0xff);
        rgb[2] = (unsigned char)(pixel & 0xff);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return read;
}

void SyncSdlConnection()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // Any window of SDL's gives its connection; ids count up from 1 over the process's life.
    for (Uint32 id = 1; id < 100000; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        // Ids of destroyed windows leave gaps, so the search goes on past them.
        if (window == nullptr) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
        // False keeps the events in Xlib's queue; True would discard the very events that the pump
        // is to deliver.
        XSync(info.info.x11.display, False);
        return;
    }
}

unsigned KeycodeAtPlace(const char* place)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    unsigned found = 0;
    // Asking for no map parts still fills in the keycode range that the loop needs; the names are
    // loaded separately.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard != nullptr && XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            // A key name fills up to four bytes and need not end in a null, so the comparison is
            // bounded.
            if (std::strncmp(keyboard->names->keys[code].name, place, XkbKeyNameLength) == 0)
                found = unsigned(code);
        }
    }
    if (keyboard != nullptr) XkbFreeKeyboard(keyboard, 0, True);
    XCloseDisplay(display);
    return found;
}

int VirtualKeyAtPlace(const char* place, int group)
{
    unsigned keycode = KeycodeAtPlace(place);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || keycode == 0) return -1;
    // The state carries the zero-based group in bits 13 and 14: group 1 gives 0x2000, with no
    // modifiers held.
    int virtualKey =
        winapi_detail::VirtualKeyForX11Key(display, keycode, XkbBuildCoreState(0, group));
    XCloseDisplay(display);
    return virtualKey;
}

unsigned PutOnSpareKeycode(const char* keysymName)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    unsigned found = 0;
    for (int code = high; code >= low && found == 0; --code) {
        int width = 0;
        KeySym* symbols = XGetKeyboardMapping(display, KeyCode(code), 1, &width);
        bool empty = true;
        // A keycode counts as free only when every one of its symbols, over all groups and levels,
        // is NoSymbol.
        for (int i = 0; i < width; ++i) empty = empty && symbols[i] == NoSymbol;
        XFree(symbols);
        if (!empty) continue;
        KeySym symbol = XStringToKeysym(keysymName);
        // This changes the server's keymap for all clients and outlasts this connection, so a
        // second call finds the next lower free keycode.
        XChangeKeyboardMapping(display, code, 1, &symbol, 1);
        found = unsigned(code);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return found;
}

bool SendX11Key(unsigned long xWindow, unsigned keycode, int group, bool down)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event = {};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.window = xWindow;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = keycode;
    event.xkey.state = XkbBuildCoreState(0, group);
    // With True, the event moves up to an ancestor window when no client has selected key events
    // on this one.
    bool sent =
        XSendEvent(display, xWindow, True, down ? KeyPressMask : KeyReleaseMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}
