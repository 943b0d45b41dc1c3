// MessageBoxA: a GTK dialog shown by the dialog program (src/dialog/dialog.h); where it cannot
// show it, SDL's own box; and where no box can be shown at all, the caption and text on standard
// error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "dialog/dialog.h"
#include "platform/helpers/channel.h"
#include "platform/helpers/process.h"
#include "platform/sdl/internal.h"

using winapi_detail::MessageBoxButtons;

// SDL shows a box from a forked child process and waits for it. If the program ends while the
// box is up (a signal, even SIGKILL), the child must end too, or the box stays on the screen
// with nobody to answer it for. A fork handler asks the kernel for SIGKILL in the child
// (PR_SET_PDEATHSIG). NOTE: that signal follows the thread that forked, not the process: it
// comes when that thread ends. Here that thread is the one asking, which waits inside
// SDL_ShowMessageBox until the box is gone, so it ends only when the whole process does (or
// after the box). Only forks made while a box is being shown are tied, so that other children
// of a process that uses the layer (a test's own processes) live as they were. The flag needs
// no synchronisation: the handler runs in the child, on the thread that set it.
static bool showingBox = false;
static pid_t boxOwner = 0;

static void TieBoxChildToOwner()
{
    if (!showingBox) return;
    // A handler the program installed was written for the program's own state and X
    // connection, which the child only shares: the child ends on a signal as any process does.
    // Only async-signal-safe calls here: the program runs GL threads.
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action;
        if (sigaction(number, nullptr, &action) != 0) continue;
        bool handled = (action.sa_flags & SA_SIGINFO) != 0 ||
                       (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
        if (!handled) continue;
        action = {};
        action.sa_handler = SIG_DFL;
        sigaction(number, &action, nullptr);
    }
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The owner may have ended between the fork and the line above, before the kernel had
    // anything to tie: then the child has already been handed to another parent.
    if (getppid() != boxOwner) _exit(1);
#endif
}

// Shows the box with the child tied to this process.
static int ShowTiedMessageBox(const SDL_MessageBoxData* box, int* pressed)
{
    static bool handlerInstalled = false;
    if (!handlerInstalled) {
        handlerInstalled = pthread_atfork(nullptr, nullptr, TieBoxChildToOwner) == 0;
    }
    boxOwner = getpid();
    showingBox = true;
    int result = SDL_ShowMessageBox(box, pressed);
    showingBox = false;
    return result;
}

namespace winapi_detail {

MessageBoxButtons ButtonsFor(UINT type)
{
    bool second = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return {2, {IDYES, IDNO}, {"_Yes", "_No"}, second ? 1 : 0, IDNO};
    case MB_OKCANCEL:
        return {2, {IDOK, IDCANCEL}, {"_OK", "_Cancel"}, second ? 1 : 0, IDCANCEL};
    default:
        // Any other button set is shown as a plain OK box.
        return {1, {IDOK, 0}, {"_OK", nullptr}, 0, IDOK};
    }
}

Uint32 MessageBoxKindFor(UINT type)
{
    // SDL has no question kind; a question is information that wants an answer.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONASTERISK:
        return SDL_MESSAGEBOX_INFORMATION;
    case MB_ICONQUESTION:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

}  // namespace winapi_detail

