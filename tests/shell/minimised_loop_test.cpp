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

// Waits for the viewer's window to be on screen and drawing, unmaps it, holds Page Up for two
// seconds, then presses Escape, all sent to the window itself (an unmapped window has no keyboard
// focus).
const char* const kMinimiser = R"(
for i in $(seq 300); do
  w=$(xwininfo -root -children | awk '/"Project #3: Talvoren"/ {print $1; exit}')
  if [ -n "$w" ] && xwininfo -id "$w" | grep -q IsViewable; then break; fi
  w=""; sleep 0.1
done
[ -n "$w" ] || exit 1
sleep 1  # a few frames first: opening goes on for a while after the window is shown
xdotool windowunmap "$w"
sleep 0.5
xdotool keydown --window "$w" Prior; sleep 2; xdotool keyup --window "$w" Prior
sleep 0.3
xdotool keydown --window "$w" Escape
# The window may be gone: then the key is let go of on the server (a key left down there would
# repeat into the next test's window).
sleep 0.3; xdotool keyup --window "$w" Escape 2>/dev/null || xdotool keyup Escape
)";

using MinimisedLoop = ShellTest;

TEST_F(MinimisedLoop, NoFramesWhileMinimisedButHeldKeysAndEscapeStillWork)
{
    const pid_t minimiser = StartScript(kMinimiser);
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
