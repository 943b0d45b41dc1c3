// Asking with the dialog program (src/dialog/dialog.h): spawned, its lines read with a deadline
// and a longest line, killed once it has answered or cannot. What the viewer concludes from each
// thing a dialog may do is in docs/platform.md.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "dialog/dialog.h"
#include "platform/helpers/channel.h"
#include "platform/helpers/process.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/seam.h"
#include "platform/sdl/x11_errors.h"

using winapi_detail::MessageBoxButtons;

namespace {

// How long the dialog may take to say that it runs: its executable and about a hundred libraries
// loaded, which a cold start from a slow disk can make take many seconds.
constexpr int kDialogRunsWithinMs = 30000;
// How long it may then take to show its box. GTK comes up in well under a second once loaded; a
// dialog that takes longer is stuck (a display connection that never answers, say), and a
// person must not wait for it.
constexpr int kDialogShownWithinMs = 5000;

// Why a line did not come: the deadline's words, or what the dialog did instead.
std::string WhyNoLine(LineResult result, const char* late, int withinMs, const char* ended)
{
    char why[96];
    if (result == LINE_TIMED_OUT) {
        int seconds = withinMs / 1000;
        std::snprintf(why, sizeof why, "%s within %d second%s", late, seconds,
                      seconds == 1 ? "" : "s");
        return why;
    }
    if (result == LINE_TOO_LONG) {
        std::snprintf(why, sizeof why, "it wrote more than %zu bytes without a line feed",
                      kLongestLine);
        return why;
    }
    return ended;
}

const char kNotProtocol[] = "it wrote a line that is not its protocol";
const char kEndedBeforeStart[] = "it ended before it started";
const char kEndedBeforeShown[] = "it ended before its box was shown";

// How long a dialog that broke off may take to end. One that crashes is gone at once: GTK, when
// one of its assertions fails, writes it on standard output and aborts.
constexpr int kEndsWithinMs = 1000;

// Why the dialog failed, said as its end by a signal where that is what happened: a line that
// is not its protocol, or the end of its output, may be the last thing a crashing dialog did.
std::string WhyItBrokeOff(HelperProcess* helper, LineReader* output, const std::string& why)
{
    if (why != kNotProtocol && why != kEndedBeforeStart && why != kEndedBeforeShown) return why;
    int signal = SignalThatEndedHelper(helper, output, kEndsWithinMs);
    if (signal == 0) return why;
    char said[96];
    const char* name = sigabbrev_np(signal);
    if (name != nullptr) {
        std::snprintf(said, sizeof said, "it ended on signal SIG%s (%s)", name,
                      sigdescr_np(signal));
    } else {
        std::snprintf(said, sizeof said, "it ended on signal %d", signal);
    }
    return said;
}

// A whole decimal number of at most nine digits, or -1.
long ReadNumber(const char* text)
{
    size_t digits = std::strspn(text, "0123456789");
    if (digits == 0 || digits > 9 || text[digits] != '\0') return -1;
    return std::atol(text);
}

// Why the X window that the dialog says is its box cannot be: empty when it can. Where the layer
// is not on X11 (a driver chosen through SDL_VIDEODRIVER) nothing can be checked, and the
// dialog is taken at its word.
std::string CheckBoxWindow(long window)
{
    Display* display = winapi_detail::LayerConnection();
    if (display == nullptr) return std::string();
    if (window <= 0) return "it named no window as its box";
    // A window that is not there is an answer here, not an error for the process-wide handler.
    winapi_detail::PushX11ErrorTrap(display);
    XWindowAttributes attributes;
    Status got = XGetWindowAttributes(display, Window(window), &attributes);
    if (winapi_detail::PopX11ErrorTrap() != 0 || got == 0)
        return "it named a window that does not exist as its box";
    if (attributes.root == Window(window)) return "it named the root window as its box";
    return std::string();
}

// Waits for the dialog to say that it runs and then that its box is shown, each within its
// deadline. Empty when it is shown; otherwise why not.
std::string AwaitShown(LineReader* output, int runsWithinMs, int shownWithinMs)
{
    std::string line;
    LineResult result = ReceiveLine(output, &line, runsWithinMs);
    if (result != LINE_READ)
        return WhyNoLine(result, "it did not start", runsWithinMs, kEndedBeforeStart);
    if (line != dialog::kRunningLine) return kNotProtocol;
    result = ReceiveLine(output, &line, shownWithinMs);
    if (result != LINE_READ)
        return WhyNoLine(result, "it did not show its box", shownWithinMs, kEndedBeforeShown);
    size_t failed = std::strlen(dialog::kFailedWord);
    if (line.compare(0, failed, dialog::kFailedWord) == 0 && line.size() > failed + 1 &&
        line[failed] == ' ')
        return line.substr(failed + 1);
    size_t shown = std::strlen(dialog::kShownWord);
    if (line.compare(0, shown, dialog::kShownWord) != 0 || line.size() <= shown + 1 ||
        line[shown] != ' ')
        return kNotProtocol;
    long window = ReadNumber(line.c_str() + shown + 1);
    if (window < 0) return kNotProtocol;
    return CheckBoxWindow(window);
}

// Waits, as long as the person likes, for the answer of a dialog whose box is shown: the button's
// number, 0 for none. A dialog that is stopped is waited for like any stopped process; one that
// ends without an answer (killed, say) is a box closed without one. Empty when the answer came
// or the dialog ended; otherwise why it cannot be read.
std::string AwaitAnswer(LineReader* output, int buttonCount, int* number)
{
    *number = 0;
    std::string line;
    LineResult result = ReceiveLine(output, &line, kNoDeadline);
    if (result == LINE_ENDED) return std::string();
    if (result != LINE_READ) return WhyNoLine(result, "", 0, "");
    long answer = ReadNumber(line.c_str());
    if (answer < 0 || answer > buttonCount) return kNotProtocol;
    *number = int(answer);
    return std::string();
}

}  // namespace

