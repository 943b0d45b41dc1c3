// Messages the layer sends to the window procedure: size, activation, the screen saver's
// question, and the closes it makes of SDL's quit request and of windows another client destroyed.
#include "platform/sdl/messages.h"

#include <vector>

namespace winapi_detail {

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

// The question Windows asks before starting the screen saver. Swallowing the command, as a
// full-screen program does, keeps the saver off; passing it on to DefWindowProcA lets it run.
void AskAboutScreenSaver(PlatformWindow* window)
{
    window->screenSaveToDefault = false;
    LRESULT result = SendToWindow(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    if (LookUpWindow(window) == nullptr) return;
    if (result == 0 && !window->screenSaveToDefault) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SendSizesAfterShow()
{
    bool anyShown = false;
    for (PlatformWindow* window : layer.windows) anyShown = anyShown || window->sizeAfterShow;
    if (!anyShown) return;
    std::vector<PlatformWindow*> open = layer.windows;
    for (PlatformWindow* window : open) {
        if (LookUpWindow(window) == nullptr || !window->sizeAfterShow) continue;
        window->sizeAfterShow = false;
        if (window->minimised) continue;
        int w = 0, h = 0;
        ClientSize(window, &w, &h);
        SendSize(window, SIZE_RESTORED, w, h, false);
    }
}

void SendCloseToAllWindows()
{
    std::vector<PlatformWindow*> open = layer.windows;
    for (PlatformWindow* window : open) {
        if (LookUpWindow(window) != nullptr) SendToWindow(window, WM_CLOSE, 0, 0);
    }
}

void AnnounceGoneWindows()
{
    // Called on every pump, and almost always nothing is gone: look before copying the table
    // (the procedures may change it while they handle the close).
    bool anyToAnnounce = false;
    for (PlatformWindow* window : layer.windows) {
        if (window->x11Gone && !window->goneAnnounced) anyToAnnounce = true;
    }
    if (!anyToAnnounce) return;
    std::vector<PlatformWindow*> open = layer.windows;
    for (PlatformWindow* window : open) {
        if (LookUpWindow(window) == nullptr || !window->x11Gone || window->goneAnnounced) continue;
        window->goneAnnounced = true;
        SendToWindow(window, WM_CLOSE, 0, 0);
    }
}

void DropQueuedMessages(PlatformWindow* window)
{
    for (std::deque<MSG>* queue : {&layer.postedMessages, &layer.inputMessages}) {
        for (auto it = queue->begin(); it != queue->end();) {
            it = it->hwnd == window ? queue->erase(it) : it + 1;
        }
    }
}

}  // namespace winapi_detail
