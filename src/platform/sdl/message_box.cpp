// MessageBoxA: a GTK dialog shown by the dialog program (dialog_program.cpp); where that program
// cannot ask, SDL's own box; and where no box can be shown at all, the caption and text on
// standard error.
#include <cstdio>

#include "platform/sdl/layer.h"
#include "platform/sdl/lifetime.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/seam.h"

using winapi_detail::MessageBoxButtons;

namespace {

// SDL's own box: the button pressed, or -1 when it was closed without an answer or could not be
// shown (its text then goes to standard error too, in case it never appeared). SDL 2.26 shows
// its X11 box and, where that fails or is destroyed by another client, runs zenity where it is
// installed: either is SDL's box here. Where neither could ask, nobody has answered: the reason
// is recorded, and said.
int AskInSdlBox(HWND owner, const char* text, const char* caption, UINT type,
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
    box.flags = winapi_detail::IconFor(type).sdlKind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = ownerWindow != nullptr ? ownerWindow->sdlWindow : nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons.count;
    box.buttons = buttonData;
    int pressed = -1;
    // A box a person closed without an answer is button -1; a failure is a box that could not
    // be shown, or was destroyed, with no zenity to ask instead.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        winapi_detail::RecordSdlFailure("SDL's box could not ask");
        winapi_detail::SayOnStandardError("no box can be shown: %s", LastFailure());
        pressed = -1;
    }
    if (pressed < 0) std::fprintf(stderr, "%s: %s\n", caption, text);
    return pressed;
}

}  // namespace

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

MessageBoxIcon IconFor(UINT type)
{
    // SDL has no question kind; a question is information that wants an answer.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return {SDL_MESSAGEBOX_ERROR, "error"};
    case MB_ICONEXCLAMATION:
        return {SDL_MESSAGEBOX_WARNING, "warning"};
    case MB_ICONASTERISK:
        return {SDL_MESSAGEBOX_INFORMATION, "information"};
    case MB_ICONQUESTION:
        return {SDL_MESSAGEBOX_INFORMATION, "question"};
    default:
        return {0, nullptr};
    }
}

}  // namespace winapi_detail

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    using namespace winapi_detail;
    MessageBoxButtons buttons = ButtonsFor(type);
    int seamAnswer =
        PLATFORM_SEAM_ANSWER(owner, text, caption, type, buttons.ids[buttons.defaultIndex]);
    if (seamAnswer != 0) return seamAnswer;
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "Error";

    ClearFailure();
    // With no display (a terminal without X, SDL on its offscreen driver) a person can still
    // read why the program stops. Where a display was named and video could not start on it,
    // the reason comes first: nobody was asked, and the caller learns it from the record.
    if (!HaveRealDisplay()) {
        const char* unreachable = VideoStartFailure();
        if (*unreachable != '\0') SayOnStandardError("no box can be shown: %s", unreachable);
        RecordFailure("no box can be shown");
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return buttons.noAnswer;
    }

    int pressed = -1;
    if (!AskInDialog(caption, text, type, buttons, &pressed)) {
        ClearFailure();
        pressed = AskInSdlBox(owner, text, caption, type, buttons);
    }
    PLATFORM_SEAM_NOTE_BOX_REPORT(pressed);
    for (int i = 0; i < buttons.count; ++i) {
        if (pressed == buttons.ids[i]) return pressed;
    }
    return buttons.noAnswer;
}
