// The layer's start and end.
//
// The layer starts with SDL's video, at the first call that needs a display, and ends when the
// process exits. Not earlier: the program's windows come and go while it runs (F1 destroys the
// window and makes another), and boxes are shown after the last window has gone, so video is held
// until the end. Its own X connection is opened at its first need, not
// with video: held from the start, it would take a descriptor that the question box's pipe needs
// under a low limit.
//
// At the end, the layer releases what the program left (windows, GL contexts) as DestroyWindow
// and wglDeleteContext would, without messages, ends SDL's video (which closes SDL's connection)
// and closes its own connection, so that the X server sees the program leave in order. It makes
// no X request when the process ends from inside Xlib's error handler (x11_errors.cpp), and a
// lost connection ends the process without exit handlers.
#include "platform/sdl/lifetime.h"

#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

#include "platform/sdl/monitors.h"
#include "platform/sdl/seam.h"
#include "platform/sdl/wm.h"
#include "platform/sdl/x11_errors.h"

namespace winapi_detail {
namespace {

// How long to wait before the one more try at a display that refused the connection.
constexpr int kRetryAfterResetMs = 250;

// The end: the windows and GL contexts the program left released, SDL's video ended, the layer's
// connection closed, and the record emptied.
void EndLayer()
{
    if (layer.endingOnError || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    for (PlatformRenderContext* context : layer.contexts) {
        SDL_GL_DeleteContext(context->sdlContext);
        delete context;
    }
    for (PlatformWindow* window : layer.windows) {
        DestroySdlWindow(window);
        delete window->deviceContext;
        delete window;
    }
    SDL_Quit();
    if (layer.connection != nullptr) XCloseDisplay(layer.connection);
    layer = Layer();
}

// Before SDL's video starts, the layer's X error handler goes in, and the property that a window
// manager which died left on the root window (naming a window that is gone) is removed.
bool StartVideo()
{
#ifdef PLATFORM_TEST_SEAM
    if (SeamVideoStartFails()) return SDL_SetError("x11 not available") == 0;
#endif
    InstallX11ErrorHandler();
    if (Display* display = OpenConnectionBeforeVideoStart()) {
        ForgetDeadWindowManager(display);
        XCloseDisplay(display);
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Once video runs: on X11, SDL's X events passed on to the layer and a lost connection watched;
// the layer's end registered for the process's exit.
void FinishVideoStart()
{
    SDL_ShowCursor(layer.cursorDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    if (!layer.endRegistered) layer.endRegistered = std::atexit(EndLayer) == 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
    // SDL passes every X event on as a window-manager event once these are enabled.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    EndOnLostConnection();
}

}  // namespace

const char* VideoStartFailure()
{
    return layer.videoRefusal.c_str();
}

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // SDL falls back to its offscreen driver when the X server cannot be reached, and boxes
    // then fail silently; asking for x11 makes the failure visible instead. A driver the
    // user chose through the environment wins.
    const char* chosenDriver = std::getenv("SDL_VIDEODRIVER");
    if (chosenDriver == nullptr || *chosenDriver == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A signal ends the program as it ends any process (fullscreen changes nothing on the
    // display that would need putting back); SDL's handlers would turn SIGINT and SIGTERM into a
    // quit event instead.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A window's close button gives WM_CLOSE; SDL's extra quit event for the last window
    // would be a second close.
    SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_OVERRIDE);
    // As on Windows, the screen saver runs unless a window procedure swallows SC_SCREENSAVE.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* display = std::getenv("DISPLAY");
    bool displayNamed = display != nullptr && *display != '\0';
    bool driverChosen = chosenDriver != nullptr && *chosenDriver != '\0';
    // A display that once refused stays refused: a window opened later would act as if every
    // box before it had been answered.
    if (!layer.videoRefusal.empty()) return RecordFailure("%s", layer.videoRefusal.c_str());
    bool started = StartVideo();
    // An X server resets when its last client leaves, refusing connections for a moment: one more
    // try, a little later, is not a refusal of the display.
    if (!started && displayNamed && !driverChosen && SDL_strstr(SDL_GetError(), "not available")) {
        SDL_Delay(kRetryAfterResetMs);
        started = StartVideo();
    }
    if (!started) {
        if (driverChosen) {
            RecordFailure("SDL's video driver \"%s\" cannot start: %s", chosenDriver,
                          SDL_GetError());
        } else if (!displayNamed) {
            RecordFailure("no display: DISPLAY is not set (SDL: %s)", SDL_GetError());
        } else {
            if (SDL_strstr(SDL_GetError(), "not available")) {
                RecordFailure("the X display \"%s\" cannot be reached: %s", display,
                              SDL_GetError());
            } else {
                RecordFailure("SDL's video cannot start on the X display \"%s\": %s", display,
                              SDL_GetError());
            }
            layer.videoRefusal = LastFailure();
        }
        return false;
    }
    FinishVideoStart();
    return true;
}

bool HaveRealDisplay()
{
    if (!EnsureVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

Display* LayerConnection()
{
    if (layer.connectionTried) return layer.connection;
    layer.connectionTried = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return nullptr;
    layer.connection = XOpenDisplay(nullptr);
    if (layer.connection == nullptr) return nullptr;
    WatchMonitors();
    DetectWindowManager();
    return layer.connection;
}

}  // namespace winapi_detail
