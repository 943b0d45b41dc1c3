// The primary monitor's display mode over RandR: finding the monitor, switching its CRTC to a
// mode, and putting back what it showed before. The program's layer (src/platform/sdl/display.cpp)
// switches and restores with these; the mode watcher (mode_watcher.cpp) restores with them after
// the program ended without doing so. Both pass their own X connection.
//
// A switch is one record, CrtcSwitch: the CRTC as it was just before the program changed it, the
// screen's size then, and the mode the program put on it. It travels from the program to the
// watcher as one line of text (SwitchText / ParseSwitchText), so that the watcher restores what
// the program saw before its change, not what the watcher happens to read later.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

// A monitor: an output that shows a picture, its CRTC and where it lies on the screen.
struct Monitor {
    unsigned long output;
    unsigned long crtc;
    int x;
    int y;
    int width;
    int height;
    unsigned long mode;  // the mode it shows
    std::string name;    // the output's name, e.g. "DUMMY0"
};

struct CrtcSwitch {
    unsigned long crtc;
    std::string outputName;  // for what is said when the restore fails
    // The CRTC as it was before the switch.
    int x;
    int y;
    unsigned long mode;
    int rotation;
    std::vector<unsigned long> outputs;
    // The screen before the switch, and whether the switch had to make it larger.
    int screenWidth;
    int screenHeight;
    int screenWidthMm;
    int screenHeightMm;
    bool screenGrown;
    // What the program put on the CRTC.
    unsigned long programMode;
};

// The primary monitor as RandR names it; without a primary (or one that is off), the monitor at
// the screen's origin, and failing that the first one that shows a picture. False when no output
// shows one (or the server has no RandR 1.2).
bool FindPrimaryMonitor(Display* display, Monitor* monitor);

// The output's mode of exactly that size, and of that refresh rate when frequency > 1 (modes
// without timings, such as Xvfb's, match any rate). 0 when it has none.
unsigned long FindOutputMode(Display* display, const Monitor& monitor, int width, int height,
                             int frequency);

// The width, height and refresh rate (rounded Hz, 0 when unknown) of a mode of the screen.
bool DescribeMode(Display* display, unsigned long mode, int* width, int* height, int* frequency);

// Fills the record for a switch of the monitor's CRTC to the mode: the CRTC and the screen as they
// are now, and whether the screen must grow for the mode. False when the CRTC shows nothing or
// the mode is not the server's.
bool NoteCrtc(Display* display, const Monitor& monitor, unsigned long mode, CrtcSwitch* noted);

// Makes the noted switch: grows the screen first if the record says so, then puts the program's
// mode on the CRTC at its place. False, with the reason, when the server refused.
bool SwitchCrtc(Display* display, const CrtcSwitch& noted, std::string* why);

enum PutBackResult {
    PUT_BACK,           // the CRTC shows what it showed before the switch
    NOT_OURS_ANY_MORE,  // it no longer shows the program's mode there (someone changed or switched
                        // it off meanwhile): left as it is
    PUT_BACK_FAILED,    // the server refused; why says so
};

// Puts the CRTC back as the record says, and the screen's size if the switch had grown it, but
// only while the CRTC still shows the program's mode at the same place. Other CRTCs are not
// touched. X errors on the way are caught and become the reason.
PutBackResult PutBackCrtc(Display* display, const CrtcSwitch& noted, std::string* why);

// The record as one line of text (without a line feed), and back.
std::string SwitchText(const CrtcSwitch& noted);
bool ParseSwitchText(const std::string& text, CrtcSwitch* noted);
