// The mode watcher's side (see mode_watcher.h): its own X connection, the switch the program
// told it about, and putting the CRTC back after the program ended without doing so itself.
#include "platform/helpers/mode_watcher.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/helpers/channel.h"
#include "platform/helpers/crtc.h"

namespace {

// NOTE: a request refused by the server must not end the watcher before it has done its work.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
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

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XSetErrorHandler(IgnoreErrors);

    CrtcSwitch noted = {};
    unsigned long inForce = 0;  // the number of the switch not taken back yet, 0 for none
    LineReader program = {kHelperInput, {}};
    std::string line;
    while (ReceiveLine(&program, &line, kNoDeadline) == LINE_READ) {
        unsigned long number = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "switch %lu %n", &number, &used) == 1 && used > 0 &&
            number != 0 && ParseSwitchText(line.substr(size_t(used)), &noted)) {
            inForce = number;
            SendLine(kHelperOutput, ("ready " + std::to_string(number)).c_str());
        } else if (std::sscanf(line.c_str(), "restored %lu", &number) == 1 && number == inForce) {
            inForce = 0;
        }
    }
    if (inForce != 0) PutBackCrtc(display, noted, nullptr);
    XCloseDisplay(display);
    return 0;
}
