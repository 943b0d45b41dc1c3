// The records behind the layer's handles. A handle is the address of one of these, and every call
// checks it against the layer's tables (layer.h) before touching it.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/winapi.h"

struct PlatformInstance {};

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
    bool x11Gone;              // another X client destroyed it (x11_errors.cpp)
    bool goneAnnounced;        // and the window procedure has had its WM_CLOSE for that
    // A popup opened while a display was emulated: it covers the primary monitor, and the program
    // sees a client area of the emulated size (0 x 0 for every other window).
    int emulatedWidth;
    int emulatedHeight;
    // It covers the primary monitor (as a fullscreen window does) and follows it when the
    // monitors change (cover.cpp).
    bool coversPrimary;
    // An emulated display's window where nothing can be scaled (no framebuffer objects): a plain
    // window of the emulated size, centred on the primary monitor (set by offscreen.cpp before
    // the window is first shown).
    bool unscaledFallback;
    // Shown once: the window manager has read what it was asked before the window was mapped.
    bool shownOnce;
    // How often the layer fitted it since the monitors or the window manager last changed.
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

struct WindowClass {
    std::string name;
    WNDPROC procedure;
};
