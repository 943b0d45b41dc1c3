// The layer's start and end.
//
// The layer starts with SDL's video (module.cpp's EnsureVideo, at the first call that needs a
// display) and ends when the process exits. Not earlier: the program's windows come and go while
// it runs (F1 destroys the window and makes another), and boxes are shown after the last window
// has gone, so video is held until the end. Its own X connection is opened at its first need, not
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

#include <X11/Xlib.h>

#include "platform/sdl/monitors.h"
#include "platform/sdl/wm.h"
#include "platform/sdl/x11_errors.h"

namespace winapi_detail {

void BeginVideoStart()
{
    InstallX11ErrorHandler();
    Display* display = OpenConnectionBeforeVideoStart();
    if (display == nullptr) return;
    ForgetDeadWindowManager(display);
    XCloseDisplay(display);
}

void FinishVideoStart()
{
    if (!layer.endRegistered) layer.endRegistered = std::atexit(EndLayer) == 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
    // SDL passes every X event on as a window-manager event once these are enabled.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    EndOnLostConnection();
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

void EndLayer()
{
    if (layer.endingOnError || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    for (PlatformRenderContext* context : layer.contexts) {
        SDL_GL_DeleteContext(context->sdlContext);
        delete context;
    }
    for (PlatformWindow* window : layer.windows) {
        PrepareX11Destruction(window);
        bool trapped = window->x11Gone && layer.sdlConnection != nullptr;
        if (trapped) PushX11ErrorTrap(layer.sdlConnection);
        SDL_DestroyWindow(window->sdlWindow);
        if (trapped) PopX11ErrorTrap();
        delete window->deviceContext;
        delete window;
    }
    SDL_Quit();
    if (layer.connection != nullptr) XCloseDisplay(layer.connection);
    layer = Layer();
}

}  // namespace winapi_detail
