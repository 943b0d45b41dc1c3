// Records and helpers shared by the files of the Win32 subset over SDL2. Not for the program:
// only the files of src/platform/sdl/ and the layer's own tests include this (it pulls in SDL).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

#include "common/failure_reason.h"
#include "common/standard_error.h"
#include "platform/winapi.h"
#ifdef PLATFORM_TEST_SEAM
#include "platform/platform_seam.h"
#endif

// The handle records. A handle is the address of one of these, and every call checks it against
// the layer's tables before touching it.
struct PlatformInstance {
    int unused;
};

struct PlatformIcon {
    LPCSTR name;  // the system icon's resource name (IDI_...)
};

struct PlatformCursor {
    LPCSTR name;  // the system cursor's resource name (IDC_...)
};

struct PlatformDeviceContext {
    PlatformWindow* window;
    int pixelFormat;  // 0 until SetPixelFormat succeeds
};

struct PlatformWindow {
    SDL_Window* sdlWindow;
    Uint32 sdlWindowId;
    WNDPROC procedure;
    std::string className;
    DWORD style;
    DWORD exStyle;
    PlatformDeviceContext* deviceContext;  // created by the first GetDC, owned by the window
    int depthBits;                         // of the visual chosen when the window was created
    bool minimised;
    // Shown since the last pump: the next pump sends the real client size once more, since a
    // window manager may have sized the window while it was being shown, before the program
    // sized its viewport to what it had asked for.
    bool sizeAfterShow;
    // The last size and activation messages sent, so that SDL's late reports of a state we
    // already announced are not delivered a second time.
    WPARAM lastSizeType;
    LPARAM lastSize;
    bool sizeSent;
    WPARAM lastActivation;
    bool activationSent;
    bool screenSaveToDefault;  // DefWindowProcA saw the SC_SCREENSAVE query
    bool destroying;           // inside DestroyWindow: a second destruction fails
    unsigned long x11Window;   // the X window under SDL's, 0 when not on X11
    bool x11Gone;              // another X client destroyed it (x11.cpp)
    bool goneAnnounced;        // and the window procedure has had its WM_CLOSE for that
    // A popup opened while a display was emulated: it covers the primary monitor, and the program
    // sees a client area of the emulated size (0 x 0 for every other window).
    int emulatedWidth;
    int emulatedHeight;
    // It covers the primary monitor (as a fullscreen window does) and follows it when the
    // monitors change (window.cpp).
    bool coversPrimary;
    // An emulated display's window where nothing can be scaled (no framebuffer objects): a plain
    // window of the emulated size, centred on the primary monitor (set by offscreen.cpp before
    // the window is first shown).
    bool unscaledFallback;
    // Shown once: the window manager has read what it was asked before the window was mapped.
    bool shownOnce;
    // A covering window seen elsewhere than on the primary monitor: since when (SDL's ticks, 0
    // while it is in place), and how often it was fitted again since the monitors last changed.
    Uint32 misplacedSince;
    int refits;
};

struct PlatformRenderContext {
    SDL_GLContext sdlContext;
    // The offscreen framebuffer of an emulated display, in this context (0 for none), and its
    // size; its objects go with the context.
    unsigned int framebuffer;
    unsigned int colourTexture;
    unsigned int depthBuffer;
    int offscreenWidth;
    int offscreenHeight;
    PlatformWindow* offscreenWindow;  // the window it is shown on
    bool windowMultisampled;          // that window's own framebuffer has sample buffers
};

