// Window classes and windows: registration, frame sizes, creation and destruction.
#include <algorithm>

#include "platform/sdl/lifetime.h"
#include "platform/sdl/messages.h"
#include "platform/sdl/monitors.h"
#include "platform/sdl/seam.h"
#include "platform/sdl/x11_errors.h"

using namespace winapi_detail;

namespace {

// Frame sizes of a window with default desktop metrics. Only AdjustWindowRectEx and
// CreateWindowExA use them, and they use them together, so a window made from an adjusted
// rectangle gets exactly the client area that was asked for.
constexpr int kSizingFrame = 8;  // resizable border, including its padding
constexpr int kFixedFrame = 3;   // a caption without a resizable border
constexpr int kThinBorder = 1;
constexpr int kClientEdge = 2;
constexpr int kCaptionHeight = 23;
constexpr int kMenuHeight = 20;

struct FrameInsets {
    int left;
    int top;
    int right;
    int bottom;
};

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

// Class names given as atoms (MAKEINTRESOURCE values) are not supported.
bool IsAtom(LPCSTR name)
{
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

WindowClass* FindClass(LPCSTR name)
{
    if (name == nullptr || IsAtom(name)) return nullptr;
    for (WindowClass& windowClass : layer.classes) {
        // Class names are not case-sensitive.
        if (SDL_strcasecmp(windowClass.name.c_str(), name) == 0) return &windowClass;
    }
    return nullptr;
}

SDL_Window* CreateGlWindow(const char* title, int x, int y, int width, int height, Uint32 flags,
                           int* depthBits)
{
    // On X11 the GL visual is fixed when the window is made, so the window already carries
    // the pixel format the program will ask for: double-buffered RGBA with a depth buffer.
    //
    // The first GL window loads GL, and SDL then makes a GL context of its own to read the
    // extensions, without a trap: a server that refuses GL contexts (indirect GL asked for,
    // LIBGL_ALWAYS_INDIRECT, where the server has none) answers with an X error that would end
    // the process. Trapped, the refusal comes back when the program asks for its own context,
    // which SDL makes under a trap of its own: wglCreateContext fails and says why.
    PushX11ErrorTrap(layer.sdlConnection);
    SDL_Window* window = nullptr;
    for (int depth : {24, 16}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        window = SDL_CreateWindow(title, x, y, width, height, flags);
        if (window != nullptr) {
            *depthBits = depth;
            // SDL's connection is known from its first window on: the trap waits for its errors.
            WatchX11Window(window);
            break;
        }
    }
    PopX11ErrorTrap();
    return window;
}

}  // namespace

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
    layer.classes.push_back({wc->lpszClassName, wc->lpfnWndProc});
    WORD atom = layer.nextClassAtom;
    layer.nextClassAtom = atom == 0xFFFF ? 0xC000 : WORD(atom + 1);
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
    for (PlatformWindow* window : layer.windows) {
        if (SDL_strcasecmp(window->className.c_str(), windowClass->name.c_str()) == 0) {
            RecordFailure("a window of the class \"%s\" still exists", windowClass->name.c_str());
            return FALSE;
        }
    }
    layer.classes.erase(layer.classes.begin() + (windowClass - layer.classes.data()));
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
    LayerConnection();
    SDL_Rect primary;
    ReadPrimaryMonitor(&primary);
    FrameInsets insets = FrameInsetsFor(style, exStyle, menu != nullptr);
    int clientX = primary.x + x + insets.left;
    int clientY = primary.y + y + insets.top;
    int clientWidth = std::max(1, width - insets.left - insets.right);
    int clientHeight = std::max(1, height - insets.top - insets.bottom);
    // A popup opened while a display is emulated is that display: it covers the whole primary
    // monitor, and the program's picture is scaled onto it (offscreen.cpp).
    bool emulated = (style & WS_POPUP) && layer.emulating;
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
    // change (cover.cpp).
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
    window->depthBits = depthBits;
    window->x11Window = WatchX11Window(sdlWindow);
    window->emulatedWidth = emulated ? layer.emulatedWidth : 0;
    window->emulatedHeight = emulated ? layer.emulatedHeight : 0;
    window->coversPrimary = coversPrimary;
    layer.windows.push_back(window);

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
    // A GL context shown on the window no longer is.
    for (PlatformRenderContext* context : layer.contexts) {
        if (context->offscreenWindow == window) context->offscreenWindow = nullptr;
    }
    DropQueuedMessages(window);
    // Released while the table still holds it: an error about an X window that another client
    // destroyed is known for one only then.
    DestroySdlWindow(window);
    layer.windows.erase(std::find(layer.windows.begin(), layer.windows.end(), window));
    delete window->deviceContext;
    delete window;
    if (layer.windows.empty()) SDL_EnableScreenSaver();
    return TRUE;
}
