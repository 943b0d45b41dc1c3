// The module handle, system icons and cursors, and the cursor display counter.
#include "platform/sdl/layer.h"
#include "platform/sdl/seam.h"

using winapi_detail::layer;

namespace {

PlatformInstance programInstance;
PlatformIcon systemIcons[] = {{IDI_APPLICATION}, {IDI_WINLOGO}};
PlatformCursor arrowCursor = {IDC_ARROW};

}  // namespace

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
