// Windows of the Win32 subset on a real X server: sizes, title, the messages of creation,
// showing, minimising and closing, and the refusals for handles the layer does not hold.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatformTest(); }
    void TearDown() override { FinishPlatformTest(windows); }
    // Keeps the handle so that TearDown destroys the window even when an assertion ends the test
    // early. A test that destroys a window itself must take its handle out of the list again.
    HWND Open(DWORD style, int width, int height, const char* title)
    {
        HWND window = CreateTestWindow(style, width, height, title);
        if (window != nullptr) windows.push_back(window);
        return window;
    }
    std::vector<HWND> windows;
};

struct ClientAreaCase {
    DWORD style;
    int width;
    int height;
};

TEST_F(WindowTest, AdjustedRectangleGivesExactlyTheAskedClientArea)
{
    const ClientAreaCase cases[] = {
        {WS_OVERLAPPEDWINDOW, 1024, 768},
        {WS_OVERLAPPEDWINDOW, 640, 480},
        {WS_POPUP, 640, 480},  // no mode chosen: a plain borderless window
    };
    for (const ClientAreaCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.style << std::dec << " " << c.width << "x" << c.height);
        HWND window = Open(c.style, c.width, c.height, "Project #3: Talvoren");
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        PlatformWindow* record = winapi_detail::LookUpWindow(window);
        int w = 0, h = 0;
        SDL_GetWindowSize(record->sdlWindow, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The size is asked twice, from SDL and from the X server, so a size that SDL merely
        // remembers does not pass.
        unsigned long xWindow = XWindowOf(window);
        ASSERT_NE(xWindow, 0u);
        EXPECT_EQ(XwininfoField(xWindow, "Width"), c.width);
        EXPECT_EQ(XwininfoField(xWindow, "Height"), c.height);
        std::string info = RunCommand("xwininfo -id " + std::to_string(xWindow));
        EXPECT_NE(info.find("\"Project #3: Talvoren\""), std::string::npos) << info;
        EXPECT_STREQ(SDL_GetWindowTitle(record->sdlWindow), "Project #3: Talvoren");
        bool resizable = (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_RESIZABLE) != 0;
        // WS_OVERLAPPEDWINDOW contains WS_THICKFRAME and WS_POPUP does not, so the first two
        // windows must be resizable and the third must not.
        EXPECT_EQ(resizable, (c.style & WS_THICKFRAME) != 0);
    }
}

TEST_F(WindowTest, CreatingAndShowingSendSizeAndActivationAtOnceAndTheSizeAgainAtTheNextPump)
{
    HWND window = Open(WS_OVERLAPPEDWINDOW, 1024, 768, "sync");
    ASSERT_NE(window, nullptr);
    // Nothing pumped yet: what arrived came during the call itself.
    ASSERT_EQ(CountReceived(WM_SIZE), 1);
    const ReceivedMessage* size = FindReceived(WM_SIZE, SIZE_RESTORED);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->window, window);
    EXPECT_EQ(LOWORD(size->lParam), 1024);
    EXPECT_EQ(HIWORD(size->lParam), 768);
    EXPECT_EQ(CountReceived(WM_ACTIVATE), 0);

    EXPECT_FALSE(ShowWindow(window, SW_SHOW));  // was hidden
    ASSERT_EQ(CountReceived(WM_ACTIVATE), 1);
    // The low word is the activation state and the high word the minimised flag, here 0.
    EXPECT_NE(FindReceived(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0)), nullptr);
    EXPECT_EQ(CountReceived(WM_SIZE), 2);
    EXPECT_TRUE(SetForegroundWindow(window));

    // The first pump after showing sends the real client size once more: a window manager may
    // have sized the window while it was shown, and the program has sized its viewport to what
    // it asked for since. That message comes last, after anything the program did meanwhile.
    size_t afterShow = received.size();
    PeekMessageA(nullptr, nullptr, 0, 0, PM_NOREMOVE);  // a null record pumps nothing
    EXPECT_EQ(CountReceived(WM_SIZE), 2);
    MSG msg;
    // Even a peek that removes nothing pumps: the size goes straight to the procedure during the
    // call. It is the third, after one from creation and one from ShowWindow.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const ReceivedMessage* again = FindReceived(WM_SIZE, SIZE_RESTORED, afterShow);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->lParam, MAKELPARAM(1024, 768));
    EXPECT_EQ(CountReceived(WM_SIZE), 3);

    // SDL's own reports of the same state, arriving later, are not delivered again.
    ASSERT_TRUE(FocusAndWait(window));
    // Gives SDL's late focus and size events time to arrive, so that a repeated message would show
    // up in the counts.
    PumpPending();
    EXPECT_EQ(CountReceived(WM_ACTIVATE), 1);
    EXPECT_EQ(CountReceived(WM_SIZE), 3);
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));  // was visible: nothing new
    EXPECT_EQ(CountReceived(WM_ACTIVATE), 1);
}

