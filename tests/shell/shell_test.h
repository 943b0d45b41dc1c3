// A fixture for tests of the shell on the real SDL2 layer: each case starts from the program's
// initial state, in the folder that holds the pictures, with question boxes answered by the
// layer's test seam (their default button) and recorded; whatever a case leaves open is closed
// for real afterwards.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <unistd.h>

#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "shell/render_window.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer::ResetViewerState();
        SeamReset();
        SeamAnswerAllBoxes(true);
        ASSERT_EQ(chdir(VIEWER_DATA_DIR), 0) << "the pictures are read from the working directory";
    }

    void TearDown() override
    {
        SeamReset();
        SeamAnswerAllBoxes(true);
        if (viewer::windowHandle != nullptr || SeamRegisteredClasses() > 0) {
            viewer::fullscreen = false;
            viewer::CloseRenderWindow();
        }
        SeamAnswerAllBoxes(false);
        SeamReset();
    }
};

// RunViewer for a case whose failure would be a loop that never ends: past the deadline (in
// seconds) the process ends itself with exit code 1 and says why, instead of hanging until the
// test runner's own time runs out. The deadline is far beyond what the case needs.
inline int RunViewerWithDeadline(unsigned seconds, const char* whyItWouldHang)
{
    static const char* why = nullptr;
    static size_t whyLength = 0;
    why = whyItWouldHang;
    whyLength = std::strlen(whyItWouldHang);
    struct sigaction action = {}, previous;
    action.sa_handler = [](int) {
        // Only async-signal-safe calls: the loop was interrupted anywhere.
        const char head[] = "\nFAILED: RunViewer did not end within its deadline: ";
        (void)!write(2, head, sizeof head - 1);
        (void)!write(2, why, whyLength);
        (void)!write(2, "\n", 1);
        _exit(1);
    };
    sigaction(SIGALRM, &action, &previous);
    alarm(seconds);
    int code = viewer::RunViewer(nullptr, nullptr, nullptr, 0);
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    return code;
}
