// Window classes and windows: registration, frame sizes, creation and destruction, showing,
// foreground and focus, and the size and activation messages that go with them.
#include <algorithm>
#include <vector>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/sdl/internal.h"

namespace {

struct WindowClass {
    std::string name;
    WNDPROC procedure;
    UINT style;
};

// Frame sizes of a window with default desktop metrics. Only AdjustWindowRectEx and
// CreateWindowExA use them, and they use them together, so a window made from an adjusted
// rectangle gets exactly the client area that was asked for.
constexpr int kSizingFrame = 8;  // resizable border, including its padding
constexpr int kFixedFrame = 3;   // a caption without a resizable border
constexpr int kThinBorder = 1;
constexpr int kClientEdge = 2;
constexpr int kCaptionHeight = 23;
constexpr int kMenuHeight = 20;

std::vector<WindowClass> classes;
// Where Win32's screen coordinates start on the X screen (the primary monitor's top-left), as the
// last window creation found it.
int originX = 0;
int originY = 0;
// The primary monitor's area as the layer last read it (at a window's creation, and whenever
// the monitors' layout changed).
SDL_Rect primaryArea = {0, 0, 0, 0};
// How long a covering window may stay elsewhere than on the primary monitor before it is fitted
// again, and how often, once the monitors changed: a window manager moves a window while it
// makes it fullscreen, and one that keeps it elsewhere on purpose is not fought for ever.
constexpr Uint32 kMisplacedMilliseconds = 300;
constexpr int kMostRefits = 3;
std::vector<PlatformWindow*> windows;
WORD nextClassAtom = 0xC000;

// Class names given as atoms (MAKEINTRESOURCE values) are not supported.
bool IsAtom(LPCSTR name)
{
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

WindowClass* FindClass(LPCSTR name)
{
    if (name == nullptr || IsAtom(name)) return nullptr;
    for (WindowClass& windowClass : classes) {
        // Class names are not case-sensitive.
        if (SDL_strcasecmp(windowClass.name.c_str(), name) == 0) return &windowClass;
    }
    return nullptr;
}

// Asks the window procedure whether the screen saver may run (the question Windows asks before
// starting it), and tells SDL the answer. Swallowing the command, as a full-screen program does,
// keeps the saver off; passing it on to DefWindowProcA lets it run.
void AskAboutScreenSaver(PlatformWindow* window)
{
    window->screenSaveToDefault = false;
    LRESULT result = winapi_detail::SendToWindow(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    if (winapi_detail::LookUpWindow(window) == nullptr) return;
    if (result == 0 && !window->screenSaveToDefault) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

SDL_Window* CreateGlWindow(const char* title, int x, int y, int width, int height, Uint32 flags,
                           int* depthBits)
{
    // On X11 the GL visual is fixed when the window is made, so the window already carries
    // the pixel format the program will ask for: double-buffered RGBA with a depth buffer.
    for (int depth : {24, 16}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
        if (window != nullptr) {
            *depthBits = depth;
            return window;
        }
    }
    return nullptr;
}

// The X connection and window under an SDL window; false when it is not on X11.
bool X11Of(SDL_Window* sdlWindow, Display** display, Window* x11Window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *x11Window = info.info.x11.window;
    return true;
}

// Whether a window manager without EWMH runs (twm): some client redirects the root window's
// children, and no EWMH check window names itself.
bool PlainWindowManagerRuns(Display* display)
{
    XWindowAttributes root;
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root)) return false;
    return (root.all_event_masks & SubstructureRedirectMask) &&
           !winapi_detail::EwmhWindowManagerRuns(display);
}

// Adds or removes the window manager's fullscreen state of a mapped window (an EWMH request).
void ChangeFullscreenState(Display* display, Window x11Window, bool fullscreen)
{
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = x11Window;
    request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = fullscreen ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    request.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    request.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

// The window manager's fullscreen state, asked for as EWMH has it for a window not yet mapped:
// the property, which the window manager reads when the window is shown.
//
// NOTE: only when a window manager runs. Nobody else reads the property, and SDL takes its own
// notice of it for a state of the window: a fullscreen window destroyed by another X client then
// hung SDL_DestroyWindow (waiting for an event that never came) on a server without one.
void AskForFullscreenState(SDL_Window* sdlWindow)
{
    Display* display = nullptr;
    Window x11Window = None;
    if (!X11Of(sdlWindow, &display, &x11Window) || !winapi_detail::EwmhWindowManagerRuns(display))
        return;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, x11Window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullscreen), 1);
    XFlush(display);
}

// A window manager without EWMH (twm) knows no fullscreen state and frames every window it
// manages, borderless or not: there the covering window is left to the layer to place, as X's
// override-redirect windows are. Set before the window is first mapped, when X takes it.
void PlaceWithoutPlainWindowManager(SDL_Window* sdlWindow)
{
    Display* display = nullptr;
    Window x11Window = None;
    if (!X11Of(sdlWindow, &display, &x11Window) || !PlainWindowManagerRuns(display)) return;
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, x11Window, CWOverrideRedirect, &attributes);
    XFlush(display);
}