namespace winapi_detail {

// Brings up SDL's video subsystem once, on the x11 driver unless SDL_VIDEODRIVER says
// otherwise. False when there is no display to talk to.
bool EnsureVideo();

// True when video is up on a driver that can show windows and boxes to a person.
bool HaveRealDisplay();
// Why video could not start on the display that DISPLAY names (SDL's x11 driver), once it could
// not; empty otherwise. Such a display is not tried again.
const char* VideoStartFailure();

#ifdef PLATFORM_TEST_SEAM
// Test hooks, built only into the tests' copy of the layer (platform_seam.h says what they do).
// SeamLogCall records the call; SeamCallFails also tells whether a failure was injected.
void SeamLogCall(const char* name);
bool SeamCallFails(PlatformOperation operation, const char* name);
// True when a test has the display refuse a mode of that many bits per pixel.
bool SeamRefusesDepth(int bits);
// A queued or automatic answer for a box, or 0 to show it for real. Records the box either way.
int SeamTakeAnswer(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define PLATFORM_SEAM_LOG(name) winapi_detail::SeamLogCall(name)
#define PLATFORM_SEAM_FAILS(operation, name) winapi_detail::SeamCallFails(operation, name)
#define PLATFORM_SEAM_ANSWER(owner, text, caption, type)                                           \
    winapi_detail::SeamTakeAnswer(owner, text, caption, type)
// How the last box shown for real ended, as the dialog or SDL reported it.
void SeamNoteBoxReport(int report);
#define PLATFORM_SEAM_NOTE_BOX_REPORT(report) winapi_detail::SeamNoteBoxReport(report)
#define PLATFORM_SEAM_REFUSES_DEPTH(bits) winapi_detail::SeamRefusesDepth(bits)
// The dialog program a test put in place of the one beside the executable; empty for none.
const std::string& SeamDialogProgram();
// The dialog's deadlines a test set, 0 for the program's own.
int SeamDialogRunsWithinMs();
int SeamDialogShownWithinMs();
// True when a test has the next start of SDL's video fail as a refused connection does.
bool SeamVideoStartFails();
#else
// The program's copy: no hooks at all, not even empty functions.
#define PLATFORM_SEAM_LOG(name) ((void)0)
#define PLATFORM_SEAM_FAILS(operation, name) false
#define PLATFORM_SEAM_ANSWER(owner, text, caption, type) 0
#define PLATFORM_SEAM_NOTE_BOX_REPORT(report) ((void)0)
#define PLATFORM_SEAM_REFUSES_DEPTH(bits) false
#endif

// Failure reasons: each failing call of the layer records one line with RecordFailure, which is
// the program's one record of a failure's reason (common/failure_reason.h).
using ::RecordFailure;
// Records "<what>: <SDL's last error>", for a call that failed inside SDL.
void RecordSdlFailure(const char* what);

// Window table.
PlatformWindow* LookUpWindow(HWND window);
PlatformWindow* LookUpWindowBySdlId(Uint32 sdlWindowId);
PlatformWindow* LookUpWindowByX11Id(unsigned long x11Window);
// The only window the layer holds, or null when it holds none or several.
PlatformWindow* SoleWindow();
int LiveWindowCount();
int RegisteredClassCount();
// Calls the window procedure directly, as a sent message.
LRESULT SendToWindow(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_SIZE / WM_ACTIVATE. Reports from SDL (fromSdl true) are dropped when they repeat the
// last one sent; the layer's own synthesised ones always go out.
void SendSize(PlatformWindow* window, WPARAM type, int width, int height, bool fromSdl);
void SendActivation(PlatformWindow* window, WORD state, bool minimised, bool fromSdl);
void ClientSize(PlatformWindow* window, int* width, int* height);
// Forgets queued messages addressed to a window that is going away.
void DropQueuedMessages(PlatformWindow* window);
// The window whose procedure said no to the screen saver, asked again.
void NoteScreenSaveReachedDefault(PlatformWindow* window);
// Called by DestroyWindow before the record goes: contexts of the window lose it.
void ForgetWindowInContexts(PlatformWindow* window);
void DestroyDeviceContextOf(PlatformWindow* window);
// The device context, if some live window owns it.
PlatformDeviceContext* LookUpDeviceContext(HDC deviceContext);
// Sends the real client size once more to each window shown since the last pump.
void SendSizesAfterShow();
// Sends WM_CLOSE to every live window (SDL's quit request).
void SendCloseToAllWindows();
// Sends WM_CLOSE once to each window that another X client destroyed: for the program its
// disappearance is a close request.
void AnnounceGoneWindows();
int LiveContextCount();
// The layer's record of the GL context current on this thread, or null.
PlatformRenderContext* CurrentRenderContext();

// X11 (x11.cpp): windows destroyed by another client. WatchX11 starts watching once video
// is up on the x11 driver; X11WindowOf gives the X window of an SDL window (0 when not watched);
// NoteWindowManagerEvent looks at one of SDL's window-manager events for such a destruction.
void WatchX11();
unsigned long X11WindowOf(SDL_Window* sdlWindow);
void NoteWindowManagerEvent(const SDL_SysWMmsg* message);
// Scoped X error traps, as GTK's: the errors of the requests made on that connection between
// the push and the pop go to no handler; the pop waits for them and gives the first one's code
// (0 for none). Traps nest.
void PushX11ErrorTrap(struct _XDisplay* display);
int PopX11ErrorTrap();
// Before SDL's video starts: the layer's error handler goes in first, and the property that a
// window manager which died left on the root window (naming a window that is gone) is removed.
void BeginX11VideoStart();
// Whether an EWMH window manager runs: the check window named on the root window exists and
// names itself.
bool EwmhWindowManagerRuns(struct _XDisplay* display);

// The primary monitor (monitor.cpp).
// The layer's own Xlib connection to the display SDL uses; null when video does not run on X11.
struct _XDisplay* LayerConnection();
// Its place and size on the X screen as it shows it now; its top-left is where Win32's screen
// coordinates start. False (and SDL's display 0 or nothing) when there is no RandR to ask.
bool PrimaryMonitorArea(SDL_Rect* area);
// Before SDL's video starts on X11: opens a connection for what must be done first and, where
// the server has no RandR, tells SDL not to use it. The caller closes it: held open until the
// question is asked, it would take a descriptor that the dialog's pipe needs under a low limit.
// Null when there is no X display to open.
struct _XDisplay* OpenConnectionBeforeVideoStart();
// Bits per pixel of the display as Windows counts them (32 for a 24-bit X screen); 0 when unknown.
int DisplayBitsPerPixel();
// True when the monitors' layout changed since the last call (a monitor switched off, moved,
// rotated or given another mode). Reads only what the server has already sent.
bool MonitorLayoutChanged();
// Where Win32's screen coordinates start, as the last window creation found it (messages' points).
void ScreenOrigin(int* x, int* y);
// After the monitors' layout changed: each window that covers the primary monitor is fitted to
// where that monitor is now and its size (through the window manager when one runs), and each
// unscaled emulated window is centred on it again.
void FollowPrimaryMonitor();

// The emulated display (display.cpp): its size while ChangeDisplaySettingsA has one on.
bool EmulatedDisplay(int* width, int* height);

// The emulated display's picture (offscreen.cpp).
// Where a picture of the given size goes in an area of the given size: as large as fits with its
// shape kept, centred (top-left origin). Equal sizes give the area itself.
struct PictureRect {
    int x;
    int y;
    int width;
    int height;
};
PictureRect PlacePicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);
// Called once the context is current on the window: a window of an emulated display gets its
// frames drawn into an offscreen framebuffer of the emulated size; any other window, the
// window's own framebuffer.
void BindOffscreen(PlatformRenderContext* context, PlatformWindow* window);
// Called before the current context is released: the window's own framebuffer bound again.
void UnbindOffscreen(PlatformRenderContext* context);
// For SwapBuffers: scales the current context's offscreen frame onto the window and swaps, with
// the program's GL state as it was. False when the window has no offscreen frame to show.
bool PresentOffscreen(PlatformWindow* window);

// A line "torus-viewer: <text>" on standard error, for what the layer must tell the person itself
// because the program ignores the call's result: the program's own (common/standard_error.h).
using ::SayOnStandardError;
// Lets SDL destroy a window that another X client may have destroyed already: SDL hides a shown
// window first and waits for the server to report it unmapped, which never comes for a window
// that no longer exists (x11.cpp).
void PrepareX11Destruction(PlatformWindow* window);

// Frame sizes used by AdjustWindowRectEx and undone by CreateWindowExA.
struct FrameInsets {
    int left;
    int top;
    int right;
    int bottom;
};
FrameInsets FrameInsetsFor(DWORD style, DWORD exStyle, bool menu);

// Keys.
constexpr int kNoVirtualKey = 0;
struct KeyMapping {
    SDL_Scancode scancode;
    int virtualKey;
};
// The table, one line per key, in the order it is written.
extern const KeyMapping kKeyMappings[];
extern const size_t kKeyMappingCount;
// The virtual-key code for a key SDL reported, or kNoVirtualKey.
int VirtualKeyFor(const SDL_Keysym& key);
// The character TranslateMessage makes of a key, with the given modifier state; 0 for none.
int CharacterFor(int virtualKey, Uint16 modifiers);

// Message boxes: SDL's box kind for the icon bits of a type.
Uint32 MessageBoxKindFor(UINT type);
// The buttons of a box type, left to right, as every kind of box shows them.
struct MessageBoxButtons {
    int count;
    int ids[2];
    const char* labels[2];  // the mnemonic's letter marked with '_' ("_Yes")
    int defaultIndex;       // the button that Return presses
    int noAnswer;           // what a box closed without an answer (or never shown) counts as
};
MessageBoxButtons ButtonsFor(UINT type);
// Asks with the dialog program (dialog_program.cpp). False, with the reason on standard error,
// when it could not ask; otherwise the button pressed, or 0 when the box was closed without an
// answer or the dialog ended first.
bool AskInDialog(const char* caption, const char* text, UINT type, const MessageBoxButtons& buttons,
                 int* pressed);

}  // namespace winapi_detail
