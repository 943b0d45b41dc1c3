// The parts of the test helpers that talk Xlib (kept apart: Xlib's macros clash with GoogleTest).
#include "test_support.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

unsigned long XWindowOf(HWND window)
{
    PlatformWindow* record = winapi_detail::LookUpWindow(window);
    if (record == nullptr) return 0;
    SDL_SysWMinfo info;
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
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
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
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool ReadXWindowPixel(unsigned long xWindow, int x, int y, unsigned char rgb[3])
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XImage* image = XGetImage(display, xWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    bool read = image != nullptr;
    if (read) {
        unsigned long pixel = XGetPixel(image, 0, 0);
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
        if (window == nullptr) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
        XSync(info.info.x11.display, False);
        return;
    }
}