// SDL's own box: the button pressed, or -1 when it was closed without an answer or could not be
// shown (its text then goes to standard error too, in case it never appeared).
static int AskInSdlBox(HWND owner, const char* text, const char* caption, UINT type,
                       const MessageBoxButtons& buttons)
{
    SDL_MessageBoxButtonData buttonData[2] = {};
    for (int i = 0; i < buttons.count; ++i) {
        buttonData[i].buttonid = buttons.ids[i];
        buttonData[i].text = buttons.labels[i] + 1;  // without the mnemonic's mark
        if (buttons.ids[i] == buttons.noAnswer)
            buttonData[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        if (i == buttons.defaultIndex)
            buttonData[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    }
    PlatformWindow* ownerWindow = winapi_detail::LookUpWindow(owner);
    SDL_MessageBoxData box = {};
    box.flags = winapi_detail::MessageBoxKindFor(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = ownerWindow != nullptr ? ownerWindow->sdlWindow : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons.count;
    box.buttons = buttonData;
    int pressed = -1;
    if (ShowTiedMessageBox(&box, &pressed) != 0) {
        // SDL reports a box closed without an answer as a failure too.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return -1;
    }
    return pressed;
}

// How long the dialog may take to say that it runs: its executable and about a hundred libraries
// loaded, which a cold start from a slow disk can make take many seconds. Past this it is taken
// as stuck before its main.
constexpr int kDialogRunsWithinMs = 30000;
// How long it may then take to show its box. GTK comes up in well under a second once loaded; a
// dialog that takes longer is stuck (a display connection that never answers), and a person
// must not wait for it.
constexpr int kDialogShownWithinMs = 5000;
// While the answer is awaited, how often the box is looked for on the X server, and how long a
// dialog whose box has gone may still take to say its answer.
constexpr int kBoxLookEveryMs = 250;
constexpr int kAnswerAfterBoxGoneMs = 1000;

// The one line on standard error that says why SDL's box stands in for the dialog.
static void ReportNoDialog(const std::string& why)
{
    winapi_detail::SayOnStandardError("the GTK dialog could not be shown (%s); SDL's box stands in",
                                      why.c_str());
}

// The dialog's executable: beside the viewer's own.
static std::string DialogProgram()
{
#ifdef PLATFORM_TEST_SEAM
    if (!winapi_detail::SeamDialogProgram().empty()) return winapi_detail::SeamDialogProgram();
#endif
    return OwnExecutableFolder() + "/" + dialog::kProgramName;
}

// The dialog's --icon for the icon bits of a type; null for none.
static const char* DialogIconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return "error";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONEXCLAMATION:
        return "warning";
    case MB_ICONASTERISK:
        return "information";
    default:
        return nullptr;
    }
}

// The dialog's box on the X server, looked at on a connection of this function's own: when the
// dialog cannot say what became of its box (it was stopped, and another client destroyed the
// box), the viewer learns it here. xcb returns a request's error with its reply, so a window
// that is gone is an answer, not an error for the layer's X error handler.
struct BoxOnServer {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

static BoxOnServer LookAtBox(unsigned long window)
{
    BoxOnServer box;
    if (window == 0) return box;
    box.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(box.connection)) {
        xcb_disconnect(box.connection);
        box.connection = nullptr;
        return box;
    }
    box.window = xcb_window_t(window);
    return box;
}

// False once the box's window no longer exists; true while it does or when nobody can tell.
static bool BoxStillThere(const BoxOnServer& box)
{
    if (box.connection == nullptr) return true;
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        box.connection, xcb_get_window_attributes(box.connection, box.window), &error);
    bool gone = reply == nullptr && error != nullptr && error->error_code == XCB_WINDOW;
    std::free(reply);
    std::free(error);
    // A connection that broke (the server went) cannot tell either; the dialog ends then too.
    return !gone;
}

static void StopLookingAtBox(BoxOnServer* box)
{
    if (box->connection != nullptr) xcb_disconnect(box->connection);
    box->connection = nullptr;
}

// Waits for the answer of a dialog whose box is shown: as long as the person likes, but not
// for a dialog that can no longer answer. 0 when it ends, or its box goes, without an answer.
static int AwaitAnswer(LineReader* dialogOutput, unsigned long window)
{
    BoxOnServer box = LookAtBox(window);
    int deadline = box.connection != nullptr ? kBoxLookEveryMs : kNoDeadline;
    std::string answer;
    int number = 0;
    for (;;) {
        LineResult result = ReceiveLine(dialogOutput, &answer, deadline);
        if (result == LINE_READ) {
            number = std::atoi(answer.c_str());
            break;
        }
        if (result == LINE_ENDED) break;
        if (!BoxStillThere(box)) {
            if (ReceiveLine(dialogOutput, &answer, kAnswerAfterBoxGoneMs) == LINE_READ)
                number = std::atoi(answer.c_str());
            break;
        }
    }
    StopLookingAtBox(&box);
    return number;
}

