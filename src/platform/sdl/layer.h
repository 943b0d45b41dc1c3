// The layer's state: one record for the whole program, as Win32 keeps one state per process (its
// windows and classes, the message queues, the GL contexts, the emulated display, the X
// connections, what the window manager and the monitors are). Every file of the layer reads and
// writes it; lifetime.h starts and ends it. Not for the program: it pulls in SDL.
#pragma once

#include <deque>
#include <vector>

#include "common/failure_reason.h"
#include "common/standard_error.h"
#include "platform/sdl/records.h"

struct _XDisplay;

namespace winapi_detail {

// What the window manager is, for what a covering window asks of it (wm.cpp).
enum WindowManagerKind {
    NO_MANAGER,      // nobody manages windows: the layer places and focuses them itself
    PLAIN_MANAGER,   // one without EWMH's fullscreen state (twm): the covering window is placed
                     // by the layer (override-redirect)
    EWMH_MANAGER,    // one that offers the fullscreen state and moves a window on request
    TILING_MANAGER,  // an EWMH one that keeps a fullscreen window where its own rule says
};

// An X error trap (x11_errors.cpp): errors on that connection of requests from the first serial
// on are noted in errorCode (the first one) and dropped.
struct ErrorTrap {
    struct _XDisplay* display;
    unsigned long firstSerial;
    int errorCode;
};

struct Layer {
    // SDL's video. Why the named display refused it, once it has (empty until then); the
    // cursor's display counter (ShowCursor).
    std::string videoRefusal;
    int cursorDisplayCount = 0;
    bool endRegistered = false;  // EndLayer runs at the process's exit
    // X11, where video runs there. SDL's connection (known from the first window on), and the
    // layer's own (monitors.cpp), opened at its first need: held from the start, it would take a
    // descriptor that the dialog's pipe needs under a low limit.
    struct _XDisplay* sdlConnection = nullptr;
    struct _XDisplay* connection = nullptr;
    bool connectionTried = false;
    int randrVersion = 0;    // 10 * major + minor on the layer's connection, 0 without RandR
    int randrEventBase = 0;  // its first event code
    int glxFirstError = -1;  // the first error code of GLX on SDL's connection, -1 unknown
    int process = 0;         // the process that started video (not a fork of it)
    // X errors (x11_errors.cpp): the handler that was in place before the layer's, the open
    // traps (innermost last), X windows of ours that the server no longer has (kept after their
    // records are gone: errors about a window arrive late), and whether an error is being handed
    // on to the previous handler, which ends the process.
    void (*previousHandler)() = nullptr;
    std::vector<ErrorTrap> traps;
    std::vector<unsigned long> goneWindows;
    bool endingOnError = false;
    // The window manager (wm.cpp): its kind, and the EWMH check window watched (0 for none).
    WindowManagerKind manager = NO_MANAGER;
    unsigned long checkWindow = 0;
    // The primary monitor's area on the X screen: its top-left is where Win32's screen
    // coordinates start. Read at a window's creation and whenever the monitors change.
    SDL_Rect primary = {0, 0, 0, 0};
    // The window manager may have changed (seen in one of SDL's events): cover.cpp looks again.
    bool managerChanged = false;
    // When the monitors or the manager last changed, or the layer last fitted a covering window
    // (SDL's ticks, never 0); 0 while every covering window is settled (cover.cpp).
    Uint32 coverChangedAt = 0;
    // The emulated display while ChangeDisplaySettingsA has one on (display.cpp).
    bool emulating = false;
    int emulatedWidth = 0;
    int emulatedHeight = 0;
    // Windows and classes (window.cpp).
    std::vector<WindowClass> classes;
    WORD nextClassAtom = 0xC000;
    std::vector<PlatformWindow*> windows;
    // The message queues (messages_pump.cpp). NOTE: posted messages are taken before key input,
    // as Windows does, so the character made from a key comes straight after that key even when
    // more keys are waiting.
    std::deque<MSG> postedMessages;
    std::deque<MSG> inputMessages;
    // Keys (messages_pump.cpp). The code of the X key event just read, for SDL's own report of
    // the same key, which comes next in SDL's queue; the code each key went down with, so that
    // its release carries the same code whatever changed meanwhile (the layout switched while it
    // was held, SDL releasing it as the focus leaves): by SDL's scancode, and by X keycode for
    // the keys SDL does not report.
    bool x11KeyPending = false;
    int pendingVirtualKey = 0;
    int heldBySdlScancode[SDL_NUM_SCANCODES] = {};
    int heldByX11Keycode[256] = {};
    // GL (gl.cpp, offscreen.cpp).
    std::vector<PlatformRenderContext*> contexts;
    // The GL's framebuffer objects (-1 until a context was asked) and its GL_FRAMEBUFFER_SRGB.
    int framebufferObjects = -1;
    bool srgbState = false;
};

extern Layer layer;

// The tables.
PlatformWindow* LookUpWindow(HWND window);
PlatformWindow* LookUpWindowBySdlId(Uint32 sdlWindowId);
PlatformWindow* LookUpWindowByX11Id(unsigned long x11Window);
// The only window the layer holds, or null when it holds none or several.
PlatformWindow* SoleWindow();
// The device context, if some live window owns it.
PlatformDeviceContext* LookUpDeviceContext(HDC deviceContext);
// The layer's record of the GL context current on this thread, or null.
PlatformRenderContext* CurrentRenderContext();

// Failure reasons: each failing call of the layer records one line with RecordFailure, which is
// the program's one record of a failure's reason (common/failure_reason.h).
using ::RecordFailure;
// Records "<what>: <SDL's last error>", for a call that failed inside SDL.
void RecordSdlFailure(const char* what);
// A line "torus-viewer: <text>" on standard error, for what the layer must tell the person itself
// because the program ignores the call's result: the program's own (common/standard_error.h).
using ::SayOnStandardError;

}  // namespace winapi_detail
