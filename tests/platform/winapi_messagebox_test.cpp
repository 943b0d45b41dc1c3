// Message boxes for real: SDL's box on the X server, answered with real key presses; closed
// without an answer; and with no display at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "winapi_test_support.h"

namespace {

TEST(MessageBoxKind, IconBitsChooseTheKind)
{
    struct Row {
        UINT type;
        Uint32 kind;
    };
    const Row rows[] = {
        {MB_OK | MB_ICONSTOP, SDL_MESSAGEBOX_ERROR},
        {MB_OK | MB_ICONEXCLAMATION, SDL_MESSAGEBOX_WARNING},
        {MB_OK | MB_ICONINFORMATION, SDL_MESSAGEBOX_INFORMATION},
        {MB_YESNO | MB_ICONQUESTION, SDL_MESSAGEBOX_INFORMATION},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
         SDL_MESSAGEBOX_WARNING},  // other bits masked
        {MB_OK, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(winapi_detail::MessageBoxKindFor(row.type), row.kind) << row.type;
}

// The box's X window and its centre, found from outside among the top-level windows.
struct FoundBox {
    std::string id;
    int centreX = 0;
    int centreY = 0;
};

// True when a box with that caption is on screen (mapped, so it can take keys).
bool FindShownBox(const std::string& caption, FoundBox* box)
{
    std::regex line("(0x[0-9a-f]+) \"" + caption +
                    "\".* ([0-9]+)x([0-9]+)\\+-?[0-9]+\\+-?[0-9]+ +\\+(-?[0-9]+)\\+(-?[0-9]+)");
    std::string tree = RunCommand("xwininfo -root -tree");
    std::smatch match;
    if (!std::regex_search(tree, match, line)) return false;
    box->id = match[1];
    box->centreX = std::stoi(match[4]) + std::stoi(match[2]) / 2;
    box->centreY = std::stoi(match[5]) + std::stoi(match[3]) / 2;
    return RunCommand("xwininfo -id " + box->id).find("IsViewable") != std::string::npos;
}

constexpr int kBoxTookTheAction = 0;
constexpr int kBoxNeverShown = 3;
constexpr int kBoxClosedInstead = 4;

// Acts on the box with that caption until it is gone; runs in the driver process. A key that
// reaches the box before it has the pointer is lost, so the action is repeated while the box
// stays. If the keys never get through, the box is closed, so that the test fails instead of
// hanging.
int DriveBox(const std::string& caption, const std::string& action)
{
    bool shown = false;
    for (int attempt = 0; attempt < 150; ++attempt) {
        FoundBox box;
        if (!FindShownBox(caption, &box)) {
            if (shown) return kBoxTookTheAction;
        } else {
            shown = true;
            if (action == "windowkill") {
                system(("xdotool windowkill " + box.id).c_str());
            } else {
                // Without a window manager the box takes keys only under the pointer, and only
                // while it has the focus (which an earlier client may have left on None by
                // destroying its focused window).
                system(("xdotool windowfocus " + box.id + " mousemove " +
                        std::to_string(box.centreX + attempt % 7) + " " +
                        std::to_string(box.centreY) + " " + action)
                           .c_str());
            }
        }
        usleep(100 * 1000);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        FoundBox box;
        if (!FindShownBox(caption, &box)) return shown ? kBoxClosedInstead : kBoxNeverShown;
        system(("xdotool windowkill " + box.id).c_str());
        usleep(100 * 1000);
    }
    return kBoxClosedInstead;
}

TEST(MessageBoxShown, AnsweredWithRealKeys)
{
    SeamReset();
    struct Row {
        const char* caption;
        UINT type;
        const char* action;  // xdotool command for the box
        int answer;
    };
    const Row rows[] = {
        {"Box Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES},
        {"Box Second", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, "key Return", IDNO},
        {"Box Escape", MB_YESNO | MB_ICONQUESTION, "key Escape", IDNO},
        {"Box OK", MB_OK | MB_ICONEXCLAMATION, "key Return", IDOK},
        {"Box OK Escape", MB_OK | MB_ICONSTOP, "key Escape", IDOK},
        {"Box Closed", MB_YESNO | MB_ICONQUESTION, "windowkill", IDNO},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        // The box is driven from another process, not a thread: SDL shows its box in a forked
        // child, and a fork taken while a second thread holds an allocator or Xlib lock can
        // leave that child stuck for good.
        pid_t driver = fork();
        ASSERT_NE(driver, -1);
        if (driver == 0) _exit(DriveBox(row.caption, row.action));
        int answer = MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", row.caption,
                                 row.type);
        int status = 0;
        waitpid(driver, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), kBoxNeverShown) << "the box did not appear";
        EXPECT_EQ(WEXITSTATUS(status), kBoxTookTheAction)
            << "the keys never got through; it was closed";
        EXPECT_EQ(answer, row.answer);
    }
    EXPECT_EQ(SeamMessageBoxes().size(), sizeof rows / sizeof rows[0]);
}

// Runs in a fresh process (the death-test child) with no display reachable.
[[noreturn]] void AskWithoutDisplay(UINT type)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::exit(MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                          type));
}

TEST(MessageBoxWithoutDisplay, PrintsCaptionAndTextAndAnswersNo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AskWithoutDisplay(MB_YESNO | MB_ICONQUESTION), testing::ExitedWithCode(IDNO),
                "Start FullScreen\\?: Would You Like To Run In Fullscreen Mode\\?");
    EXPECT_EXIT(AskWithoutDisplay(MB_OK | MB_ICONEXCLAMATION), testing::ExitedWithCode(IDOK),
                "Start FullScreen\\?: Would You");
}

}  // namespace
