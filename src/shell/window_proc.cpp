// The render window's procedure: window messages become changes of the viewer state.
#include "shell/render_window.h"

#include "controls/viewer_state.h"
#include "scene/scene.h"

namespace viewer {

// Stores a key message into the key table. Codes past the table's end come only from messages
// that some other program posted, never from the keyboard: they are ignored.
//
// A release whose press the frame loop has not seen yet (a quick tap, or any tap while frames are
// slow) is held back until the loop has looked once, so that no press goes unnoticed.
static void SetKey(WPARAM code, bool down)
{
    if (code >= sizeof(keys) / sizeof(keys[0])) return;
    if (down) {
        keys[code] = true;
        keyDownUnseen[code] = true;
        keyReleaseDeferred[code] = false;
    } else if (keyDownUnseen[code]) {
        keyReleaseDeferred[code] = true;
    } else {
        keys[code] = false;
    }
}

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
        SetKey(wordParam, true);
        return 0;

    case WM_KEYUP:
        SetKey(wordParam, false);
        return 0;

    case WM_SIZE:
        ResizeViewport(LOWORD(longParam), HIWORD(longParam));
        return 0;
    }
    return DefWindowProcA(window, message, wordParam, longParam);
}

}  // namespace viewer
