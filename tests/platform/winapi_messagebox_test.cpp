// Message boxes for real: SDL's box on the X server, answered with real key presses; closed
// without an answer; and with no display at all.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <regex>
#include <thread>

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
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, SDL_MESSAGEBOX_WARNING},  // other bits masked
        {MB_OK, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(winapi_detail::MessageBoxKindFor(row.type), row.kind) << row.type;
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
        std::atomic<bool> answered(false);
        std::atomic<bool> shown(false);
        // Acts on the box until it is gone: a key that reaches the box before it has the
        // pointer is lost, so the action is repeated while the box stays.
        std::thread driver([&] {
            for (int attempt = 0; attempt < 150 && !answered; ++attempt) {
                FoundBox box;
                if (FindShownBox(row.caption, &box)) {
                    shown = true;
                    std::string action = row.action;
                    if (action == "windowkill") {
                        system(("xdotool windowkill " + box.id).c_str());
                    } else {
                        // Without a window manager the box takes keys only under the pointer, and
                        // only while it has the focus (which an earlier client may have left on
                        // None by destroying its focused window).
                        system(("xdotool windowfocus " + box.id + " mousemove " +
                                std::to_string(box.centreX + attempt % 7) + " " +
                                std::to_string(box.centreY) + " " + action)
                                   .c_str());
                    }
                }
                SDL_Delay(100);
            }
            // The keys never got through: close the box so the test fails instead of hanging.
            for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
                FoundBox box;
                if (FindShownBox(row.caption, &box)) system(("xdotool windowkill " + box.id).c_str());
                SDL_Delay(100);
            }
        });
        int answer = MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", row.caption, row.type);
        answered = true;
        driver.join();
        EXPECT_TRUE(shown);
        EXPECT_EQ(answer, row.answer) << "the box did not take the key (it was closed instead)";
    }
    EXPECT_EQ(SeamMessageBoxes().size(), sizeof rows / sizeof rows[0]);
}

// Runs in a fresh process (the death-test child) with no display reachable.
[[noreturn]] void AskWithoutDisplay(UINT type)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::exit(MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", type));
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