TEST_F(WindowTest, UnmappingMinimisesAndMappingRestores)
{
    HWND window = Open(WS_OVERLAPPEDWINDOW, 640, 480, "minimise");
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(FocusAndWait(window));
    // The reports caused by showing must be drained before the mark is taken, or a late activation
    // would be counted as part of the minimising.
    PumpPending();
    std::string xWindow = std::to_string(XWindowOf(window));

    size_t before = received.size();
    ASSERT_EQ(system(("xdotool windowunmap --sync " + xWindow).c_str()), 0);
    ASSERT_TRUE(
        PumpUntil([&] { return FindReceived(WM_SIZE, SIZE_MINIMIZED, before) != nullptr; }));
    const ReceivedMessage* minimisedSize = FindReceived(WM_SIZE, SIZE_MINIMIZED, before);
    EXPECT_EQ(minimisedSize->lParam, MAKELPARAM(0, 0));
    // A high word of 1 says that the window is minimised as it loses activation.
    const ReceivedMessage* deactivated =
        FindReceived(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), before);
    ASSERT_NE(deactivated, nullptr);
    // Both pointers lead into the same vector and nothing is pumped between the two searches, so
    // the lower address is the earlier message.
    EXPECT_LT(deactivated, minimisedSize);  // activation first, as Windows sends them
    EXPECT_EQ(FindReceived(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), before), nullptr);

    // A new mark is needed because creating and showing have already recorded sizes with
    // SIZE_RESTORED.
    before = received.size();
    ASSERT_EQ(system(("xdotool windowmap --sync " + xWindow).c_str()), 0);
    ASSERT_TRUE(PumpUntil([&] { return FindReceived(WM_SIZE, SIZE_RESTORED, before) != nullptr; }));
    EXPECT_EQ(FindReceived(WM_SIZE, SIZE_RESTORED, before)->lParam, MAKELPARAM(640, 480));
    EXPECT_NE(FindReceived(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), before), nullptr);
}

TEST_F(WindowTest, CloseRequestGivesOneClose)
{
    HWND window = Open(WS_OVERLAPPEDWINDOW, 320, 240, "close");
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    PumpPending();

    // A window manager's close button: WM_DELETE_WINDOW from another X client.
    ASSERT_TRUE(SendDeleteWindowRequest(XWindowOf(window)));
    ASSERT_TRUE(PumpUntil([] { return CountReceived(WM_CLOSE) > 0; }));
    // The wait above ends at the first WM_CLOSE; these extra rounds would let a second one arrive.
    PumpPending();
    EXPECT_EQ(CountReceived(WM_CLOSE), 1);

    // SDL's close event followed by its quit event for the last window: still one close.
    PlatformWindow* record = winapi_detail::LookUpWindow(window);
    // The events are built by hand, so the window event must carry SDL's id for the window. Two
    // events go in, yet the count may only rise from 1 to 2.
    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = record->sdlWindowId;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    PumpPending();
    EXPECT_EQ(CountReceived(WM_CLOSE), 2);
    // The procedure kept the window, as the viewer's does.
    EXPECT_EQ(SeamLiveWindows(), 1);
}

