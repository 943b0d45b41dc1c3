// The primary monitor's display mode over RandR (see crtc.h).
#include "platform/helpers/crtc.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <X11/extensions/Xrandr.h>

namespace {

// X errors while the functions below talk to the server. Xlib reports an error to a process-wide
// handler, long after the request that caused it unless the connection is synchronised; so each
// function synchronises before and after its requests, with a handler of its own in between that
// only remembers the first error. Nothing else runs on the thread meanwhile.
int trappedErrors = 0;
// Meaningful only while trappedErrors is above zero: BeginTrap resets the count but not this code.
unsigned char firstErrorCode = 0;

// The count is tested before it is raised, so only the first error's code is kept and later ones
// just add to the count. While this handler is installed, an error does not reach Xlib's default
// handler, which would end the process. Xlib ignores the returned value.
int RememberError(Display*, XErrorEvent* error)
{
    if (trappedErrors++ == 0) firstErrorCode = error->error_code;
    return 0;
}

// What EndTrap needs to undo BeginTrap. The count and code are shared by the whole process, so
// traps must not be nested, and every path after BeginTrap has to reach EndTrap or the caller's
// handler stays replaced.
struct ErrorTrap {
    Display* display;
    XErrorHandler previous;
};

ErrorTrap BeginTrap(Display* display)
{
    // Errors from requests made before the trap arrive here, while the previous handler is still
    // in place, and are not counted against the caller.
    XSync(display, False);
    trappedErrors = 0;
    return {display, XSetErrorHandler(RememberError)};
}

// False, with the error's text as the reason, when the server sent one.
bool EndTrap(const ErrorTrap& trap, std::string* why)
{
    // This has to come before the handler is put back and the count is read: an error still on its
    // way would otherwise go to the previous handler and the trap would report success.
    XSync(trap.display, False);
    XSetErrorHandler(trap.previous);
    if (trappedErrors == 0) return true;
    char text[160] = "";
    XGetErrorText(trap.display, firstErrorCode, text, sizeof text);
    if (why != nullptr) *why = text;
    return false;
}

// The server's RandR version as 10 * major + minor (12 for 1.2), 0 without RandR.
int RandrVersion(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor))
        return 0;
    return major * 10 + minor;
}

// The result points into resources, so it must not be dereferenced after XRRFreeScreenResources. A
// CRTC that is switched off has the mode None, which matches no entry and gives null.
const XRRModeInfo* ModeInfo(const XRRScreenResources* resources, RRMode mode)
{
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == mode) return &resources->modes[i];
    }
    return nullptr;
}

int RefreshRate(const XRRModeInfo& info)
{
    // Pixels in a whole frame, blanking included. A clock of 148500000 with totals of 2200 by 1125
    // gives 148500000 / 2475000 = 60; a clock of 148351648 gives about 59.94, which also rounds to
    // 60.
    double pixels = double(info.hTotal) * double(info.vTotal);
    if (info.dotClock == 0 || pixels == 0) return 0;
    return int(double(info.dotClock) / pixels + 0.5);
}

// The screen's size now, asked of the server (Xlib's own copy changes only with events), and its
// size in millimetres scaled from Xlib's copy, which keeps the ratio.
void ScreenSize(Display* display, int* width, int* height, int* widthMm, int* heightMm)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    // The millimetres below follow from this size: if Xlib's copy says 1920 pixels and 508 mm and
    // the server now says 3840 pixels, the width becomes 508 * 3840 / 1920 = 1016 mm.
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
    int screen = DefaultScreen(display);
    *width = int(w);
    *height = int(h);
    *widthMm =
        DisplayWidth(display, screen) > 0
            ? int(long(DisplayWidthMM(display, screen)) * *width / DisplayWidth(display, screen))
            : 0;
    *heightMm =
        DisplayHeight(display, screen) > 0
            ? int(long(DisplayHeightMM(display, screen)) * *height / DisplayHeight(display, screen))
            : 0;
}

// The width and height a mode takes on the screen: a mode turned by a quarter lies the other way.
void ModeExtent(const XRRModeInfo& info, int rotation, int* width, int* height)
{
    // Rotation may carry reflection bits too; they do not alter the extent and are ignored. A 1920
    // by 1080 mode turned by 90 degrees takes 1080 by 1920.
    bool across = (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    *width = int(across ? info.height : info.width);
    *height = int(across ? info.width : info.height);
}

}  // namespace

