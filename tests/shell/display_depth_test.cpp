// Fullscreen on a display that refuses every mode below 32 bits per pixel, as Windows 8 and later
// refuse them to a program whose manifest names those versions: the program's 16-bit request is
// then served at the display's own depth, at the start and after F1 alike, and only a size the
// display lacks leads to the windowed fallback question, whose cause line names what was refused
// last. A failure that is not a refused mode is not tried again at another depth. Each group runs
// on a private Xvfb screen of its own size, or without a display (see CMakeLists.txt):
// Screen1024x768 for the start, Screen640x480 for the toggle, NoDisplay for a change that fails.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/key_commands.h"
#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "shell/render_window.h"
#include "shell_test.h"

using namespace viewer;

namespace {

const char* const kTitle = "Project #3: Talvoren";
const char* const kFallbackCaption = "Vexa GL";

// The 1024x768 screen's cases, each run twice: on a display that takes 16 bits, and on one that
// refuses every depth below 32.
class Screen1024x768 : public ShellTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SeamRefuseDepthsBelow(GetParam());
    }
};
using Screen640x480 = ShellTest;
using NoDisplay = ShellTest;

bool Called(const char* name)
{
    const std::vector<std::string>& log = SeamCallLog();
    return std::find(log.begin(), log.end(), name) != log.end();
}

std::vector<std::string> BoxCaptions()
{
    std::vector<std::string> captions;
    for (const RecordedMessageBox& box : SeamMessageBoxes()) captions.push_back(box.caption);
    return captions;
}

// The size of the viewport that opening set, which is the window's client size.
std::pair<int, int> ViewportSize()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return {viewport[2], viewport[3]};
}

TEST_P(Screen1024x768, FullscreenRunsAtTheDisplaysDepth)
{
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1024, 768, 16, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing went wrong";
    EXPECT_TRUE(SeamMessageBoxes().empty())
        << "no fallback question: the display has 1024 x 768 (run on a screen of that size)";
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(ViewportSize(), std::make_pair(1024, 768));
    EXPECT_TRUE(Called("ShowCursor(FALSE)")) << "the fullscreen window hides the cursor";
    CloseRenderWindow();
    EXPECT_EQ(SeamLiveWindows(), 0);
}

TEST_P(Screen1024x768, YesAtTheStartRunsTheLoopFullscreen)
{
    PostQuitMessage(0);  // the loop ends at its first message
    EXPECT_EQ(RunViewer(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>{"Start FullScreen?"});
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(SeamLiveWindows(), 0);
    EXPECT_EQ(SeamRegisteredClasses(), 0);
}

// Neither the 16-bit request nor the one at the display's depth fits 1280 x 1024 into this
// 1024 x 768 monitor: the fallback question comes, and the cause is the size, whatever the depth.
TEST_P(Screen1024x768, ASizeTheDisplayLacksAsksForAWindowAndYesGivesOne)
{
    SeamQueueAnswer(IDYES);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1280, 1024, 16, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "Yes: the window serves";
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>{kFallbackCaption});
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(ViewportSize(), std::make_pair(1280, 1024));
    EXPECT_FALSE(Called("ShowCursor(FALSE)"));
    CloseRenderWindow();
}

TEST_P(Screen1024x768, ASizeTheDisplayLacksAsksForAWindowAndNoNamesTheSize)
{
    SeamQueueAnswer(IDNO);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenRenderWindow(kTitle, 1280, 1024, 16, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "torus-viewer: no 1280x1024 display mode: the primary monitor, 1024x768, cannot "
              "hold 1280x1024, and the windowed mode was declined\n");
    EXPECT_EQ(BoxCaptions(), (std::vector<std::string>{kFallbackCaption, "ERROR"}));
}

INSTANTIATE_TEST_SUITE_P(Depths, Screen1024x768, testing::Values(0, 32),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Taking16Bits")
                                                    : std::string("RefusingBelow32Bits");
                         });

TEST_F(Screen640x480, F1ToFullscreenRunsAtTheDisplaysDepth)
{
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1024, 768, 16, false));
    SeamReset();
    SeamAnswerAllBoxes(true);
    SeamRefuseDepthsBelow(32);

    testing::internal::CaptureStderr();
    keys[VK_F1] = true;
    ASSERT_TRUE(ApplyKeyCommands());
    EXPECT_TRUE(SeamMessageBoxes().empty()) << "no fallback question (run on a 640 x 480 screen)";
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(ViewportSize(), std::make_pair(640, 480));
    EXPECT_TRUE(Called("ShowCursor(FALSE)"));
    EXPECT_EQ(SeamLiveWindows(), 1);

    // And back to a window, which ends the emulated display.
    keys[VK_F1] = true;
    ASSERT_TRUE(ApplyKeyCommands());
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(ViewportSize(), std::make_pair(640, 480));
    EXPECT_TRUE(Called("ChangeDisplaySettingsA(restore)"));
    EXPECT_TRUE(Called("ShowCursor(TRUE)"));
    EXPECT_TRUE(SeamMessageBoxes().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Without a display the change fails for want of one, not for its mode: the 16-bit request is
// the only one made, and the cause line gives the platform's reason for it.
TEST_F(NoDisplay, AChangeThatFailsForAnotherReasonIsNotTriedAtAnotherDepth)
{
    SeamQueueAnswer(IDNO);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenRenderWindow(kTitle, 1024, 768, 16, true));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("torus-viewer: the display could not be switched to 1024x768 at 16 bits "
                         "per pixel: no display: DISPLAY is not set",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find(", and the windowed mode was declined\n"), std::string::npos) << said;
    EXPECT_EQ(BoxCaptions(), (std::vector<std::string>{kFallbackCaption, "ERROR"}));
}

}  // namespace
