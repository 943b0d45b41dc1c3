// Display modes: ChangeDisplaySettingsA on the primary monitor, and putting back what that
// monitor showed just before, on every way out.
//
// As on Windows, the display without a device name is the primary monitor (RandR's primary
// output; without one, the monitor at the screen's origin), and its top-left is where screen
// coordinates start (PrimaryMonitorArea). The change is made at once, through RandR on a connection
// of the layer's own, on that monitor's CRTC only: every other monitor keeps its mode and place.
// Just before the change the CRTC's configuration is noted, and the restore puts exactly that
// back, not a mode from the program's start: a resolution the person chose while the program
// ran in a window comes back after fullscreen. The restore leaves the CRTC alone when it no
// longer shows the program's mode (the person or another program changed it, or switched the
// monitor off): their choice stands. The ordinary ways out (closing, a failed opening, the switch
// back to a window) restore here; every other end of the program leaves that to the mode watcher
// (mode_watcher.cpp in this folder), which is told each switch before it is made.
//
// NOTE: X11 cannot change the colour depth of a running server, so its modes all have the
// server's depth (24 bits on our machines, stored in 32 as Windows counts them) and no 16-bit
// mode is ever listed. A request is served by a mode of exactly the asked width and height when
// the server's depth is at least the one asked for; a 16-bit request thus runs at 24 bits. The
// size must match exactly: the program must learn when it cannot have its own mode.
#include <cstddef>

#include <X11/Xlib.h>

#include "platform/helpers/crtc.h"
#include "platform/sdl/internal.h"

namespace {

Display* connection = nullptr;
bool connectionTried = false;
bool switched = false;  // a switch of ours is in force
CrtcSwitch inForce;
unsigned long switchNumber = 0;

// The layer's own connection for RandR, opened on the display SDL uses: SDL's connection can only
// be had through a window, and the mode changes before any window exists, as on Windows. Null
// when video does not run on X11; then, as on a server without RandR 1.2 (where no monitor is
// found), only the current size is on offer.
Display* Connection()
{
    if (connectionTried) return connection;
    connectionTried = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return nullptr;
    connection = XOpenDisplay(nullptr);
    return connection;
}

// Bits per pixel of the server's pixmaps at its default depth: 32 for a 24-bit screen.
int ScreenBits(Display* display)
{
    int depth = DefaultDepth(display, DefaultScreen(display));
    int bits = depth;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; formats != nullptr && i < count; ++i) {
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    }
    if (formats != nullptr) XFree(formats);
    return bits;
}

// Puts back the switch in force, tells the watcher, and says on standard error when the server
// refused: the program ignores the restore's result, and the person should learn which monitor
// was left in the program's mode.
void PutBack()
{
    if (!switched) return;
    switched = false;
    std::string why;
    if (PutBackCrtc(connection, inForce, &why) == PUT_BACK_FAILED) {
        winapi_detail::SayOnStandardError("the display mode of %s could not be put back: %s",
                                          inForce.outputName.c_str(), why.c_str());
    }
    winapi_detail::TellWatcherRestored(switchNumber);
}

}  // namespace

namespace winapi_detail {

bool PrimaryMonitorArea(SDL_Rect* area)
{
    *area = {0, 0, 0, 0};
    if (!EnsureVideo()) return false;
    Monitor monitor;
    if (Connection() == nullptr || !FindPrimaryMonitor(connection, &monitor)) {
        SDL_GetDisplayBounds(0, area);
        return false;
    }
    *area = {monitor.x, monitor.y, monitor.width, monitor.height};
    return true;
}

void RestoreDesktopMode()
{
    PutBack();
}

}  // namespace winapi_detail

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    using namespace winapi_detail;
    if (mode == nullptr) {
        if (PLATFORM_SEAM_FAILS(OP_RESTORE_DISPLAY, "ChangeDisplaySettingsA(restore)"))
            return DISP_CHANGE_FAILED;
        PutBack();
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

    // The monitor as it is now: SDL's notion of the desktop when RandR cannot be had.
    Monitor monitor = {};
    int currentFrequency = 0, bits = 32;
    bool randr = Connection() != nullptr && FindPrimaryMonitor(connection, &monitor);
    if (randr) {
        int width = 0, height = 0;
        DescribeMode(connection, monitor.mode, &width, &height, &currentFrequency);
        bits = ScreenBits(connection);
    } else {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return DISP_CHANGE_FAILED;
        monitor.width = desktop.w;
        monitor.height = desktop.h;
        currentFrequency = desktop.refresh_rate;
        bits = SDL_BYTESPERPIXEL(desktop.format) * 8;
    }
    int width = (mode->dmFields & DM_PELSWIDTH) ? int(mode->dmPelsWidth) : monitor.width;
    int height = (mode->dmFields & DM_PELSHEIGHT) ? int(mode->dmPelsHeight) : monitor.height;
    int depth = (mode->dmFields & DM_BITSPERPEL) ? int(mode->dmBitsPerPel) : 0;
    int frequency = (mode->dmFields & DM_DISPLAYFREQUENCY) ? int(mode->dmDisplayFrequency) : 0;
    if (depth > bits) {
        RecordFailure("the display runs at %d bits per pixel, fewer than the %d asked for", bits,
                      depth);
        return DISP_CHANGE_BADMODE;
    }
    if (depth > 0 && PLATFORM_SEAM_REFUSES_DEPTH(depth)) {
        RecordFailure("%d bits per pixel are refused (by a test)", depth);
        return DISP_CHANGE_BADMODE;
    }

    // What the monitor shows already needs no switch (the rate too, when one is asked for).
    bool shown = width == monitor.width && height == monitor.height &&
                 (frequency <= 1 || currentFrequency == 0 || currentFrequency == frequency);
    unsigned long found = 0;
    if (!shown) {
        if (!randr) return DISP_CHANGE_BADMODE;
        found = FindOutputMode(connection, monitor, width, height, frequency);
        if (found == 0) return DISP_CHANGE_BADMODE;
    }
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    // NOTE: CDS_UPDATEREGISTRY is treated as temporary too: there is nowhere to store a mode
    // for the next session, and a mode that outlives the program is what we avoid.
    if (shown) return DISP_CHANGE_SUCCESSFUL;

    // A second switch without a restore between: the first is put back, so that what is noted
    // is still what the monitor had before this program changed it.
    PutBack();
    CrtcSwitch noted;
    if (!NoteCrtc(connection, monitor, found, &noted)) {
        RecordFailure("the configuration of %s cannot be read", monitor.name.c_str());
        return DISP_CHANGE_FAILED;
    }
    // The watcher notes the configuration before anything changes it.
    ++switchNumber;
    WatchModeChange(switchNumber, SwitchText(noted));
    std::string why;
    if (!SwitchCrtc(connection, noted, &why)) {
        TellWatcherRestored(switchNumber);
        RecordFailure("%s cannot be switched to %dx%d: %s", monitor.name.c_str(), width, height,
                      why.c_str());
        return DISP_CHANGE_FAILED;
    }
    inForce = noted;
    switched = true;
    return DISP_CHANGE_SUCCESSFUL;
}
