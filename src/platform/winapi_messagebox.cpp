// MessageBoxA over SDL's message box, or over standard error when no box can be shown.
#include <cstdio>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "platform/winapi_internal.h"

// SDL shows a box from a forked child process and waits for it. If the program ends while the
// box is up (a signal, even SIGKILL), the child must end too, or the box stays on the screen
// with nobody to answer it for. A fork handler makes the kernel kill the child when the thread
// that forked it ends. NOTE: only forks made while a box is being shown are tied, so that other
// children of a process that uses the layer (a test's helper processes) live as they were.
static volatile bool showingBox = false;
static pid_t boxOwner = 0;

static void TieBoxChildToOwner()
{
    if (!showingBox) return;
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

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    using namespace winapi_detail;
    int seamAnswer = PLATFORM_SEAM_ANSWER(owner, text, caption, type);
    if (seamAnswer != 0) return seamAnswer;
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "Error";

    UINT buttons = type & MB_TYPEMASK;
    bool secondIsDefault = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    // What a box closed without an answer (or one that cannot be shown) counts as.
    int noAnswer = buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK;

    SDL_MessageBoxButtonData buttonData[2] = {};
    int buttonCount = 2;
    if (buttons == MB_YESNO || buttons == MB_OKCANCEL) {
        bool yesNo = buttons == MB_YESNO;
        buttonData[0] = {0, yesNo ? IDYES : IDOK, yesNo ? "Yes" : "OK"};
        buttonData[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, yesNo ? IDNO : IDCANCEL,
                         yesNo ? "No" : "Cancel"};
        buttonData[secondIsDefault ? 1 : 0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    } else {
        // Any other button set is shown as a plain OK box.
        buttonData[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                             SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                         IDOK, "OK"};
        buttonCount = 1;
        noAnswer = IDOK;
    }

    // With no display (a terminal without X, SDL on its offscreen driver) a person can still
    // read why the program stops.
    if (!HaveRealDisplay()) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return noAnswer;
    }
    PlatformWindow* ownerWindow = LookUpWindow(owner);
    SDL_MessageBoxData box = {};
    box.flags = MessageBoxKindFor(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = ownerWindow != nullptr ? ownerWindow->sdlWindow : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = buttonCount;
    box.buttons = buttonData;
    int pressed = -1;
    if (ShowTiedMessageBox(&box, &pressed) != 0) {
        // SDL reports a box closed without an answer as a failure too; either way the text
        // goes to standard error, in case the box never appeared.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return noAnswer;
    }
    return pressed < 0 ? noAnswer : pressed;
}