// Gives the window the keyboard focus. X refuses the focus to a window that is not viewable
// (BadMatch), which a window just mapped by a reparenting window manager is until the manager
// maps its frame: then the window manager is asked to activate it (_NET_ACTIVE_WINDOW), which
// it does once it can; a window manager gives a new window the focus anyway.
void FocusWindow(SDL_Window* sdlWindow)
{
    Display* display = nullptr;
    Window x11Window = None;
    if (!X11Of(sdlWindow, &display, &x11Window)) {
        SDL_SetWindowInputFocus(sdlWindow);
        return;
    }
    XWindowAttributes attributes;
    winapi_detail::PushX11ErrorTrap(display);
    bool viewable =
        XGetWindowAttributes(display, x11Window, &attributes) && attributes.map_state == IsViewable;
    winapi_detail::PopX11ErrorTrap();
    if (viewable) {
        // It may stop being viewable meanwhile: the error then only means it was not focused.
        winapi_detail::PushX11ErrorTrap(display);
        SDL_SetWindowInputFocus(sdlWindow);
        winapi_detail::PopX11ErrorTrap();
        return;
    }
    if (!winapi_detail::EwmhWindowManagerRuns(display)) return;
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = x11Window;
    request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;  // from an application
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
}

// Whether a window manager keeps the window in its fullscreen state (an EWMH one runs).
bool ManagedFullscreen(PlatformWindow* window)
{
    Display* display = nullptr;
    Window x11Window = None;
    return X11Of(window->sdlWindow, &display, &x11Window) &&
           winapi_detail::EwmhWindowManagerRuns(display);
}

// Fits a window that covers the primary monitor to the monitor's area now. A window manager
// keeps a fullscreen window where it put it, on the monitor it was on and at the size it had:
// the state is dropped, the window moved and sized, and the state asked for again, on the
// monitor the window is now on. Without one the window is simply moved and sized.
void FitToMonitor(PlatformWindow* window, const SDL_Rect& primary)
{
    Display* display = nullptr;
    Window x11Window = None;
    if (X11Of(window->sdlWindow, &display, &x11Window) &&
        winapi_detail::EwmhWindowManagerRuns(display)) {
        ChangeFullscreenState(display, x11Window, false);
        XMoveResizeWindow(display, x11Window, primary.x, primary.y, unsigned(primary.w),
                          unsigned(primary.h));
        ChangeFullscreenState(display, x11Window, true);
        XFlush(display);
        return;
    }
    SDL_SetWindowSize(window->sdlWindow, primary.w, primary.h);
    SDL_SetWindowPosition(window->sdlWindow, primary.x, primary.y);
}

// What a window manager reads when the window is first mapped. A window that covers the primary
// monitor asks for the fullscreen state, unless it is the unscaled window of an emulated display,
// which is a plain window of its own size in the middle of the monitor (and that size only).
void PrepareFirstShow(PlatformWindow* window)
{
    if (!window->coversPrimary) return;
    if (window->unscaledFallback) {
        SDL_SetWindowResizable(window->sdlWindow, SDL_FALSE);
        return;
    }
    AskForFullscreenState(window->sdlWindow);
}

// SDL shows a window and, where it sees no EWMH window manager, gives it the focus at once: a
// window that a window manager without EWMH has not made viewable yet refuses it.
void ShowTrapped(SDL_Window* sdlWindow)
{
    Display* display = nullptr;
    Window x11Window = None;
    bool onX11 = X11Of(sdlWindow, &display, &x11Window);
    if (onX11) winapi_detail::PushX11ErrorTrap(display);
    SDL_ShowWindow(sdlWindow);
    if (onX11) winapi_detail::PopX11ErrorTrap();
}

}  // namespace

