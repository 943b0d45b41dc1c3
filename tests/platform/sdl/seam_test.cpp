// The test seam itself: each injected failure makes its call fail and is logged, the call log
// keeps the order of the resource calls, and question boxes are answered and recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "test_support.h"

namespace {

// Everything the viewer acquires, one step at a time, so that a row can stop at its call.
struct Resources {
    // Null or zero stands for "not held". ReleaseAll tests window and rc for it, so code that
    // destroys either one must clear its field.
    HWND window = nullptr;
    HDC dc = nullptr;
    int format = 0;
    HGLRC rc = nullptr;
};

PIXELFORMATDESCRIPTOR Request()
{
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 16;
    pfd.cDepthBits = 16;
    return pfd;
}

// Acquires up to (not including) the given step.
void AcquireBefore(int step, Resources& r)
{
    PIXELFORMATDESCRIPTOR pfd = Request();
    // The thresholds follow the order in which the calls depend on each other. Step 3, for
    // example, takes the window, its DC and a format number, and leaves SetPixelFormat to the
    // caller.
    if (step > 0) r.window = CreateTestWindow(WS_OVERLAPPEDWINDOW, 64, 64, "seam");
    if (step > 1) r.dc = GetDC(r.window);
    if (step > 2) r.format = ChoosePixelFormat(r.dc, &pfd);
    if (step > 3) SetPixelFormat(r.dc, r.format, &pfd);
    if (step > 4) r.rc = wglCreateContext(r.dc);
    if (step > 5) wglMakeCurrent(r.dc, r.rc);
}

// The context stops being current before it is deleted, and the window goes after it. A second
// call finds only cleared fields and skips both deletions.
void ReleaseAll(Resources& r)
{
    // First, so that a failure still injected by a row cannot make one of the releases below fail.
    SeamReset();
    wglMakeCurrent(nullptr, nullptr);
    if (r.rc) wglDeleteContext(r.rc);
    if (r.window) DestroyWindow(r.window);
    ChangeDisplaySettingsA(nullptr, 0);
    r = Resources();
}

struct SeamRow {
    PlatformOperation operation;
    const char* logged;
    int step;                                      // what must be held first (see AcquireBefore)
    std::function<bool(Resources&)> callSucceeds;  // makes the call; true when it succeeded
};

class SeamTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatformTest(); }
    void TearDown() override
    {
        // The window must be gone before the class is unregistered, since the layer refuses that
        // while a window of the class lives. The list passed on is empty because this call has
        // already destroyed it.
        ReleaseAll(resources);
        FinishPlatformTest({});
    }
    Resources resources;
};

// Each row runs twice from freshly acquired resources, first untouched and then with its failure
// injected. The first pass shows that the call works in this state, which ties the second result
// to the injection.
TEST_F(SeamTest, EachInjectedFailureFailsItsCallAndIsLogged)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const SeamRow rows[] = {
        {OP_REGISTER_CLASS, "RegisterClassA", 0,
         [](Resources&) {
             WNDCLASSA wc = {};
             wc.lpfnWndProc = RecordingWindowProc;
             wc.lpszClassName = "SeamClass";
             bool ok = RegisterClassA(&wc) != 0;
             UnregisterClassA("SeamClass", nullptr);
             return ok;
         }},
        {OP_UNREGISTER_CLASS, "UnregisterClassA", 0,
         [](Resources&) {
             WNDCLASSA wc = {};
             wc.lpfnWndProc = RecordingWindowProc;
             wc.lpszClassName = "SeamClass";
             RegisterClassA(&wc);
             bool ok = UnregisterClassA("SeamClass", nullptr) != FALSE;
             if (!ok) {
                 // After the injected failure the class is still registered, so the injection is
                 // dropped and the class removed; otherwise it would outlast the test.
                 SeamReset();
                 UnregisterClassA("SeamClass", nullptr);
             }
             return ok;
         }},
        {OP_CHANGE_DISPLAY, "ChangeDisplaySettingsA", 0,
         [&mode](Resources&) {
             // The desktop's own size is always on offer.
             winapi_detail::EnsureVideo();
             SDL_DisplayMode desktop;
             SDL_GetDesktopDisplayMode(0, &desktop);
             mode.dmPelsWidth = DWORD(desktop.w);
             mode.dmPelsHeight = DWORD(desktop.h);
             return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
         }},
        {OP_RESTORE_DISPLAY, "ChangeDisplaySettingsA(restore)", 0,
         [](Resources&) { return ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL; }},
        {OP_CREATE_WINDOW, "CreateWindowExA", 0,
         [](Resources& r) {
             r.window = CreateTestWindow(WS_OVERLAPPEDWINDOW, 64, 64, "seam");
             return r.window != nullptr;
         }},
        {OP_DESTROY_WINDOW, "DestroyWindow", 1,
         [](Resources& r) {
             bool ok = DestroyWindow(r.window) != FALSE;
             // Cleared only on success: after an injected failure the window still exists and
             // ReleaseAll needs its handle.
             if (ok) r.window = nullptr;
             return ok;
         }},
        {OP_GET_DC, "GetDC", 1, [](Resources& r) { return GetDC(r.window) != nullptr; }},
        {OP_RELEASE_DC, "ReleaseDC", 2,
         [](Resources& r) { return ReleaseDC(r.window, r.dc) == 1; }},
        {OP_CHOOSE_PIXEL_FORMAT, "ChoosePixelFormat", 2,
         [](Resources& r) {
             PIXELFORMATDESCRIPTOR pfd = Request();
             return ChoosePixelFormat(r.dc, &pfd) != 0;
         }},
        {OP_SET_PIXEL_FORMAT, "SetPixelFormat", 3,
         [](Resources& r) {
             PIXELFORMATDESCRIPTOR pfd = Request();
             return SetPixelFormat(r.dc, r.format, &pfd) != FALSE;
         }},
        {OP_CREATE_CONTEXT, "wglCreateContext", 4,
         [](Resources& r) {
             r.rc = wglCreateContext(r.dc);
             return r.rc != nullptr;
         }},
        {OP_MAKE_CURRENT, "wglMakeCurrent", 5,
         [](Resources& r) { return wglMakeCurrent(r.dc, r.rc) != FALSE; }},
        {OP_RELEASE_CURRENT, "wglMakeCurrent(NULL)", 6,
         [](Resources&) { return wglMakeCurrent(nullptr, nullptr) != FALSE; }},
        {OP_DELETE_CONTEXT, "wglDeleteContext", 5,
         [](Resources& r) {
             // At step 5 the context exists but was not made current, so it can be deleted
             // directly. A failed call keeps the handle for ReleaseAll.
             bool ok = wglDeleteContext(r.rc) != FALSE;
             if (ok) r.rc = nullptr;
             return ok;
         }},
    };
    // Every operation needs a row: one added to the enum without a row makes the counts differ and
    // stops the test here.
    ASSERT_EQ(sizeof rows / sizeof rows[0], size_t(OP_COUNT));
    for (const SeamRow& row : rows) {
        SCOPED_TRACE(row.logged);
        for (bool inject : {false, true}) {
            AcquireBefore(row.step, resources);
            // Has to stand between the acquisitions and the injection: it empties the log of the
            // setup calls, and run any later it would wipe out the failure just set.
            SeamReset();
            if (inject) SeamFail(row.operation);
            EXPECT_EQ(row.callSucceeds(resources), !inject);
            const std::vector<std::string>& log = SeamCallLog();
            EXPECT_NE(std::find(log.begin(), log.end(), row.logged), log.end());
            ReleaseAll(resources);
        }
    }
    EXPECT_EQ(SeamLiveWindows(), 0);
    EXPECT_EQ(SeamLiveContexts(), 0);
}