namespace winapi_detail {

// Nothing else of the viewer runs while the box is shown.
bool AskInDialog(const char* caption, const char* text, UINT type, const MessageBoxButtons& buttons,
                 int* pressed)
{
    // The dialog's executable lies beside the viewer's own.
    std::string program = OwnExecutableFolder() + "/" + dialog::kProgramName;
    int runsWithinMs = kDialogRunsWithinMs, shownWithinMs = kDialogShownWithinMs;
    PLATFORM_SEAM_ADJUST_DIALOG(&program, &runsWithinMs, &shownWithinMs);
    std::vector<const char*> argv = {dialog::kProgramName};
    if (const char* icon = winapi_detail::IconFor(type).dialogIcon) {
        argv.push_back("--icon");
        argv.push_back(icon);
    }
    char defaultButton[16];
    std::snprintf(defaultButton, sizeof defaultButton, "%d", buttons.defaultIndex + 1);
    argv.insert(argv.end(), {"--default", defaultButton, "--", caption, text});
    for (int i = 0; i < buttons.count; ++i) argv.push_back(buttons.labels[i]);
    argv.push_back(nullptr);

    HelperProcess helper;
    int error = StartHelper(program.c_str(), argv.data(), &helper);
    std::string why;
    if (error != 0) {
        why = program + (error == ENOENT ? " is missing"
                         : error == EACCES
                             ? " is not executable"
                             : std::string(" could not be started: ") + std::strerror(error));
    }
    LineReader output = {helper.fromHelper, {}};
    if (why.empty())
        why = WhyItBrokeOff(&helper, &output, AwaitShown(&output, runsWithinMs, shownWithinMs));
    if (!why.empty()) {
        KillHelper(&helper);
        winapi_detail::SayOnStandardError(
            "the GTK dialog could not be shown (%s); SDL's box stands in", why.c_str());
        return false;
    }
    int number = 0;
    why = WhyItBrokeOff(&helper, &output, AwaitAnswer(&output, buttons.count, &number));
    // The answer is all the viewer wants of it: it is not waited for any longer.
    KillHelper(&helper);
    if (!why.empty()) {
        winapi_detail::SayOnStandardError(
            "the GTK dialog's answer could not be read (%s); SDL's box asks again", why.c_str());
        return false;
    }
    *pressed = number >= 1 ? buttons.ids[number - 1] : 0;
    return true;
}

}  // namespace winapi_detail
