// The program's entry and its frame loop.
#include "shell/render_window.h"

#include "controls/key_commands.h"
#include "controls/viewer_state.h"
#include "scene/scene.h"
#include "shell/command_line.h"

namespace viewer {

namespace {

// The exit code of every end that follows a failure the user was told of in a message box, and
// of a failed re-opening: a script that started the program can tell it from a normal close (0)
// and from Escape (the last message's word parameter).
const int kFailureExitCode = 1;

// The message record of the loop. It lives for the whole run: the word parameter of the last
// message retrieved becomes the exit code.
MSG msg;

}  // namespace

int RunViewer(HINSTANCE, HINSTANCE, LPSTR, int)
{
    bool done = false;

    // --fullscreen and --window answer the question in advance; without them it is asked.
    if (startAnswer == kStartInWindow) {
        fullscreen = false;
    } else if (startAnswer == kAskAtStart &&
               MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?",
                           "Start FullScreen?", MB_YESNO | MB_ICONQUESTION) == IDNO) {
        fullscreen = false;
    }

    // Also when the user declined the windowed fallback: the program could not run as asked.
    if (!OpenRenderWindow("Project #3: Talvoren", 1024, 768, 16, fullscreen))
        return kFailureExitCode;

    while (!done) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                done = true;
            } else {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            continue;
        }

        // An idle iteration: draw (unless minimised), present, then apply the keys.
        if ((active && !RenderFrame()) || keys[VK_ESCAPE]) {
            done = true;
        } else {
            SwapBuffers(deviceContext);
            if (!ApplyKeyCommands()) return kFailureExitCode;  // re-opening failed; reported
            ReleaseTappedKeys();
        }
    }

    CloseRenderWindow();
    return static_cast<int>(msg.wParam);
}

}  // namespace viewer
