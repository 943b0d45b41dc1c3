// Opening and closing the render window on the real SDL2 layer under Xvfb, with platform
// failures injected through the layer's test seam, and question boxes answered by it.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "shell/render_window.h"
#include "shell_test.h"

using namespace viewer;

namespace {

const char* const kTitle = "Project #3: Talvoren";
const UINT kErrorBox = MB_OK | MB_ICONEXCLAMATION;
const UINT kShutdownBox = MB_OK | MB_ICONINFORMATION;

// The helpers read two independent records: what the seam saw the program do (boxes, calls, live
// objects) and the handles the program itself keeps. The tests compare both after an opening or a
// closing.
class RenderWindow : public ShellTest {
protected:
    // Only the texts, in the order the boxes came, so that one comparison with a list checks
    // number, order and wording together. Captions and types have to be checked on the recorded
    // boxes themselves.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const RecordedMessageBox& box : SeamMessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // Looks for an entry equal to the whole name, anywhere in the log. Where the log tells
    // variants of a call apart, the variant must be spelled out, as in "ShowCursor(FALSE)" or
    // "wglMakeCurrent(NULL)".
    static bool Called(const char* name)
    {
        const std::vector<std::string>& log = SeamCallLog();
        return std::find(log.begin(), log.end(), name) != log.end();
    }

    // Both halves are needed. The seam's counts show that the objects are really gone, the null
    // handles that the program forgot them; after a failed DestroyWindow, for instance,
    // windowHandle is null while the window still exists. The device context is checked through
    // its handle alone.
    static void ExpectNothingHeld()
    {
        EXPECT_EQ(SeamLiveWindows(), 0);
        EXPECT_EQ(SeamLiveContexts(), 0);
        EXPECT_EQ(SeamRegisteredClasses(), 0);
        EXPECT_EQ(windowHandle, nullptr);
        EXPECT_EQ(deviceContext, nullptr);
        EXPECT_EQ(renderContext, nullptr);
    }
};

TEST_F(RenderWindow, WindowedOpeningGivesACurrentPreparedContext)
{
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1024, 768, 16, false));
    EXPECT_TRUE(SeamMessageBoxes().empty());
    EXPECT_FALSE(fullscreen);
    EXPECT_NE(windowHandle, nullptr);
    EXPECT_NE(deviceContext, nullptr);
    EXPECT_NE(renderContext, nullptr);
    EXPECT_EQ(SeamLiveWindows(), 1);

    // GL fills in x, y, width and height, so the size is at indices 2 and 3. The query also needs
    // a current context, which the opening must have left behind.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // A lower bound, because a pixel format may offer more depth bits than were asked for.
    EXPECT_GE(depthBits, 16);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);
    EXPECT_TRUE(glIsTexture(textures[5])) << "the texture set is loaded in the new context";
    // Display lists belong to their context, so the torus has to be marked for building again in
    // the new one.
    EXPECT_TRUE(torusDirty);

    CloseRenderWindow();
    EXPECT_TRUE(SeamMessageBoxes().empty());
    ExpectNothingHeld();
    // The order matters: the context stops being current before it is deleted, the device context
    // is given back while its window exists, and the class goes last because it cannot be
    // unregistered while it has a window.
    const std::vector<std::string> releases = {"wglMakeCurrent(NULL)", "wglDeleteContext",
                                               "ReleaseDC", "DestroyWindow", "UnregisterClassA"};
    const std::vector<std::string>& log = SeamCallLog();
    // Takes the last five entries, since the opening's calls come before them in the log. With a
    // log of 30 entries the copy starts at index 25; with fewer than five, min keeps the iterator
    // inside the log and the comparison fails normally.
    std::vector<std::string> tail(log.end() - std::min(log.size(), releases.size()), log.end());
    EXPECT_EQ(tail, releases);
}

// One injected failure and all that must be seen of it.
struct OpeningFailure {
    PlatformOperation operation;
    const char* text;
    bool closes;            // whether everything acquired so far is released first
    const char* causeLine;  // what goes to standard error beside the box
};