// Gathers every output that shows a picture first and chooses among them once the trap has ended,
// so the choice needs no further requests. The caller's monitor is written only on success.
bool FindPrimaryMonitor(Display* display, Monitor* monitor)
{
    int version = RandrVersion(display);
    if (version < 12) return false;
    Window root = DefaultRootWindow(display);
    ErrorTrap trap = BeginTrap(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    // RandR 1.2 has no primary output: the monitor at the origin serves.
    RROutput primary = version >= 13 ? XRRGetOutputPrimary(display, root) : None;
    std::vector<Monitor> shown;
    for (int i = 0; resources != nullptr && i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        // An output whose connection is unknown counts as well, as long as a CRTC drives it.
        if (output->connection != RR_Disconnected && output->crtc != 0) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
            const XRRModeInfo* info = crtc != nullptr ? ModeInfo(resources, crtc->mode) : nullptr;
            if (info != nullptr) {
                // The size of the mode, not the CRTC's: XWayland gives a program the mode it
                // set (emulated for it alone) while its CRTC keeps the output's real size.
                int width = 0, height = 0;
                ModeExtent(*info, crtc->rotation, &width, &height);
                shown.push_back({resources->outputs[i], output->crtc, crtc->x, crtc->y, width,
                                 height, crtc->mode, output->name});
            }
            if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
        }
        XRRFreeOutputInfo(output);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    // One X error discards the whole list, even when some monitors were read without trouble.
    if (!EndTrap(trap, nullptr) || shown.empty()) return false;
    // When primary is None, or names an output that is off, nothing in the list matches and the
    // search by origin follows.
    auto chosen = std::find_if(shown.begin(), shown.end(),
                               [primary](const Monitor& m) { return m.output == primary; });
    if (chosen == shown.end()) {
        chosen = std::find_if(shown.begin(), shown.end(),
                              [](const Monitor& m) { return m.x == 0 && m.y == 0; });
    }
    *monitor = chosen != shown.end() ? *chosen : shown.front();
    return true;
}

// Sizes are compared as the mode lists them, without the monitor's rotation. The first match in
// the output's own order wins.
unsigned long FindOutputMode(Display* display, const Monitor& monitor, int width, int height,
                             int frequency)
{
    ErrorTrap trap = BeginTrap(display);
    RRMode found = None;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    XRROutputInfo* output =
        resources != nullptr ? XRRGetOutputInfo(display, resources, monitor.output) : nullptr;
    for (int i = 0; output != nullptr && i < output->nmode && found == None; ++i) {
        // The output lists only mode ids; sizes and timings are in the screen's resources. The
        // search stays with the output's ids because a mode listed for the screen need not be one
        // this output can show.
        const XRRModeInfo* info = ModeInfo(resources, output->modes[i]);
        if (info == nullptr || int(info->width) != width || int(info->height) != height) continue;
        if ((info->modeFlags & RR_Interlace) != 0) continue;
        int rate = RefreshRate(*info);
        // A frequency of 0 or 1 accepts whatever rate comes first. Rates are compared after
        // rounding, so a request for 60 also takes a mode of 59.94 Hz.
        if (frequency > 1 && rate != 0 && rate != frequency) continue;
        found = info->id;
    }
    if (output != nullptr) XRRFreeOutputInfo(output);
    if (resources != nullptr) XRRFreeScreenResources(resources);
    return EndTrap(trap, nullptr) ? found : None;
}

// The size is the mode's own, before any rotation. The three results are left untouched when the
// mode is not listed.
bool DescribeMode(Display* display, unsigned long mode, int* width, int* height, int* frequency)
{
    ErrorTrap trap = BeginTrap(display);
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    const XRRModeInfo* info = resources != nullptr ? ModeInfo(resources, mode) : nullptr;
    if (info != nullptr) {
        *width = int(info->width);
        *height = int(info->height);
        *frequency = RefreshRate(*info);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    // EndTrap stands first so that it runs even when the mode was not found; the other way round,
    // the handler would stay installed. By now info points to freed memory and is only compared
    // with null.
    return EndTrap(trap, nullptr) && info != nullptr;
}

// Only reads from the server; SwitchCrtc makes the change. The record may be partly or wholly
// filled even when the result is false, so it counts only after true.
bool NoteCrtc(Display* display, const Monitor& monitor, unsigned long mode, CrtcSwitch* noted)
{
    ErrorTrap trap = BeginTrap(display);
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    XRRCrtcInfo* crtc =
        resources != nullptr ? XRRGetCrtcInfo(display, resources, monitor.crtc) : nullptr;
    const XRRModeInfo* info = resources != nullptr ? ModeInfo(resources, mode) : nullptr;
    if (crtc != nullptr && info != nullptr) {
        noted->crtc = monitor.crtc;
        noted->outputName = monitor.name;
        noted->x = crtc->x;
        noted->y = crtc->y;
        noted->mode = crtc->mode;
        noted->rotation = crtc->rotation;
        // Copied, because the CRTC's own array goes with XRRFreeCrtcInfo. All its outputs are
        // kept, so that mirrored ones are still driven after the switch and the restore.
        noted->outputs.assign(crtc->outputs, crtc->outputs + crtc->noutput);
        noted->programMode = mode;
        ScreenSize(display, &noted->screenWidth, &noted->screenHeight, &noted->screenWidthMm,
                   &noted->screenHeightMm);
        int width = 0, height = 0;
        ModeExtent(*info, crtc->rotation, &width, &height);
        // The CRTC keeps its place and rotation, so its far edges decide. At x = 1920 on a screen
        // 3840 wide, a mode 2560 wide ends at 4480 and the screen must grow; one 1920 wide ends at
        // 3840 and just fits.
        noted->screenGrown =
            crtc->x + width > noted->screenWidth || crtc->y + height > noted->screenHeight;
    }
    bool found = crtc != nullptr && info != nullptr && crtc->mode != None;
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    if (resources != nullptr) XRRFreeScreenResources(resources);
    return EndTrap(trap, nullptr) && found;
}

// Relies on a record filled by NoteCrtc. The mode is looked up again, since it may have vanished
// from the server's list since then.
bool SwitchCrtc(Display* display, const CrtcSwitch& noted, std::string* why)
{
    Window root = DefaultRootWindow(display);
    ErrorTrap trap = BeginTrap(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    const XRRModeInfo* info =
        resources != nullptr ? ModeInfo(resources, noted.programMode) : nullptr;
    Status status = RRSetConfigFailed;
    if (info != nullptr) {
        // Growing comes before the mode is set because the server rejects a CRTC that reaches past
        // the screen's edge.
        if (noted.screenGrown) {
            int width = 0, height = 0;
            ModeExtent(*info, noted.rotation, &width, &height);
            // Each side takes the larger of the old size and the new need, so neither shrinks and
            // other monitors keep their room. With 3840 by 1080 before and edges at 4480 and 1440,
            // the screen becomes 4480 by 1440, and 1016 mm of width become 1016 * 4480 / 3840 =
            // 1185.
            width = std::max(noted.x + width, noted.screenWidth);
            height = std::max(noted.y + height, noted.screenHeight);
            XRRSetScreenSize(display, root, width, height,
                             noted.screenWidth > 0
                                 ? int(long(noted.screenWidthMm) * width / noted.screenWidth)
                                 : 0,
                             noted.screenHeight > 0
                                 ? int(long(noted.screenHeightMm) * height / noted.screenHeight)
                                 : 0);
        }
        std::vector<RROutput> outputs(noted.outputs.begin(), noted.outputs.end());
        status = XRRSetCrtcConfig(display, resources, noted.crtc, CurrentTime, noted.x, noted.y,
                                  noted.programMode, Rotation(noted.rotation),
                                  outputs.empty() ? nullptr : outputs.data(), int(outputs.size()));
        // The mode was not taken, so the larger screen has no use and the old size returns. This
        // is still inside the trap, so an error here is caught too.
        if (status != RRSetConfigSuccess && noted.screenGrown) {
            XRRSetScreenSize(display, root, noted.screenWidth, noted.screenHeight,
                             noted.screenWidthMm, noted.screenHeightMm);
        }
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    // An X error is reported first because it brings the server's own text; the two fixed reasons
    // below serve when no error was sent.
    if (!EndTrap(trap, why)) return false;
    if (info == nullptr) {
        if (why != nullptr) *why = "the mode is gone";
        return false;
    }
    if (status != RRSetConfigSuccess) {
        if (why != nullptr) *why = "the X server refused the mode";
        return false;
    }
    return true;
}

PutBackResult PutBackCrtc(Display* display, const CrtcSwitch& noted, std::string* why)
{
    Window root = DefaultRootWindow(display);
    ErrorTrap trap = BeginTrap(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    XRRCrtcInfo* crtc =
        resources != nullptr ? XRRGetCrtcInfo(display, resources, noted.crtc) : nullptr;
    // A CRTC that is gone, switched off, or shows another mode or place than the program's was
    // changed by someone else after the switch: that choice is kept.
    bool ours = crtc != nullptr && crtc->mode == noted.programMode && crtc->x == noted.x &&
                crtc->y == noted.y;
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
    Status status = RRSetConfigSuccess;
    // Ours implies that the CRTC was read, and so that resources is not null; ModeInfo can use it
    // unchecked.
    if (ours) {
        // The screen may have become too small for the old mode meanwhile (a person's change to
        // another monitor makes xrandr fit the screen to what it then shows).
        const XRRModeInfo* info = ModeInfo(resources, noted.mode);
        if (info != nullptr) {
            int width = 0, height = 0, widthMm = 0, heightMm = 0, modeWidth = 0, modeHeight = 0;
            ScreenSize(display, &width, &height, &widthMm, &heightMm);
            ModeExtent(*info, noted.rotation, &modeWidth, &modeHeight);
            // Only ever grows the screen here, measured against its size now rather than the noted
            // one; a screen that is already large enough is left alone until the mode is back.
            int needWidth = std::max(width, noted.x + modeWidth);
            int needHeight = std::max(height, noted.y + modeHeight);
            if (needWidth > width || needHeight > height) {
                XRRSetScreenSize(display, root, needWidth, needHeight,
                                 width > 0 ? int(long(widthMm) * needWidth / width) : 0,
                                 height > 0 ? int(long(heightMm) * needHeight / height) : 0);
            }
        }
        // By value: Xlib takes the outputs through a pointer to non-const.
        std::vector<RROutput> outputs(noted.outputs.begin(), noted.outputs.end());
        status = XRRSetCrtcConfig(display, resources, noted.crtc, CurrentTime, noted.x, noted.y,
                                  noted.mode, Rotation(noted.rotation),
                                  outputs.empty() ? nullptr : outputs.data(), int(outputs.size()));
        // The reverse of the switch's order: the screen can shrink only once the CRTC shows the
        // old mode again, as the larger one would reach past the edge.
        if (status == RRSetConfigSuccess && noted.screenGrown) {
            XRRSetScreenSize(display, root, noted.screenWidth, noted.screenHeight,
                             noted.screenWidthMm, noted.screenHeightMm);
        }
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    std::string error;
    // The text goes to a local string first, so that why stays untouched when the CRTC is no
    // longer ours.
    bool clean = EndTrap(trap, &error);
    if (!ours) return NOT_OURS_ANY_MORE;
    if (status != RRSetConfigSuccess) {
        if (why != nullptr) *why = "the X server refused the mode it had before";
        return PUT_BACK_FAILED;
    }
    // The mode request can succeed while another one, such as a change of the screen's size, drew
    // an error; that also counts as a failure.
    if (!clean) {
        if (why != nullptr) *why = error;
        return PUT_BACK_FAILED;
    }
    return PUT_BACK;
}

// The order of fields must match ParseSwitchText exactly, as nothing in the line names them. An
// example is "63 0 0 71 1 1920 1080 508 285 0 75 DUMMY0 1 66": CRTC 63 at the origin goes from
// mode 71 to 75, with one output, 66. An empty name is written as "-", since a blank field would
// be skipped on reading and shift those after it.
std::string SwitchText(const CrtcSwitch& noted)
{
    std::ostringstream text;
    text << noted.crtc << ' ' << noted.x << ' ' << noted.y << ' ' << noted.mode << ' '
         << noted.rotation << ' ' << noted.screenWidth << ' ' << noted.screenHeight << ' '
         << noted.screenWidthMm << ' ' << noted.screenHeightMm << ' ' << (noted.screenGrown ? 1 : 0)
         << ' ' << noted.programMode << ' '
         << (noted.outputName.empty() ? std::string("-") : noted.outputName) << ' '
         << noted.outputs.size();
    for (unsigned long output : noted.outputs) text << ' ' << output;
    return text.str();
}

// Fields are stored as they are read, so the record may be half changed when the result is false.
// A name written as "-" comes back as "-", not as an empty string.
bool ParseSwitchText(const std::string& text, CrtcSwitch* noted)
{
    std::istringstream fields(text);
    int grown = 0;
    size_t outputCount = 0;
    fields >> noted->crtc >> noted->x >> noted->y >> noted->mode >> noted->rotation >>
        noted->screenWidth >> noted->screenHeight >> noted->screenWidthMm >>
        noted->screenHeightMm >> grown >> noted->programMode >> noted->outputName >> outputCount;
    // The count is checked before it sizes the vector, so a damaged line cannot ask for a huge
    // allocation.
    if (!fields || outputCount > 64) return false;
    noted->screenGrown = grown != 0;
    noted->outputs.assign(outputCount, 0);
    for (unsigned long& output : noted->outputs) fields >> output;
    std::string rest;
    // The first test covers a missing or malformed output id, as a failed stream stays failed. The
    // second demands that nothing but white space follows; it must come last, because reading at
    // the end sets the fail state itself.
    return !fields.fail() && !(fields >> rest);
}
