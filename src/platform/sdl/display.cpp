// Display modes: ChangeDisplaySettingsA, and putting the desktop mode back on every way out.
//
// NOTE: X11 cannot change the colour depth of a running server, so its modes all have the
// server's depth (24 bits on our machines) and no 16-bit mode is ever listed. A request is
// served by a mode of exactly the asked width and height whose depth is at least the one asked
// for; a 16-bit request thus runs at 24 bits. The size must match exactly: SDL would otherwise
// quietly pick the nearest mode, and the program would never learn that it did not get its own.
//
// The change itself happens when the fullscreen window for the mode is shown (SDL switches modes
// per window); until then the chosen mode is only remembered here. The ordinary ways out
// (closing, a failed opening, the switch back to a window) restore it here; every other end of
// the program leaves that to the mode watcher (mode_watcher.cpp in this folder).
#include <cstddef>

#include "platform/sdl/internal.h"

static bool modeChosen = false;
static SDL_DisplayMode chosenMode;

// Colour depth of a mode. 24-bit X visuals are stored in 32 bits, as Windows counts them.
static int ModeDepth(const SDL_DisplayMode& mode)
{
    int bits = SDL_BITSPERPIXEL(mode.format);
    int storedBits = SDL_BYTESPERPIXEL(mode.format) * 8;
    return storedBits > bits ? storedBits : bits;
}

// The display's mode of exactly that size (and frequency, when asked) with the smallest depth
// not below the asked one.
static bool FindMode(int width, int height, int depth, int frequency, SDL_DisplayMode* found)
{
    bool haveMatch = false;
    int modeCount = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < modeCount; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if (mode.w != width || mode.h != height) continue;
        if (depth > 0 && ModeDepth(mode) < depth) continue;
        if (frequency > 1 && mode.refresh_rate != 0 && mode.refresh_rate != frequency) continue;
        if (!haveMatch || ModeDepth(mode) < ModeDepth(*found)) {
            *found = mode;
            haveMatch = true;
        }
    }
    return haveMatch;
}

namespace winapi_detail {

const SDL_DisplayMode* ChosenDisplayMode()
{
    return modeChosen ? &chosenMode : nullptr;
}

bool ChosenModeNeedsSwitch()
{
    if (!modeChosen) return false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return true;
    bool sameRate = chosenMode.refresh_rate == 0 || desktop.refresh_rate == 0 ||
                    chosenMode.refresh_rate == desktop.refresh_rate;
    return chosenMode.w != desktop.w || chosenMode.h != desktop.h || !sameRate;
}

void RestoreDesktopMode()
{
    modeChosen = false;
    if (DropFullscreenFromWindows()) TellWatcherRestored();
}

}  // namespace winapi_detail

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    using namespace winapi_detail;
    if (mode == nullptr) {
        if (PLATFORM_SEAM_FAILS(OP_RESTORE_DISPLAY, "ChangeDisplaySettingsA(restore)"))
            return DISP_CHANGE_FAILED;
        RestoreDesktopMode();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (PLATFORM_SEAM_FAILS(OP_CHANGE_DISPLAY, "ChangeDisplaySettingsA"))
        return DISP_CHANGE_BADMODE;
    if ((flags & ~DWORD(CDS_FULLSCREEN | CDS_TEST | CDS_UPDATEREGISTRY)) != 0)
        return DISP_CHANGE_BADFLAGS;
    // The record must at least reach the fields it says it carries.
    size_t needed = offsetof(DEVMODEA, dmDisplayFlags);
    if (mode->dmFields & DM_DISPLAYFREQUENCY) needed = offsetof(DEVMODEA, dmICMMethod);
    if (mode->dmSize < needed) return DISP_CHANGE_BADPARAM;
    if (!EnsureVideo()) return DISP_CHANGE_FAILED;

    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return DISP_CHANGE_FAILED;
    int width = (mode->dmFields & DM_PELSWIDTH) ? int(mode->dmPelsWidth) : desktop.w;
    int height = (mode->dmFields & DM_PELSHEIGHT) ? int(mode->dmPelsHeight) : desktop.h;
    int depth = (mode->dmFields & DM_BITSPERPEL) ? int(mode->dmBitsPerPel) : 0;
    int frequency = (mode->dmFields & DM_DISPLAYFREQUENCY) ? int(mode->dmDisplayFrequency) : 0;

    SDL_DisplayMode found;
    if (!FindMode(width, height, depth, frequency, &found)) return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    // NOTE: CDS_UPDATEREGISTRY is treated as temporary too: there is nowhere to store a mode
    // for the next session, and a mode that outlives the program is what we avoid.
    chosenMode = found;
    modeChosen = true;
    return DISP_CHANGE_SUCCESSFUL;
}