namespace winapi_detail {

PlatformWindow* LookUpWindow(HWND window)
{
    if (window == nullptr) return nullptr;
    auto found = std::find(windows.begin(), windows.end(), window);
    return found == windows.end() ? nullptr : *found;
}

PlatformWindow* LookUpWindowBySdlId(Uint32 sdlWindowId)
{
    if (sdlWindowId == 0) return nullptr;
    for (PlatformWindow* window : windows) {
        if (window->sdlWindowId == sdlWindowId) return window;
    }
    return nullptr;
}

PlatformWindow* LookUpWindowByX11Id(unsigned long x11Window)
{
    if (x11Window == 0) return nullptr;
    for (PlatformWindow* window : windows) {
        if (window->x11Window == x11Window) return window;
    }
    return nullptr;
}

PlatformWindow* SoleWindow()
{
    return windows.size() == 1 ? windows.front() : nullptr;
}

PlatformDeviceContext* LookUpDeviceContext(HDC deviceContext)
{
    if (deviceContext == nullptr) return nullptr;
    for (PlatformWindow* window : windows) {
        if (window->deviceContext == deviceContext) return window->deviceContext;
    }
    return nullptr;
}

int LiveWindowCount()
{
    return int(windows.size());
}

int RegisteredClassCount()
{
    return int(classes.size());
}

LRESULT SendToWindow(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == nullptr || window->procedure == nullptr) return 0;
    return window->procedure(window, message, wParam, lParam);
}

void SendSize(PlatformWindow* window, WPARAM type, int width, int height, bool fromSdl)
{
    // A window of an emulated display has the emulated size, whatever covers the monitor.
    if (window->emulatedWidth > 0 && type != SIZE_MINIMIZED) {
        width = window->emulatedWidth;
        height = window->emulatedHeight;
    }
    LPARAM size = MAKELPARAM(width, height);
    if (fromSdl && window->sizeSent && window->lastSizeType == type && window->lastSize == size)
        return;
    window->sizeSent = true;
    window->lastSizeType = type;
    window->lastSize = size;
    SendToWindow(window, WM_SIZE, type, size);
}

void SendActivation(PlatformWindow* window, WORD state, bool minimised, bool fromSdl)
{
    WPARAM activation = MAKEWPARAM(state, minimised ? 1 : 0);
    if (fromSdl && window->activationSent && window->lastActivation == activation) return;
    window->activationSent = true;
    window->lastActivation = activation;
    SendToWindow(window, WM_ACTIVATE, activation, 0);
}

void ClientSize(PlatformWindow* window, int* width, int* height)
{
    if (window->emulatedWidth > 0) {
        *width = window->emulatedWidth;
        *height = window->emulatedHeight;
        return;
    }
    SDL_GetWindowSize(window->sdlWindow, width, height);
}

void FollowPrimaryMonitor()
{
    bool anyFollowing = false;
    for (PlatformWindow* window : windows) anyFollowing = anyFollowing || window->coversPrimary;
    if (!anyFollowing) return;
    if (MonitorLayoutChanged()) {
        SDL_Rect primary;
        PrimaryMonitorArea(&primary);
        if (primary.w <= 0 || primary.h <= 0) return;
        primaryArea = primary;
        originX = primary.x;
        originY = primary.y;
        for (PlatformWindow* window : windows) {
            if (!window->coversPrimary || window->x11Gone) continue;
            window->refits = 0;
            window->misplacedSince = 0;
            if (!window->unscaledFallback) {
                // A window manager may fit a fullscreen window to its monitor's new size itself
                // (icewm and xfwm4 do): it is given the time to, and the window is fitted below
                // only when it stays elsewhere. Without one the layer moves it at once.
                if (ManagedFullscreen(window))
                    window->misplacedSince = SDL_GetTicks() | 1;
                else
                    FitToMonitor(window, primary);
                continue;
            }
            // The unscaled window keeps its size, in the middle of the monitor.
            SDL_SetWindowPosition(window->sdlWindow,
                                  primary.x + (primary.w - window->emulatedWidth) / 2,
                                  primary.y + (primary.h - window->emulatedHeight) / 2);
        }
        return;
    }
    // A window manager may place a fullscreen window where its rules say (below a panel, say)
    // after it made it fullscreen, or not refit it on the monitor it moved to: a covering window
    // that stays elsewhere is fitted again.
    Uint32 now = SDL_GetTicks();
    for (PlatformWindow* window : windows) {
        if (!window->coversPrimary || window->unscaledFallback || window->x11Gone ||
            !window->shownOnce || window->minimised || window->refits >= kMostRefits ||
            primaryArea.w <= 0)
            continue;
        SDL_Rect seen;
        SDL_GetWindowPosition(window->sdlWindow, &seen.x, &seen.y);
        SDL_GetWindowSize(window->sdlWindow, &seen.w, &seen.h);
        if (SDL_RectEquals(&seen, &primaryArea)) {
            window->misplacedSince = 0;
            continue;
        }
        if (window->misplacedSince == 0) {
            window->misplacedSince = now | 1;
            continue;
        }
        if (now - window->misplacedSince < kMisplacedMilliseconds) continue;
        window->misplacedSince = 0;
        ++window->refits;
        FitToMonitor(window, primaryArea);
    }
}

