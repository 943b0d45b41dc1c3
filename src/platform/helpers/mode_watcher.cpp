// The mode watcher's side (see mode_watcher.h): its own X connection, the desktop's RandR
// configuration, and putting it back after the program ended without doing so itself.
#include "platform/helpers/mode_watcher.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include "platform/helpers/channel.h"

namespace {

// One CRTC as the desktop had it.
struct CrtcSetting {
    RRCrtc crtc;
    int x;
    int y;
    RRMode mode;
    Rotation rotation;
    std::vector<RROutput> outputs;
};

struct DesktopSetting {
    int width;
    int height;
    int widthMm;
    int heightMm;
    std::vector<CrtcSetting> crtcs;
};

Display* display = nullptr;
Window root = 0;
int randrEventBase = 0;
int randrErrorBase = 0;

// NOTE: a request refused by the server (a CRTC that no longer takes its old mode) must not end
// the watcher half-way through putting things back; it goes on with the next CRTC.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Lets Xlib see the screen changes that happened since the last look, so that the screen's size
// in pixels and millimetres is the current one.
void TakeScreenChanges()
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XRRUpdateConfiguration(&event);
    }
}

bool ReadSetting(DesktopSetting* setting)
{
    TakeScreenChanges();
    int screen = DefaultScreen(display);
    setting->width = DisplayWidth(display, screen);
    setting->height = DisplayHeight(display, screen);
    setting->widthMm = DisplayWidthMM(display, screen);
    setting->heightMm = DisplayHeightMM(display, screen);
    setting->crtcs.clear();
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (info == nullptr) continue;
        CrtcSetting crtc = {resources->crtcs[i],
                            info->x,
                            info->y,
                            info->mode,
                            info->rotation,
                            std::vector<RROutput>(info->outputs, info->outputs + info->noutput)};
        setting->crtcs.push_back(crtc);
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return true;
}

// Whether some CRTC shows a mode of the size the program asked for that the desktop did not
// have there: the program's change is still on the screen.
bool ShowsAskedMode(const DesktopSetting& desktop, int width, int height)
{
    bool shows = false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    for (int i = 0; i < resources->ncrtc && !shows; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (info == nullptr) continue;
        bool asked = info->mode != None && int(info->width) == width && int(info->height) == height;
        for (const CrtcSetting& crtc : desktop.crtcs) {
            if (asked && crtc.crtc == resources->crtcs[i] && crtc.mode != info->mode) shows = true;
        }
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return shows;
}

// Every CRTC and the screen size back as the desktop had them, under a server grab so that no
// other client sees or changes a half-restored screen. CRTCs that would not fit into the
// desktop's screen size are switched off first, since the server refuses a screen smaller than
// what its CRTCs show.
void PutBack(const DesktopSetting& desktop)
{
    XGrabServer(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources != nullptr) {
        for (int i = 0; i < resources->ncrtc; ++i) {
            XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
            if (info == nullptr) continue;
            bool outside = info->x + int(info->width) > desktop.width ||
                           info->y + int(info->height) > desktop.height;
            if (info->mode != None && outside) {
                XRRSetCrtcConfig(display, resources, resources->crtcs[i], CurrentTime, 0, 0, None,
                                 RR_Rotate_0, nullptr, 0);
            }
            XRRFreeCrtcInfo(info);
        }
        int screen = DefaultScreen(display);
        TakeScreenChanges();
        if (DisplayWidth(display, screen) != desktop.width ||
            DisplayHeight(display, screen) != desktop.height) {
            XRRSetScreenSize(display, root, desktop.width, desktop.height, desktop.widthMm,
                             desktop.heightMm);
        }
        XRRFreeScreenResources(resources);
        resources = XRRGetScreenResourcesCurrent(display, root);
    }
    if (resources != nullptr) {
        // By value: Xlib takes the outputs through a pointer to non-const.
        for (CrtcSetting crtc : desktop.crtcs) {
            XRRSetCrtcConfig(display, resources, crtc.crtc, CurrentTime, crtc.x, crtc.y, crtc.mode,
                             crtc.rotation, crtc.outputs.empty() ? nullptr : crtc.outputs.data(),
                             int(crtc.outputs.size()));
        }
        XRRFreeScreenResources(resources);
    }
    XUngrabServer(display);
    XSync(display, False);
}

}  // namespace

int RunModeWatcher()
{
    // The signals that end a program from its terminal or session reach its whole process
    // group (Ctrl-C, a hang-up): the watcher leaves that group and ignores them, since its work
    // begins when they have ended the program. It still ends with the program (its input
    // ends), and SIGKILL ends it as any process.
    setpgid(0, 0);
    for (int signalNumber : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE})
        signal(signalNumber, SIG_IGN);

    display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    int major = 0, minor = 0;
    if (!XRRQueryExtension(display, &randrEventBase, &randrErrorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 2)) {
        XCloseDisplay(display);
        return 1;
    }
    root = DefaultRootWindow(display);
    XSetErrorHandler(IgnoreErrors);
    XRRSelectInput(display, root, RRScreenChangeNotifyMask);

    DesktopSetting desktop = {};
    bool changed = false;  // a change is in force that the program has not taken back
    int askedWidth = 0, askedHeight = 0;
    LineReader program = {kHelperInput, {}};
    std::string line;
    while (ReceiveLine(&program, &line, kNoDeadline) == LINE_READ) {
        int width = 0, height = 0;
        if (std::sscanf(line.c_str(), "switch %d %d", &width, &height) == 2) {
            if (!changed && !ReadSetting(&desktop)) desktop.crtcs.clear();
            changed = true;
            askedWidth = width;
            askedHeight = height;
            SendLine(kHelperOutput, "ready");
        } else if (line == "restored") {
            changed = false;
        }
    }
    if (changed && !desktop.crtcs.empty() && ShowsAskedMode(desktop, askedWidth, askedHeight))
        PutBack(desktop);
    XCloseDisplay(display);
    return 0;
}
