// The module handle, system icons and cursors, the cursor display counter, and bringing up
// SDL's video subsystem, which everything else in the layer starts from.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/lifetime.h"
#include "platform/sdl/module.h"
#include "platform/sdl/seam.h"

using winapi_detail::layer;

namespace {

PlatformInstance programInstance;
PlatformIcon systemIcons[] = {{IDI_APPLICATION}, {IDI_WINLOGO}};
PlatformCursor arrowCursor = {IDC_ARROW};
// How long to wait before the one more try at a display that refused the connection.
constexpr int kRetryAfterResetMs = 250;
bool StartVideo()
{
#ifdef PLATFORM_TEST_SEAM
    if (winapi_detail::SeamVideoStartFails()) return SDL_SetError("x11 not available") == 0;
#endif
    winapi_detail::BeginVideoStart();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

namespace winapi_detail {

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
    SDL_ShowCursor(layer.cursorDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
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

}  // namespace winapi_detail

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    // There is one module, the program; no libraries are looked up by name.
    if (moduleName != nullptr) return nullptr;
    return &programInstance;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR iconName)
{
    // Only the system icons exist (no resources are linked in). SDL windows keep the
    // desktop's default icon, which is what a system icon amounts to here.
    if (instance != nullptr) return nullptr;
    for (PlatformIcon& icon : systemIcons) {
        if (iconName == icon.name) return &icon;
    }
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName)
{
    // The arrow is SDL's default cursor, so loading it needs nothing more.
    if (instance != nullptr || cursorName != IDC_ARROW) return nullptr;
    return &arrowCursor;
}

int ShowCursor(BOOL show)
{
    PLATFORM_SEAM_LOG(show ? "ShowCursor(TRUE)" : "ShowCursor(FALSE)");
    layer.cursorDisplayCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(layer.cursorDisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return layer.cursorDisplayCount;
}
