// Display modes on a private Xvfb screen of a known size (see with-xvfb.sh): an exact size is
// granted and a popup window then covers the screen; any other size is refused; and the process
// still ends by its signal after the layer's restore handler has run.
#include <gtest/gtest.h>

#include <vector>

#include <csignal>
#include <sys/resource.h>

#include "winapi_test_support.h"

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

// The signal handlers put the desktop mode back, then the signal ends the process as before.
[[noreturn]] void DieInFullscreen(int signalNumber)
{
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    StartPlatformTest();
    if (RequestMode(1024, 768, 16) != DISP_CHANGE_SUCCESSFUL) std::_Exit(3);
    HWND window = CreateTestWindow(WS_POPUP, 1024, 768, "dying");
    if (window == nullptr) std::_Exit(4);
    ShowWindow(window, SW_SHOW);
    raise(signalNumber);
    std::_Exit(5);  // not reached: the signal's own action ends the process
}

TEST(ExactScreenSignals, ProcessStillEndsByItsSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps SIGSEGV for its own crash report, which then ends the process.
    const std::vector<int> signalNumbers = {SIGINT, SIGTERM, SIGHUP, SIGABRT};
#else
    const std::vector<int> signalNumbers = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT};
#endif
    for (int signalNumber : signalNumbers) {
        EXPECT_EXIT(DieInFullscreen(signalNumber), testing::KilledBySignal(signalNumber), "")
            << signalNumber;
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