TEST_F(WindowTest, DefaultProcedureDestroysOnClose)
{
    closeByDefault = true;
    HWND window = Open(WS_OVERLAPPEDWINDOW, 320, 240, "default close");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SeamLiveWindows(), 1);
    // Nothing is pumped here, so the whole chain runs inside this call: SC_CLOSE sends WM_CLOSE,
    // the test procedure passes it on because of closeByDefault, and the default handling destroys
    // the window.
    DefWindowProcA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(CountReceived(WM_CLOSE), 1);
    EXPECT_EQ(CountReceived(WM_DESTROY), 1);
    EXPECT_EQ(SeamLiveWindows(), 0);
    EXPECT_FALSE(DestroyWindow(window));
    // The handle is already dead, so TearDown must not try it again.
    windows.clear();
}

TEST_F(WindowTest, PostedMessagesComeBackInOrderAndQuitCarriesTheCode)
{
    HWND window = Open(WS_OVERLAPPEDWINDOW, 320, 240, "quit");
    ASSERT_NE(window, nullptr);
    // Clears what creation left in the queue, so that the first message peeked below is the
    // character.
    PumpPending();
    MSG key = {};
    key.hwnd = window;
    key.message = WM_KEYDOWN;
    key.wParam = VK_ESCAPE;
    // Translating the key posts a WM_CHAR with code 27, the escape character; the key message
    // itself was never queued.
    EXPECT_TRUE(TranslateMessage(&key));
    PostQuitMessage(7);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_CHAR));
    EXPECT_EQ(msg.wParam, 27u);
    EXPECT_EQ(msg.hwnd, window);
    // This peek must leave WM_QUIT where it is, since the next one still has to fetch it.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.hwnd, nullptr);
    // The quit message is handed out once; after its removal the queue is empty.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, ScreenSaverFollowsTheProcedureAnswer)
{
    // The third pass shows that the setting can be switched off again after the second has let the
    // screen saver run.
    for (bool swallow : {true, false, true}) {
        SCOPED_TRACE(swallow);
        swallowScreenSave = swallow;
        size_t before = received.size();
        HWND window = Open(WS_OVERLAPPEDWINDOW, 160, 120, "saver");
        ASSERT_NE(window, nullptr);
        // Found without any pumping, so the procedure was asked while the window was being
        // created.
        EXPECT_NE(FindReceived(WM_SYSCOMMAND, SC_SCREENSAVE, before), nullptr);
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, !swallow);
        DestroyWindow(window);
        // Open added this window last, so this removes exactly the handle just destroyed.
        windows.pop_back();
    }
}

TEST_F(WindowTest, HandlesTheLayerDoesNotHoldAreRefused)
{
    HWND window = Open(WS_OVERLAPPEDWINDOW, 160, 120, "handles");
    HWND other = Open(WS_OVERLAPPEDWINDOW, 160, 120, "other");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(other, nullptr);
    // A zeroed record at an address the layer never handed out, so it can only be refused by
    // looking the handle up.
    PlatformWindow stranger = {};
    EXPECT_FALSE(DestroyWindow(&stranger));
    EXPECT_FALSE(DestroyWindow(nullptr));
    EXPECT_FALSE(ShowWindow(&stranger, SW_SHOW));
    EXPECT_EQ(GetDC(&stranger), nullptr);

    HDC dc = GetDC(window);
    HDC otherDc = GetDC(other);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(window), dc);  // one device context per window
    // A device context is released only through its own window; another window's is refused with
    // 0.
    EXPECT_EQ(ReleaseDC(window, otherDc), 0);
    EXPECT_EQ(ReleaseDC(window, dc), 1);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordingWindowProc;
    wc.lpszClassName = "winapitest";  // class names ignore case
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_FALSE(UnregisterClassA("NoSuchClass", nullptr));
    // The refusal also keeps the class registered for TearDown, which removes it after the
    // windows.
    EXPECT_FALSE(UnregisterClassA(kTestClass, nullptr));  // still has windows
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);

    EXPECT_TRUE(DestroyWindow(other));
    EXPECT_FALSE(DestroyWindow(other));
    // Once the window is gone its device context can no longer be released through it.
    EXPECT_EQ(ReleaseDC(other, otherDc), 0);
    // "other" was opened last, so the list keeps only the window that is still alive.
    windows.pop_back();
}

}  // namespace
