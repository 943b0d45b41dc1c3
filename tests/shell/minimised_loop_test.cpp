// The frame loop while the window is minimised, on the real layer under Xvfb: another process
// unmaps the window (what minimising does without a window manager), holds Page Up over it for a
// while, then presses Escape. No frame may be drawn meanwhile, but every idle iteration still
// applies the held key, and Escape still ends the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "shell/render_window.h"
#include "script_process.h"
#include "shell_test.h"

using namespace viewer;

namespace {

// Waits for the viewer's window to draw, unmaps it, holds Page Up for two seconds, then presses
// Escape, all sent to the window itself (an unmapped window has no keyboard focus). The server
// has unmapped the window before the keys come, and its events reach the viewer in that order:
// the viewer knows it is minimised before it sees Page Up.
const char* const kMinimiser = R"(
viewer_window 3
xdotool windowunmap "$w"
until xwininfo -id "$w" | grep -q IsUnMapped; do sleep 0.05; done
xdotool keydown --window "$w" Prior sleep 2 keyup --window "$w" Prior
tap_escape
)";

using MinimisedLoop = ShellTest;

TEST_F(MinimisedLoop, NoFramesWhileMinimisedButHeldKeysAndEscapeStillWork)
{
    const pid_t minimiser = StartViewerScript(kMinimiser);
    ASSERT_NE(minimiser, -1);

    SeamQueueAnswer(IDNO);
    const int exitCode = RunViewer(nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(ScriptSucceeded(minimiser)) << "the minimiser could not run";

    EXPECT_EQ(exitCode, 27) << "ended by Escape, the last message being the key's own";
    EXPECT_FALSE(active) << "the window was still minimised at the end";

    // Page Up moved the scene once per idle iteration while it was held, all of them while
    // minimised. Had those iterations drawn, there would be at least as many frames.
    const long heldIterations = std::lround((-12.0f - viewDistance) / 0.02f);
    const long frames = std::lround(viewer::clock / clockStep);
    EXPECT_GT(heldIterations, 20) << "the held key applied while minimised";
    EXPECT_LT(frames, heldIterations) << frames << " frames drawn";
    EXPECT_GT(frames, 0) << "frames were drawn before the window was minimised";
    std::printf("%ld frames drawn, %ld held iterations while minimised\n", frames, heldIterations);
}

}  // namespace
