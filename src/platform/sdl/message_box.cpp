// MessageBoxA: a GTK dialog shown by a helper process; where GTK cannot show it, SDL's own box;
// and where no box can be shown at all, the caption and text on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "platform/helpers/channel.h"
#include "platform/helpers/message_box.h"
#include "platform/helpers/roles.h"
#include "platform/sdl/internal.h"

// SDL shows a box from a forked child process and waits for it. If the program ends while the
// box is up (a signal, even SIGKILL), the child must end too, or the box stays on the screen
// with nobody to answer it for. A fork handler makes the kernel kill the child when the thread
// that forked it ends. NOTE: only forks made while a box is being shown are tied, so that other
// children of a process that uses the layer (a test's helper processes) live as they were. The
// flag needs no synchronisation: the handler runs in the child, on the thread that set it.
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
    // The owner may have ended between the fork and the line above, before there was anyone to
    // send the signal: then the child has already been handed to another parent.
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

// How long the dialog's helper may take to say that its dialog is shown. GTK comes up in well
// under a second; a helper that takes longer is stuck (a display connection that never
// answers), and a person must not wait for it.
constexpr int kDialogShownWithinMs = 5000;

// The one line on standard error that says why SDL's box stands in for the dialog.
static void ReportNoDialog(const char* why)
{
    std::fprintf(
        stderr, "torus-viewer: the GTK dialog could not be shown (%s); SDL's box stands in\n", why);
}

// Shows the box as a GTK dialog in a helper process and waits for it; nothing else of the program
// runs meanwhile. False, with the reason on standard error, when the dialog could not be shown;
// otherwise the button pressed, or 0 when it was closed without an answer. Only the dialog's
// start has a deadline: a person may take as long as they like to answer.
static bool AskInDialog(const char* caption, const char* text, UINT type, int* pressed)
{
    char typeText[16];
    std::snprintf(typeText, sizeof typeText, "%u", type);
    const char* arguments[] = {caption, text, typeText, nullptr};
    HelperProcess helper;
    if (!StartHelper(kMessageBoxRole, arguments, &helper)) {
        ReportNoDialog("its helper process could not be started");
        return false;
    }
    LineReader dialog = {helper.fromHelper, {}};
    std::string shown, answer;
    LineResult start = ReceiveLine(&dialog, &shown, kDialogShownWithinMs);
    if (start != LINE_READ || shown != "shown") {
        KillHelper(&helper);
        if (start == LINE_TIMED_OUT) {
            char why[64];
            std::snprintf(why, sizeof why, "it was not up within %d seconds",
                          kDialogShownWithinMs / 1000);
            ReportNoDialog(why);
        } else if (start == LINE_READ && shown.compare(0, 7, "failed ") == 0) {
            ReportNoDialog(shown.c_str() + 7);
        } else {
            ReportNoDialog("its helper process ended without it");
        }
        return false;
    }
    // A dialog that was shown and ended without an answer counts as closed unanswered.
    if (ReceiveLine(&dialog, &answer, kNoDeadline) == LINE_READ)
        *pressed = std::atoi(answer.c_str());
    else
        *pressed = 0;
    // The answer is all the program wants of it: it is not waited for any longer.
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
    if (!AskInDialog(caption, text, type, &pressed))
        pressed = AskInSdlBox(owner, text, caption, type, buttons);
    PLATFORM_SEAM_NOTE_BOX_REPORT(pressed);
    for (int i = 0; i < buttons.count; ++i) {
        if (pressed == buttons.ids[i]) return pressed;
    }
    return buttons.noAnswer;
}
