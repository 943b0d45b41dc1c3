// Display modes: ChangeDisplaySettingsA emulates the asked display on the primary monitor and
// changes nothing on the X server. As XWayland and Wine's emulated modes do, the layer only notes
// an emulated display of the asked size: a popup opened while it is on covers the whole primary
// monitor, the program sees a client area of the emulated size, and its frames, drawn offscreen
// at that size, are scaled onto the monitor (offscreen.cpp). Nothing of the monitors'
// configuration is written, so nothing needs putting back, whatever ends the program.
//
// The rule: a request succeeds when its width and height fit within the primary monitor's size
// as the monitor shows it now (rotation included); a smaller picture is scaled up, never cut.
//
// NOTE: X11 cannot change the colour depth of a running server: a request is served when the
// server's depth (24 bits, 32 as Windows counts them) is at least the one asked for; the refresh
// rate is the monitor's own, whatever is asked.
#include <cstddef>

#include "platform/sdl/lifetime.h"
#include "platform/sdl/monitors.h"
#include "platform/sdl/seam.h"

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    using namespace winapi_detail;
    if (mode == nullptr) {
        if (PLATFORM_SEAM_FAILS(OP_RESTORE_DISPLAY, "ChangeDisplaySettingsA(restore)"))
            return DISP_CHANGE_FAILED;
        layer.emulating = false;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (PLATFORM_SEAM_FAILS(OP_CHANGE_DISPLAY, "ChangeDisplaySettingsA"))
        return DISP_CHANGE_BADMODE;
    if ((flags & ~DWORD(CDS_FULLSCREEN | CDS_TEST | CDS_UPDATEREGISTRY)) != 0) {
        RecordFailure("flags 0x%lx are not supported", (unsigned long)flags);
        return DISP_CHANGE_BADFLAGS;
    }
    // The record must at least reach the fields it says it carries.
    size_t needed = offsetof(DEVMODEA, dmDisplayFlags);
    if (mode->dmFields & DM_DISPLAYFREQUENCY) needed = offsetof(DEVMODEA, dmICMMethod);
    if (mode->dmSize < needed) {
        RecordFailure("the display-mode record of %u bytes is too short for its fields",
                      unsigned(mode->dmSize));
        return DISP_CHANGE_BADPARAM;
    }
    if (!EnsureVideo()) return DISP_CHANGE_FAILED;  // it has said why

    LayerConnection();
    SDL_Rect monitor;
    ReadPrimaryMonitor(&monitor);
    int bits = DisplayBitsPerPixel();
    if (monitor.w <= 0 || monitor.h <= 0 || bits <= 0) {
        RecordFailure("no monitor shows a picture");
        return DISP_CHANGE_FAILED;
    }
    int width = (mode->dmFields & DM_PELSWIDTH) ? int(mode->dmPelsWidth) : monitor.w;
    int height = (mode->dmFields & DM_PELSHEIGHT) ? int(mode->dmPelsHeight) : monitor.h;
    int depth = (mode->dmFields & DM_BITSPERPEL) ? int(mode->dmBitsPerPel) : 0;
    if (depth > bits) {
        RecordFailure("the display runs at %d bits per pixel, fewer than the %d asked for", bits,
                      depth);
        return DISP_CHANGE_BADMODE;
    }
    if (depth > 0 && PLATFORM_SEAM_REFUSES_DEPTH(depth)) {
        RecordFailure("%d bits per pixel are refused (by a test)", depth);
        return DISP_CHANGE_BADMODE;
    }

    if (width <= 0 || height <= 0 || width > monitor.w || height > monitor.h) {
        RecordFailure("the primary monitor, %dx%d, cannot hold %dx%d", monitor.w, monitor.h, width,
                      height);
        return DISP_CHANGE_BADMODE;
    }
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    // NOTE: CDS_UPDATEREGISTRY is treated as temporary too: there is nowhere to store a mode for
    // the next session, and nothing is changed for this one either.
    layer.emulating = true;
    layer.emulatedWidth = width;
    layer.emulatedHeight = height;
    return DISP_CHANGE_SUCCESSFUL;
}