void NoteScreenSaveReachedDefault(PlatformWindow* window)
{
    window->screenSaveToDefault = true;
}

void SendSizesAfterShow()
{
    bool anyShown = false;
    for (PlatformWindow* window : windows) anyShown = anyShown || window->sizeAfterShow;
    if (!anyShown) return;
    std::vector<PlatformWindow*> open = windows;
    for (PlatformWindow* window : open) {
        if (LookUpWindow(window) == nullptr || !window->sizeAfterShow) continue;
        window->sizeAfterShow = false;
        if (window->minimised) continue;
        int w = 0, h = 0;
        ClientSize(window, &w, &h);
        SendSize(window, SIZE_RESTORED, w, h, false);
    }
}

void ScreenOrigin(int* x, int* y)
{
    *x = originX;
    *y = originY;
}

void SendCloseToAllWindows()
{
    std::vector<PlatformWindow*> open = windows;
    for (PlatformWindow* window : open) {
        if (LookUpWindow(window) != nullptr) SendToWindow(window, WM_CLOSE, 0, 0);
    }
}

void AnnounceGoneWindows()
{
    // Called on every pump, and almost always nothing is gone: look before copying the table
    // (the procedures may change it while they handle the close).
    bool anyToAnnounce = false;
    for (PlatformWindow* window : windows) {
        if (window->x11Gone && !window->goneAnnounced) anyToAnnounce = true;
    }
    if (!anyToAnnounce) return;
    std::vector<PlatformWindow*> open = windows;
    for (PlatformWindow* window : open) {
        if (LookUpWindow(window) == nullptr || !window->x11Gone || window->goneAnnounced) continue;
        window->goneAnnounced = true;
        SendToWindow(window, WM_CLOSE, 0, 0);
    }
}

FrameInsets FrameInsetsFor(DWORD style, DWORD exStyle, bool menu)
{
    int frame = 0;
    if (style & WS_THICKFRAME) {
        frame = kSizingFrame;
    } else if (style & WS_DLGFRAME) {
        frame = kFixedFrame;
    } else if (style & WS_BORDER) {
        frame = kThinBorder;
    }
    if (exStyle & WS_EX_CLIENTEDGE) frame += kClientEdge;
    FrameInsets insets = {frame, frame, frame, frame};
    if ((style & WS_CAPTION) == WS_CAPTION) insets.top += kCaptionHeight;
    if (menu) insets.top += kMenuHeight;
    return insets;
}

}  // namespace winapi_detail

using namespace winapi_detail;