TEST_F(SeamTest, CallLogKeepsTheOrderOfAcquireAndRelease)
{
    // Drops the RegisterClassA entry that SetUp caused, as the log is compared whole.
    SeamReset();
    // Seven lies above the last threshold, so all six acquisitions run, wglMakeCurrent included.
    AcquireBefore(7, resources);
    ShowCursor(FALSE);
    ShowCursor(TRUE);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(resources.rc);
    ReleaseDC(resources.window, resources.dc);
    DestroyWindow(resources.window);
    // The handles are dead now; clearing them keeps TearDown from releasing them a second time.
    resources = Resources();
    // CreateTestWindow also calls AdjustWindowRectEx and GetModuleHandleA, which do not appear
    // here: the log must not contain them, or the comparison fails.
    const std::vector<std::string> expected = {"CreateWindowExA",
                                               "GetDC",
                                               "ChoosePixelFormat",
                                               "SetPixelFormat",
                                               "wglCreateContext",
                                               "wglMakeCurrent",
                                               "ShowCursor(FALSE)",
                                               "ShowCursor(TRUE)",
                                               "wglMakeCurrent(NULL)",
                                               "wglDeleteContext",
                                               "ReleaseDC",
                                               "DestroyWindow"};
    EXPECT_EQ(SeamCallLog(), expected);
}

// The count runs 0, 1, 0, -1, -2, -1, 0, and SDL's cursor is checked on both sides of the border.
// At -1 on the way back up it is still hidden; only the return to 0 shows it.
TEST_F(SeamTest, CursorCountsLikeWindows)
{
    ASSERT_TRUE(winapi_detail::EnsureVideo());
    // The count starts at 0: shown. Hidden only below 0, as on Windows.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Queued answers are used first, in the order they were given; the later boxes are answered
// without a queue.
TEST_F(SeamTest, BoxesAreAnsweredInOrderAndRecorded)
{
    SeamQueueAnswer(IDNO);
    SeamQueueAnswer(IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "first", "one", MB_YESNO | MB_ICONQUESTION), IDNO);
    HWND owner = CreateTestWindow(WS_OVERLAPPEDWINDOW, 64, 64, "owner");
    resources.window = owner;
    EXPECT_EQ(MessageBoxA(owner, "second", "two", MB_YESNO | MB_ICONEXCLAMATION), IDYES);
    // The three results below match each box's default button: Yes for the third, No where
    // MB_DEFBUTTON2 moves the default, and OK for the box that has no other button.
    SeamAnswerAllBoxes(true);
    EXPECT_EQ(MessageBoxA(nullptr, "third", "three", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "fourth", "four", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "fifth", "five", MB_OK | MB_ICONINFORMATION), IDOK);

    const std::vector<RecordedMessageBox>& boxes = SeamMessageBoxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[0].caption, "one");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(boxes[0].hasOwner);
    EXPECT_TRUE(boxes[1].hasOwner);
    EXPECT_EQ(boxes[4].text, "fifth");
    SeamReset();
    EXPECT_TRUE(SeamMessageBoxes().empty());
}

}  // namespace
