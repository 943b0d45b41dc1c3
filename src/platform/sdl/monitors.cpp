// The primary monitor: where it lies on the X screen and the size it shows, read over RandR on a
// connection of the layer's own, and the news that the monitors' layout has changed.
//
// As on Windows, the display without a device name is the primary monitor: RandR's primary
// output; without one (or on a RandR 1.2 server, which has none), the monitor at the screen's
// origin, and failing that the first one that shows a picture. Its top-left is where Win32's
// screen coordinates start. The layer only reads the configuration; it never sets it.
//
// SDL 2.26 reads the monitors once, when its video starts, and never refreshes an existing
// display's bounds after a mode change; RandR on the layer's connection gives them as they are
// now, without a window (ChangeDisplaySettingsA comes before any window exists, as on Windows),
// and hears of every change of the monitors' layout.
#include "platform/sdl/monitors.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/sdl/x11_errors.h"

namespace winapi_detail {
namespace {

// The server's RandR version as 10 * major + minor (12 for 1.2), 0 without RandR. The extension
// is looked for first: asked for its version without it, Xlib prints a line of its own.
int RandrVersion(Display* display, int* eventBase)
{
    int errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor))
        return 0;
    return major * 10 + minor;
}

struct ShownMonitor {
    RROutput output;
    SDL_Rect area;
};

// What a CRTC shows: its mode's size (turned with the CRTC) at its position. With panning the
// CRTC's own size is the panning area, of which the monitor shows only a mode's worth.
bool VisibleArea(const XRRScreenResources& resources, const XRRCrtcInfo& crtc, SDL_Rect* area)
{
    for (int i = 0; crtc.mode != None && i < resources.nmode; ++i) {
        const XRRModeInfo& mode = resources.modes[i];
        if (mode.id != crtc.mode) continue;
        bool turned = (crtc.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        *area = {crtc.x, crtc.y, int(turned ? mode.height : mode.width),
                 int(turned ? mode.width : mode.height)};
        return area->w > 0 && area->h > 0;
    }
    return false;
}

// The primary monitor's area on the screen, as its CRTC shows it (a rotated monitor lies the
// other way). False when no output shows a picture or the server has no RandR 1.2.
//
// NOTE: the monitors can change between two requests (a monitor switched off while the layer
// reads them): an error about a CRTC or output that has just gone only spoils this reading, so
// the reading is trapped.
bool FindPrimaryMonitor(Display* display, SDL_Rect* area)
{
    if (layer.randrVersion < 12) return false;
    Window root = DefaultRootWindow(display);
    PushX11ErrorTrap(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    RROutput primary = layer.randrVersion >= 13 ? XRRGetOutputPrimary(display, root) : None;
    std::vector<ShownMonitor> shown;
    for (int i = 0; resources != nullptr && i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        if (output->connection != RR_Disconnected && output->crtc != 0) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
            SDL_Rect shownArea;
            if (crtc != nullptr && VisibleArea(*resources, *crtc, &shownArea))
                shown.push_back({resources->outputs[i], shownArea});
            if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
        }
        XRRFreeOutputInfo(output);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    PopX11ErrorTrap();
    if (shown.empty()) return false;
    auto chosen = std::find_if(shown.begin(), shown.end(),
                               [primary](const ShownMonitor& m) { return m.output == primary; });
    if (chosen == shown.end()) {
        chosen = std::find_if(shown.begin(), shown.end(),
                              [](const ShownMonitor& m) { return m.area.x == 0 && m.area.y == 0; });
    }
    *area = chosen != shown.end() ? chosen->area : shown.front().area;
    return true;
}

}  // namespace

Display* OpenConnectionBeforeVideoStart()
{
    // Only where SDL will start on X11.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    if ((chosen != nullptr && *chosen != '\0' && SDL_strcmp(chosen, "x11") != 0) ||
        display == nullptr || *display == '\0')
        return nullptr;
    Display* early = XOpenDisplay(nullptr);
    if (early == nullptr) return nullptr;
    // SDL asks for RandR's version without looking for the extension first, and Xlib then
    // prints `extension "RANDR" missing` on standard error: where the server has none, SDL is
    // told not to use it.
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(early, "RANDR", &opcode, &firstEvent, &firstError))
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    // NOTE: over RandR, SDL 2.26 lists the monitors of every X screen of the server and puts a
    // window on the first one whose bounds hold its position; each screen has its own (0, 0),
    // so every window went to screen 0, whichever screen DISPLAY named (":0.1"). Without RandR,
    // SDL has the screen DISPLAY names alone. The layer reads that screen's monitors itself,
    // over RandR on its own connection.
    if (ScreenCount(early) > 1 && DefaultScreen(early) != 0)
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    return early;
}

void WatchMonitors()
{
    Display* display = layer.connection;
    layer.randrVersion = RandrVersion(display, &layer.randrEventBase);
    if (layer.randrVersion >= 12) {
        XRRSelectInput(display, DefaultRootWindow(display),
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                           RROutputChangeNotifyMask);
        XFlush(display);
    }
}

bool ReadPrimaryMonitor(SDL_Rect* area)
{
    *area = {0, 0, 0, 0};
    bool read = layer.connection != nullptr && FindPrimaryMonitor(layer.connection, area);
    if (!read) SDL_GetDisplayBounds(0, area);
    if (area->w > 0 && area->h > 0) layer.primary = *area;
    return read;
}

int DisplayBitsPerPixel()
{
    Display* display = layer.connection;
    if (display == nullptr) {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 0;
        return SDL_BYTESPERPIXEL(desktop.format) * 8;
    }
    // Bits of the server's pixmaps at its default depth: 32 for a 24-bit screen, as Windows
    // counts a 24-bit display.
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

bool NoteMonitorEvent(XEvent* event)
{
    if (layer.randrVersion < 12) return false;
    int type = event->type - layer.randrEventBase;
    if (type != RRScreenChangeNotify && type != RRNotify) return false;
    XRRUpdateConfiguration(event);
    return true;
}

}  // namespace winapi_detail
