// MessageBoxA over SDL's message box, or over standard error when no box can be shown.
#include <cstdio>

#include "platform/winapi_internal.h"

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
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // SDL reports a box closed without an answer as a failure too; either way the text
        // goes to standard error, in case the box never appeared.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return noAnswer;
    }
    return pressed < 0 ? noAnswer : pressed;
}