WORD RegisterClassA(const WNDCLASSA* wc)
{
    if (PLATFORM_SEAM_FAILS(OP_REGISTER_CLASS, "RegisterClassA")) return 0;
    // Class names given as atoms (MAKEINTRESOURCE values) are not supported.
    if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
        IsAtom(wc->lpszClassName)) {
        RecordFailure("the class record lacks a procedure or a name");
        return 0;
    }
    if (FindClass(wc->lpszClassName) != nullptr) {
        RecordFailure("a class named \"%s\" is already registered", wc->lpszClassName);
        return 0;
    }
    classes.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->style});
    WORD atom = nextClassAtom;
    nextClassAtom = nextClassAtom == 0xFFFF ? 0xC000 : WORD(nextClassAtom + 1);
    return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    if (PLATFORM_SEAM_FAILS(OP_UNREGISTER_CLASS, "UnregisterClassA")) return FALSE;
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) {
        RecordFailure("no class of that name is registered");
        return FALSE;
    }
    // A class still in use by a window stays.
    for (PlatformWindow* window : windows) {
        if (SDL_strcasecmp(window->className.c_str(), windowClass->name.c_str()) == 0) {
            RecordFailure("a window of the class \"%s\" still exists", windowClass->name.c_str());
            return FALSE;
        }
    }
    classes.erase(classes.begin() + (windowClass - classes.data()));
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (rect == nullptr) return FALSE;
    FrameInsets insets = FrameInsetsFor(style, exStyle, menu != FALSE);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE, LPVOID)
{
    if (PLATFORM_SEAM_FAILS(OP_CREATE_WINDOW, "CreateWindowExA")) return nullptr;
    // Only top-level windows: SDL has no child windows.
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr || (style & WS_CHILD) || parent != nullptr) {
        RecordFailure("no class of that name is registered, or not a top-level window");
        return nullptr;
    }
    if (!EnsureVideo()) return nullptr;  // it has said why
    // SDL's offscreen and dummy drivers make windows that nobody can see or close, and GL on
    // them draws into memory for ever: a program there could never be used or ended.
    if (!HaveRealDisplay()) {
        RecordFailure("SDL's video driver \"%s\" shows no window to a person",
                      SDL_GetCurrentVideoDriver());
        return nullptr;
    }

    // SDL sizes and places the client area; the frame is the desktop's business. Win32's
    // (0, 0) is the primary monitor's top-left, wherever that monitor lies on the X screen.
    SDL_Rect primary;
    PrimaryMonitorArea(&primary);
    primaryArea = primary;
    originX = primary.x;
    originY = primary.y;
    FrameInsets insets = FrameInsetsFor(style, exStyle, menu != nullptr);
    int clientX = originX + x + insets.left;
    int clientY = originY + y + insets.top;
    int clientWidth = std::max(1, width - insets.left - insets.right);
    int clientHeight = std::max(1, height - insets.top - insets.bottom);
    // A popup opened while a display is emulated is that display: it covers the whole primary
    // monitor, and the program's picture is scaled onto it (offscreen.cpp).
    int emulatedWidth = 0, emulatedHeight = 0;
    bool emulated = (style & WS_POPUP) && EmulatedDisplay(&emulatedWidth, &emulatedHeight);
    if (emulated) {
        clientX = primary.x;
        clientY = primary.y;
        clientWidth = primary.w;
        clientHeight = primary.h;
    }
    bool decorated = (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME);
    // A popup that covers the primary monitor exactly is what Windows takes for a fullscreen
    // program: a window manager is asked to treat it as one when it is first shown (above its
    // panels, and sized to the monitor by those, such as Wayland's, that give a fullscreen
    // window the whole output), and the layer fits it to the monitor whenever the monitors
    // change (FollowPrimaryMonitor).
    bool coversPrimary = (style & WS_POPUP) && clientX == primary.x && clientY == primary.y &&
                         clientWidth == primary.w && clientHeight == primary.h;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!decorated) flags |= SDL_WINDOW_BORDERLESS;
    // SDL gives a window that cannot be resized the same minimum and maximum size in its
    // WM_NORMAL_HINTS, and a window manager honours them even for a fullscreen window: it could
    // not fit it to a monitor whose mode changed.
    if ((style & WS_THICKFRAME) || coversPrimary) flags |= SDL_WINDOW_RESIZABLE;

    int depthBits = 0;
    SDL_Window* sdlWindow = CreateGlWindow(windowName ? windowName : "", clientX, clientY,
                                           clientWidth, clientHeight, flags, &depthBits);
    if (sdlWindow == nullptr) {
        RecordSdlFailure("no window with a double-buffered RGBA OpenGL visual");
        return nullptr;
    }

    PlatformWindow* window = new PlatformWindow();
    window->sdlWindow = sdlWindow;
    window->sdlWindowId = SDL_GetWindowID(sdlWindow);
    window->procedure = windowClass->procedure;
    window->className = windowClass->name;
    window->style = style;
    window->exStyle = exStyle;
    window->depthBits = depthBits;
    window->x11Window = X11WindowOf(sdlWindow);
    window->emulatedWidth = emulated ? emulatedWidth : 0;
    window->emulatedHeight = emulated ? emulatedHeight : 0;
    window->coversPrimary = coversPrimary;
    windows.push_back(window);
    if (coversPrimary) PlaceWithoutPlainWindowManager(sdlWindow);

    // Windows sends the first size message during creation; SDL reports no size for a new
    // window, so it is made here.
    int w = 0, h = 0;
    ClientSize(window, &w, &h);
    SendSize(window, SIZE_RESTORED, w, h, false);
    if (LookUpWindow(window) != nullptr) AskAboutScreenSaver(window);
    if (LookUpWindow(window) == nullptr) {
        RecordFailure("the window procedure destroyed the window while it was created");
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
    return window;
}

