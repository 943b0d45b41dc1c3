// Fullscreen on a display that refuses every mode below 32 bits per pixel, as Windows 8 and later
// refuse them to a program whose manifest names those versions: the program's 16-bit request is
// then served at the display's own depth, at the start and after F1 alike, and only a size the
// display lacks leads to the windowed fallback question. Each group runs on a private Xvfb screen
// of its own size (see CMakeLists.txt): Screen1024x768 for the start, Screen640x480 for the toggle.
#include <gtest/gtest.h>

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

using Screen1024x768 = ShellTest;
using Screen640x480 = ShellTest;

long CountCalls(const char* name)
{
    const std::vector<std::string>& log = SeamCallLog();
    return std::count(log.begin(), log.end(), name);
}

std::vector<std::string> BoxCaptions()
{
    std::vector<std::string> captions;
    for (const RecordedMessageBox& box : SeamMessageBoxes()) captions.push_back(box.caption);
    return captions;
}

TEST_F(Screen1024x768, YesAtTheStartRunsFullscreenAtTheDisplaysDepth)
{
    const struct {
        int refuseBelow;  // 0: the display takes 16 bits
        long modeRequests;
    } rows[] = {{0, 1}, {32, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "refusing depths below " << row.refuseBelow);
        ResetViewerState();
        SeamReset();
        SeamAnswerAllBoxes(true);  // Yes to the start question
        SeamRefuseDepthsBelow(row.refuseBelow);
        PostQuitMessage(0);  // the loop ends at its first message
        EXPECT_EQ(RunViewer(nullptr, nullptr, nullptr, 0), 0);
        EXPECT_EQ(BoxCaptions(), std::vector<std::string>{"Start FullScreen?"})
            << "no fallback question: the display has 1024 x 768 (run on a screen of that size)";
        EXPECT_TRUE(fullscreen);
        EXPECT_EQ(CountCalls("ChangeDisplaySettingsA"), row.modeRequests);
        EXPECT_EQ(CountCalls("ShowCursor(FALSE)"), 1) << "the fullscreen window hides the cursor";
        EXPECT_EQ(CountCalls("ChangeDisplaySettingsA(restore)"), 1);
        EXPECT_EQ(SeamLiveWindows(), 0);
        EXPECT_EQ(SeamRegisteredClasses(), 0);
    }
}

TEST_F(Screen1024x768, ASizeTheDisplayLacksStillAsksForAWindow)
{
    // Neither the 16-bit request nor the one at the display's depth fits 1280 x 1024 into this
    // 1024 x 768 monitor.
    SeamRefuseDepthsBelow(32);
    SeamQueueAnswer(IDYES);
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1280, 1024, 16, true));
    EXPECT_EQ(BoxCaptions(), std::vector<std::string>{"Vexa GL"});
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(CountCalls("ChangeDisplaySettingsA"), 2);
    EXPECT_EQ(CountCalls("ShowCursor(FALSE)"), 0);
    CloseRenderWindow();
    EXPECT_EQ(CountCalls("ChangeDisplaySettingsA(restore)"), 0);
}

TEST_F(Screen640x480, F1ToFullscreenRunsAtTheDisplaysDepth)
{
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1024, 768, 16, false));
    SeamReset();
    SeamAnswerAllBoxes(true);
    SeamRefuseDepthsBelow(32);

    keys[VK_F1] = true;
    ASSERT_TRUE(ApplyKeyCommands());
    EXPECT_TRUE(SeamMessageBoxes().empty()) << "no fallback question (run on a 640 x 480 screen)";
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(CountCalls("ChangeDisplaySettingsA"), 2);
    EXPECT_EQ(CountCalls("ShowCursor(FALSE)"), 1);
    EXPECT_EQ(SeamLiveWindows(), 1);

    // And back to a window, which ends the emulated display.
    keys[VK_F1] = true;
    ASSERT_TRUE(ApplyKeyCommands());
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(CountCalls("ChangeDisplaySettingsA(restore)"), 1);
    EXPECT_EQ(CountCalls("ShowCursor(TRUE)"), 1);
    EXPECT_TRUE(SeamMessageBoxes().empty());
}

}  // namespace