TEST_F(RenderWindow, EachOpeningFailureIsReportedOnceAndReleasesWhatWasAcquired)
{
    // Only the first row has closes false: when the class cannot be registered nothing has been
    // acquired, so UnregisterClassA must not be called. In the other rows at least the class is
    // held and has to be released.
    const OpeningFailure cases[] = {
        {OP_REGISTER_CLASS, "Failed To Register The Window Class.", false,
         "torus-viewer: RegisterClassA failed: failure injected by a test\n"},
        {OP_CREATE_WINDOW, "Window Creation Error.", true,
         "torus-viewer: CreateWindowExA failed: failure injected by a test\n"},
        {OP_GET_DC, "Can't Create A GL Device Context.", true,
         "torus-viewer: GetDC failed: failure injected by a test\n"},
        {OP_CHOOSE_PIXEL_FORMAT, "Can't Find A Suitable PixelFormat.", true,
         "torus-viewer: ChoosePixelFormat failed: failure injected by a test\n"},
        {OP_SET_PIXEL_FORMAT, "Can't Set The PixelFormat.", true,
         "torus-viewer: SetPixelFormat failed: failure injected by a test\n"},
        {OP_CREATE_CONTEXT, "Can't Create A GL Rendering Context.", true,
         "torus-viewer: wglCreateContext failed: failure injected by a test\n"},
        {OP_MAKE_CURRENT, "Can't Activate The GL Rendering Context.", true,
         "torus-viewer: wglMakeCurrent failed: failure injected by a test\n"},
    };
    for (const OpeningFailure& c : cases) {
        SCOPED_TRACE(c.text);
        // The framework runs SetUp and TearDown once around the whole test body, so each row ends
        // the previous round and begins a new one by hand. The framework's own TearDown then
        // matches the last SetUp.
        TearDown();
        SetUp();
        SeamFail(c.operation);
        // Each capture must be ended by GetCapturedStderr before the next one starts, as only one
        // can be active at a time.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenRenderWindow(kTitle, 1024, 768, 16, false));
        // One line, and only the failure's own: the release steps that follow it succeed.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.causeLine);
        // An assertion that stops the test, because the next line reads the first box.
        ASSERT_EQ(SeamMessageBoxes().size(), 1u);
        const RecordedMessageBox& box = SeamMessageBoxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_EQ(box.type, kErrorBox);
        EXPECT_FALSE(box.hasOwner);
        EXPECT_EQ(Called("UnregisterClassA"), c.closes);
        ExpectNothingHeld();
    }
}

TEST_F(RenderWindow, MissingPictureFailsInitialisation)
{
    // An array and not a pointer to a literal: mkdtemp writes the generated name over the six X's.
    char emptyDir[] = "/tmp/viewer-no-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(emptyDir), nullptr);
    // The pictures are looked up relative to the working directory, so an empty one makes them
    // missing. Textures are loaded into an open context, so this failure comes late and the
    // window, context and class must all be released after it.
    ASSERT_EQ(chdir(emptyDir), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenRenderWindow(kTitle, 1024, 768, 16, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "torus-viewer: BG.bmp: No such file or directory\n");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Initialization Failed."});
    ExpectNothingHeld();
    rmdir(emptyDir);
}

TEST_F(RenderWindow, EachReleaseFailureIsReportedAndClosingGoesOn)
{
    // The texts are a list because one failure can bring about another: a window that is not
    // destroyed also keeps its class from being unregistered, which gives two boxes and two lines.
    struct ReleaseFailure {
        PlatformOperation operation;
        std::vector<std::string> texts;
        std::string causeLines;
    };
    const ReleaseFailure cases[] = {
        {OP_RELEASE_CURRENT,
         {"Release Of DC And RC Failed."},
         "torus-viewer: wglMakeCurrent failed: failure injected by a test\n"},
        {OP_DELETE_CONTEXT,
         {"Release Rendering Context Failed."},
         "torus-viewer: wglDeleteContext failed: failure injected by a test\n"},
        {OP_RELEASE_DC,
         {"Release Device Context Failed."},
         "torus-viewer: ReleaseDC failed: failure injected by a test\n"},
        // A class cannot be unregistered while a window of it still exists.
        {OP_DESTROY_WINDOW,
         {"Could Not Release hWnd.", "Could Not Unregister Class."},
         "torus-viewer: DestroyWindow failed: failure injected by a test\n"
         "torus-viewer: UnregisterClassA failed: a window of the class \"OpenGL\" still exists\n"},
        {OP_UNREGISTER_CLASS,
         {"Could Not Unregister Class."},
         "torus-viewer: UnregisterClassA failed: failure injected by a test\n"},
    };
    for (const ReleaseFailure& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        TearDown();
        SetUp();
        ASSERT_TRUE(OpenRenderWindow(kTitle, 1024, 768, 16, false));
        // Copied before closing, which clears the program's handles even when the release failed.
        // Without the copies the kept object could not be released below.
        HWND window = windowHandle;
        HGLRC context = renderContext;
        SeamFail(c.operation);
        testing::internal::CaptureStderr();
        CloseRenderWindow();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.causeLines);
        EXPECT_EQ(Boxes(), c.texts);
        for (const RecordedMessageBox& box : SeamMessageBoxes()) {
            EXPECT_EQ(box.caption, "SHUTDOWN ERROR");
            EXPECT_EQ(box.type, kShutdownBox);
            EXPECT_FALSE(box.hasOwner);
        }
        // Every later step still ran, and every handle is cleared.
        EXPECT_TRUE(Called("UnregisterClassA"));
        EXPECT_EQ(windowHandle, nullptr);
        EXPECT_EQ(deviceContext, nullptr);
        EXPECT_EQ(renderContext, nullptr);

        // Release for real what the injected failure kept.
        SeamReset();
        SeamAnswerAllBoxes(true);
        // The rows for OP_RELEASE_CURRENT and OP_RELEASE_DC need nothing here, since the later
        // steps of the closing already brought the seam's counts to zero.
        if (c.operation == OP_DELETE_CONTEXT) wglDeleteContext(context);
        if (c.operation == OP_DESTROY_WINDOW) DestroyWindow(window);
        // After DestroyWindow, not before: the class can go only once its window has. Both rows
        // leave the class registered, one as a consequence and one by its own injected failure.
        if (c.operation == OP_DESTROY_WINDOW || c.operation == OP_UNREGISTER_CLASS)
            UnregisterClassA("OpenGL", instanceHandle);
        ExpectNothingHeld();
    }
}

