// Display modes on a private Xvfb screen of a known size (see with-xvfb.sh): an exact size is
// granted and a popup window then covers the screen; any other size is refused; and no signal
// handler is installed for the mode.
#include <gtest/gtest.h>

#include <vector>

#include <csignal>

#include "test_support.h"

namespace {

LONG RequestMode(DWORD width, DWORD height, DWORD bits, DWORD flags = CDS_FULLSCREEN)
{
    DEVMODEA dmScreenSettings = {};
    dmScreenSettings.dmSize = sizeof(dmScreenSettings);
    dmScreenSettings.dmPelsWidth = width;
    dmScreenSettings.dmPelsHeight = height;
    dmScreenSettings.dmBitsPerPel = bits;
    dmScreenSettings.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsA(&dmScreenSettings, flags);
}

void ExpectScreen(int width, int height)
{
    ASSERT_TRUE(winapi_detail::EnsureVideo());
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_EQ(desktop.w, width) << "run through with-xvfb.sh " << width << "x" << height;
    ASSERT_EQ(desktop.h, height);
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatformTest(); }
    void TearDown() override
    {
        ChangeDisplaySettingsA(nullptr, 0);
        FinishPlatformTest(windows);
    }
    std::vector<HWND> windows;
};

using ExactScreen = DisplayTest;
using LargerScreen = DisplayTest;

TEST_F(ExactScreen, OnlyTheScreensSizeIsGranted)
{
    ExpectScreen(1024, 768);
    struct Row {
        DWORD width, height, bits;
        LONG result;
    };
    const Row rows[] = {
        {1024, 768, 16, DISP_CHANGE_SUCCESSFUL},  // served at the server's 24 bits
        {1024, 768, 24, DISP_CHANGE_SUCCESSFUL}, {1024, 768, 32, DISP_CHANGE_SUCCESSFUL},
        {1024, 768, 48, DISP_CHANGE_BADMODE},    {640, 480, 16, DISP_CHANGE_BADMODE},
        {1280, 1024, 16, DISP_CHANGE_BADMODE},   {1023, 768, 16, DISP_CHANGE_BADMODE},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RequestMode(row.width, row.height, row.bits), row.result)
            << row.width << "x" << row.height << "x" << row.bits;
        EXPECT_EQ(RequestMode(row.width, row.height, row.bits, CDS_TEST), row.result);
    }
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(ExactScreen, TheSeamsDisplayRefusesLowDepthsButNotARequestWithoutOne)
{
    ExpectScreen(1024, 768);
    SeamRefuseDepthsBelow(32);
    EXPECT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_BADMODE);
    EXPECT_EQ(RequestMode(1024, 768, 24), DISP_CHANGE_BADMODE);
    EXPECT_EQ(RequestMode(1024, 768, 32), DISP_CHANGE_SUCCESSFUL);
    DEVMODEA sizeOnly = {};
    sizeOnly.dmSize = sizeof(sizeOnly);
    sizeOnly.dmPelsWidth = 1024;
    sizeOnly.dmPelsHeight = 768;
    sizeOnly.dmBitsPerPel = 16;  // not named in the field mask: ignored
    sizeOnly.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    EXPECT_EQ(ChangeDisplaySettingsA(&sizeOnly, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    sizeOnly.dmPelsWidth = 640;
    EXPECT_EQ(ChangeDisplaySettingsA(&sizeOnly, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    SeamReset();
    EXPECT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(ExactScreen, PopupAfterTheModeChangeCoversTheScreen)
{
    ExpectScreen(1024, 768);
    ASSERT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
    HWND window = CreateTestWindow(WS_POPUP, 1024, 768, "fullscreen");
    ASSERT_NE(window, nullptr);
    windows.push_back(window);
    ShowWindow(window, SW_SHOW);
    PumpPending();
    const ReceivedMessage* size = FindReceived(WM_SIZE, SIZE_RESTORED);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->lParam, MAKELPARAM(1024, 768));
    unsigned long xWindow = XWindowOf(window);
    EXPECT_EQ(XwininfoField(xWindow, "Absolute upper-left X"), 0);
    EXPECT_EQ(XwininfoField(xWindow, "Absolute upper-left Y"), 0);
    EXPECT_EQ(XwininfoField(xWindow, "Width"), 1024);
    EXPECT_EQ(XwininfoField(xWindow, "Height"), 768);
    EXPECT_EQ(XwininfoField(xWindow, "Border width"), 0);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

// The layer installs no signal handlers for the display mode: a handler could only restore it
// with X and SDL calls, which can deadlock inside a signal handler (the mode watcher restores
// it instead). Every signal that ends a program keeps the action it had before the mode change.
TEST_F(ExactScreen, SignalsKeepTheirActionsThroughAModeChange)
{
    ExpectScreen(1024, 768);
    const int signalNumbers[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGABRT, SIGBUS,  SIGFPE, SIGPIPE};
    struct sigaction before[sizeof signalNumbers / sizeof signalNumbers[0]];
    for (size_t i = 0; i < sizeof signalNumbers / sizeof signalNumbers[0]; ++i)
        sigaction(signalNumbers[i], nullptr, &before[i]);
    ASSERT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_SUCCESSFUL);
    HWND window = CreateTestWindow(WS_POPUP, 1024, 768, "fullscreen");
    ASSERT_NE(window, nullptr);
    windows.push_back(window);
    ShowWindow(window, SW_SHOW);
    PumpPending();
    for (size_t i = 0; i < sizeof signalNumbers / sizeof signalNumbers[0]; ++i) {
        struct sigaction now;
        sigaction(signalNumbers[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << signalNumbers[i];
    }
}

TEST_F(LargerScreen, SmallerModeIsRefusedSoTheFallbackIsAsked)
{
    ExpectScreen(1280, 1024);
    EXPECT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_BADMODE);
    EXPECT_EQ(RequestMode(640, 480, 16), DISP_CHANGE_BADMODE);
    EXPECT_EQ(RequestMode(1280, 1024, 16), DISP_CHANGE_SUCCESSFUL);
    // After a refusal nothing was chosen: a popup is a plain window of its own size.
    ChangeDisplaySettingsA(nullptr, 0);
    EXPECT_EQ(RequestMode(1024, 768, 16), DISP_CHANGE_BADMODE);
    HWND window = CreateTestWindow(WS_POPUP, 640, 480, "no mode");
    ASSERT_NE(window, nullptr);
    windows.push_back(window);
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(XwininfoField(XWindowOf(window), "Width"), 640);
}

}  // namespace
