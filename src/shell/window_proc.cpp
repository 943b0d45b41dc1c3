// The render window's procedure: window messages become changes of the viewer state.
#include "shell/render_window.h"

#include "controls/viewer_state.h"
#include "scene/scene.h"

namespace viewer {

namespace {

// Bit 30 of a key message's long parameter: the key was already down before this message, so a
// key-down carrying it is an auto-repeat.
const LPARAM kKeyWasDown = LPARAM(1) << 30;

// Stores a key message into the key table. Codes past the table's end come only from messages
// that some other program posted, never from the keyboard: they are ignored.
//
// A release whose press the frame loop has not seen yet (a quick tap, or any tap while frames are
// slow) is held back until the loop has looked once, so that no press goes unnoticed. Only a new
// press counts as unseen: an auto-repeat (or any key-down of a key already in the table) leaves
// the mark as it was, so the release of a key held across looks takes effect at once, even when
// the last auto-repeat comes just before it.
void SetKey(WPARAM code, bool down, LPARAM longParam)
{
    if (code >= sizeof(keys) / sizeof(keys[0])) return;
    if (down) {
        if ((longParam & kKeyWasDown) == 0 && !keys[code]) keyDownUnseen[code] = true;
        keys[code] = true;
        keyReleaseDeferred[code] = false;
    } else if (keyDownUnseen[code]) {
        keyReleaseDeferred[code] = true;
    } else {
        keys[code] = false;
    }
}

}  // namespace

void ReleaseTappedKeys()
{
    for (size_t code = 0; code < sizeof(keys) / sizeof(keys[0]); ++code) {
        if (keyReleaseDeferred[code]) keys[code] = false;
        keyReleaseDeferred[code] = false;
        keyDownUnseen[code] = false;
    }
}

LRESULT CALLBACK ViewerWindowProc(HWND window, UINT message, WPARAM wordParam, LPARAM longParam)
{
    switch (message) {
    case WM_ACTIVATE:
        // Only a minimised window counts as inactive; losing the focus does not pause drawing.
        active = HIWORD(wordParam) == 0;
        return 0;

    case WM_SYSCOMMAND:
        // NOTE: compared whole, as the commands arrive; the low four bits are not masked off.
        if (wordParam == SC_SCREENSAVE || wordParam == SC_MONITORPOWER) return 0;
        break;

    case WM_CLOSE:
        // The window stays until the frame loop has ended and closes it.
        PostQuitMessage(0);
        return 0;

    case WM_KEYDOWN:
        SetKey(wordParam, true, longParam);
        return 0;

    case WM_KEYUP:
        SetKey(wordParam, false, longParam);
        return 0;

    case WM_SIZE:
        ResizeViewport(LOWORD(longParam), HIWORD(longParam));
        return 0;
    }
    return DefWindowProcA(window, message, wordParam, longParam);
}

}  // namespace viewer