BOOL DestroyWindow(HWND handle)
{
    if (PLATFORM_SEAM_FAILS(OP_DESTROY_WINDOW, "DestroyWindow")) return FALSE;
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr || window->destroying) {
        RecordFailure("not a window of this program, or one already being destroyed");
        return FALSE;
    }
    window->destroying = true;
    SendToWindow(window, WM_DESTROY, 0, 0);
    ForgetWindowInContexts(window);
    DestroyDeviceContextOf(window);
    DropQueuedMessages(window);
    PrepareX11Destruction(window);
    windows.erase(std::find(windows.begin(), windows.end(), window));
    // SDL follows a failed query about a window that is gone with requests on what that query
    // would have returned (unmapping a fullscreen window, it looks up the window's parent and
    // then asks about an identifier it never got): while it releases such a window, none of its
    // requests' errors end the program.
    Display* display = nullptr;
    Window x11Window = None;
    bool trapped = window->x11Gone && X11Of(window->sdlWindow, &display, &x11Window);
    if (trapped) PushX11ErrorTrap(display);
    SDL_DestroyWindow(window->sdlWindow);
    if (trapped) PopX11ErrorTrap();
    delete window;
    if (windows.empty()) SDL_EnableScreenSaver();
    return TRUE;
}

BOOL ShowWindow(HWND handle, int showCommand)
{
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) return FALSE;
    bool wasVisible = (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) != 0;
    switch (showCommand) {
    case SW_HIDE:
        SDL_HideWindow(window->sdlWindow);
        if (wasVisible) SendActivation(window, WA_INACTIVE, window->minimised, false);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        // Needs a window manager; the messages follow from SDL's report when it happens.
        if (!window->shownOnce) PrepareFirstShow(window);
        window->shownOnce = true;
        ShowTrapped(window->sdlWindow);
        SDL_MinimizeWindow(window->sdlWindow);
        break;
    case SW_MAXIMIZE:
        if (!window->shownOnce) PrepareFirstShow(window);
        window->shownOnce = true;
        ShowTrapped(window->sdlWindow);
        SDL_MaximizeWindow(window->sdlWindow);
        break;
    default: {
        bool restoring = window->minimised && showCommand != SW_SHOW;
        if (wasVisible && !restoring) break;
        if (!window->shownOnce) PrepareFirstShow(window);
        window->shownOnce = true;
        ShowTrapped(window->sdlWindow);
        if (restoring) SDL_RestoreWindow(window->sdlWindow);
        window->minimised = false;
        window->sizeAfterShow = true;
        // SDL reports neither activation nor size for a window being shown; Windows sends both.
        SendActivation(window, WA_ACTIVE, false, false);
        if (LookUpWindow(window) == nullptr) break;
        int w = 0, h = 0;
        ClientSize(window, &w, &h);
        SendSize(window, SIZE_RESTORED, w, h, false);
        if (LookUpWindow(window) == nullptr) break;
        AskAboutScreenSaver(window);
        break;
    }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND handle)
{
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) return FALSE;
    SDL_RaiseWindow(window->sdlWindow);
    return TRUE;
}

HWND SetFocus(HWND handle)
{
    PlatformWindow* previous = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Window* focused = SDL_GetKeyboardFocus();
        if (focused != nullptr) previous = LookUpWindowBySdlId(SDL_GetWindowID(focused));
    }
    if (handle == nullptr) return previous;
    PlatformWindow* window = LookUpWindow(handle);
    if (window == nullptr) return nullptr;
    if (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) FocusWindow(window->sdlWindow);
    return previous;
}