// Why a dialog that did not show its box failed, from what it said (or did not say) in time.
static std::string WhyNotShown(LineResult result, const std::string& line, bool running)
{
    char why[80];
    if (result == LINE_TIMED_OUT) {
        std::snprintf(why, sizeof why,
                      running ? "it was not shown within %d seconds"
                              : "it did not start within %d seconds",
                      (running ? kDialogShownWithinMs : kDialogRunsWithinMs) / 1000);
        return why;
    }
    size_t failedLength = std::strlen(dialog::kFailedWord);
    if (result == LINE_READ && line.compare(0, failedLength, dialog::kFailedWord) == 0 &&
        line.size() > failedLength + 1)
        return line.substr(failedLength + 1);
    return running ? "it ended before its box was shown" : "it ended before it started";
}

// Shows the box with the dialog program and waits for it; nothing else of the viewer runs
// meanwhile. False, with the reason on standard error, when the box could not be shown;
// otherwise the button pressed, or 0 when it was closed without an answer, or the dialog ended
// (killed, say) or its box was destroyed before it answered. Only the dialog's start has
// deadlines: a person may take as long as they like to answer.
static bool AskInDialog(const char* caption, const char* text, UINT type,
                        const MessageBoxButtons& buttons, int* pressed)
{
    std::string program = DialogProgram();
    std::vector<const char*> argv = {dialog::kProgramName};
    if (const char* icon = DialogIconFor(type)) {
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
    if (error != 0) {
        ReportNoDialog(program + (error == ENOENT   ? " is missing"
                                  : error == EACCES ? " is not executable"
                                                    : std::string(" could not be started: ") +
                                                          std::strerror(error)));
        return false;
    }
    LineReader output = {helper.fromHelper, {}};
    std::string line;
    LineResult result = ReceiveLine(&output, &line, kDialogRunsWithinMs);
    bool running = result == LINE_READ && line == dialog::kRunningLine;
    if (running) result = ReceiveLine(&output, &line, kDialogShownWithinMs);
    size_t shownLength = std::strlen(dialog::kShownWord);
    bool shown =
        running && result == LINE_READ && line.compare(0, shownLength, dialog::kShownWord) == 0;
    if (!shown) {
        KillHelper(&helper);
        ReportNoDialog(WhyNotShown(result, line, running));
        return false;
    }
    unsigned long window = std::strtoul(line.c_str() + shownLength, nullptr, 10);
    int number = AwaitAnswer(&output, window);
    *pressed = number >= 1 && number <= buttons.count ? buttons.ids[number - 1] : 0;
    // The answer is all the viewer wants of it: it is not waited for any longer.
    KillHelper(&helper);
    return true;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    using namespace winapi_detail;
    int seamAnswer = PLATFORM_SEAM_ANSWER(owner, text, caption, type);
    if (seamAnswer != 0) return seamAnswer;
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "Error";

    MessageBoxButtons buttons = ButtonsFor(type);
    // With no display (a terminal without X, SDL on its offscreen driver) a person can still
    // read why the program stops.
    if (!HaveRealDisplay()) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return buttons.noAnswer;
    }

    int pressed = -1;
    if (!AskInDialog(caption, text, type, buttons, &pressed))
        pressed = AskInSdlBox(owner, text, caption, type, buttons);
    PLATFORM_SEAM_NOTE_BOX_REPORT(pressed);
    for (int i = 0; i < buttons.count; ++i) {
        if (pressed == buttons.ids[i]) return pressed;
    }
    return buttons.noAnswer;
}