// A fullscreen mode the display refuses: the first box asks whether a window will do.
void ExpectFallbackQuestion()
{
    // A failed assertion here returns from this helper only, and the calling test goes on.
    ASSERT_GE(SeamMessageBoxes().size(), 1u);
    const RecordedMessageBox& question = SeamMessageBoxes()[0];
    EXPECT_EQ(question.text,
              "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed "
              "Mode Instead?");
    EXPECT_EQ(question.caption, "Vexa GL");
    EXPECT_EQ(question.type, UINT(MB_YESNO | MB_ICONEXCLAMATION));
}

// Yes: a normal window of the same client size, and no fullscreen in use.
TEST_F(RenderWindow, UnsupportedFullscreenModeAnsweredYesGivesAWindow)
{
    SeamFail(OP_CHANGE_DISPLAY);
    // Queued beforehand, because the question is asked and answered inside OpenRenderWindow.
    SeamQueueAnswer(IDYES);
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1024, 768, 16, true));
    EXPECT_EQ(SeamMessageBoxes().size(), 1u);
    ExpectFallbackQuestion();
    EXPECT_FALSE(fullscreen);
    EXPECT_FALSE(Called("ShowCursor(FALSE)")) << "the cursor stays visible in a window";
    CloseRenderWindow();
    // The log still covers the opening and the closing together. As no fullscreen mode was
    // entered, there is no display mode to restore.
    EXPECT_FALSE(Called("ChangeDisplaySettingsA(restore)"));
}

// No: the program is told it will close; nothing is released, the class stays registered.
TEST_F(RenderWindow, UnsupportedFullscreenModeAnsweredNoEndsTheProgram)
{
    SeamFail(OP_CHANGE_DISPLAY);
    SeamQueueAnswer(IDNO);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenRenderWindow(kTitle, 1024, 768, 16, true));
    // A single line carries both causes, the refused mode and the declined window.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "torus-viewer: no 1024x768 display mode: failure injected by a test, and the "
              "windowed mode was declined\n");
    ASSERT_EQ(SeamMessageBoxes().size(), 2u);
    ExpectFallbackQuestion();
    EXPECT_EQ(SeamMessageBoxes()[1].text, "Program Will Now Close.");
    EXPECT_EQ(SeamMessageBoxes()[1].caption, "ERROR");
    EXPECT_EQ(SeamMessageBoxes()[1].type, UINT(MB_OK | MB_ICONSTOP));
    EXPECT_FALSE(Called("UnregisterClassA"));
    // The class is registered before the display mode is tried, and the window would be created
    // only after it: hence one class and no window. This differs from the failures in the table
    // above, where the class is released.
    EXPECT_EQ(SeamRegisteredClasses(), 1);
    EXPECT_EQ(SeamLiveWindows(), 0);
}

TEST_F(RenderWindow, ReopeningKeepsTheStateAndMakesNewGlObjects)
{
    ASSERT_TRUE(OpenRenderWindow(kTitle, 1024, 768, 16, false));
    // Repeated so that a leak adds up: if each closing left its window behind, six would be alive
    // after the loop instead of one.
    const int cycles = 5;
    for (int i = 0; i < cycles; ++i) {
        CloseRenderWindow();
        ASSERT_TRUE(OpenRenderWindow(kTitle, 640, 480, 16, false));
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The size of the latest opening, not the 1024 x 768 of the first.
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_EQ(SeamLiveWindows(), 1);
    EXPECT_EQ(SeamLiveContexts(), 1);
    EXPECT_EQ(SeamRegisteredClasses(), 1);
    CloseRenderWindow();
    ExpectNothingHeld();
}

}  // namespace
