// The F1 toggle and the program's entry on the real SDL2 layer under Xvfb (a 1280 x 1024 screen,
// which holds a 640 x 480 emulated display: the toggle to fullscreen gets it without a question).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "controls/key_commands.h"
#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "scene/scene.h"
#include "shell/render_window.h"
#include "shell_test.h"

using namespace viewer;

namespace {

using FullscreenToggle = ShellTest;

// Counts the primitives that a display list draws, through GL's feedback mode, with a
// projection that keeps the whole torus inside the view.
struct Primitives {
    int polygons = 0;
    int vertices = 0;
};

Primitives CountPrimitives(GLuint list)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCallList(list);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    GLint size = glRenderMode(GL_RENDER);
    Primitives counted;
    for (GLint i = 0; i < size;) {
        GLfloat token = buffer[i++];
        if (token == GL_POLYGON_TOKEN) {
            int n = static_cast<int>(buffer[i++]);
            counted.polygons++;
            counted.vertices += n;
            i += 3 * n;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return counted;
}

TEST_F(FullscreenToggle, ReopensAt640x480KeepingTheViewerState)
{
    fullscreen = false;
    ASSERT_TRUE(OpenRenderWindow("Project #3: Talvoren", 1024, 768, 16, false));
    // A state far from the initial one.
    turns = 7;
    segmentsPerTurn = 5;
    useTriangleStrip = 0;
    lightingOn = false;
    light1On = false;
    backgroundOn = true;
    smoothShading = false;
    stepMode = 1;
    viewDistance = -15.5f;
    tiltSpeed = -0.3f;
    ASSERT_TRUE(RenderFrame());
    ASSERT_TRUE(RenderFrame());
    ASSERT_FALSE(torusDirty);
    useTriangleStrip = 1;  // chosen with Q: shows with the next rebuild, here the re-opening
    keys['C'] = true;      // a key without a command, still held
    const float clockBefore = viewer::clock, tiltBefore = tiltAngle, spinBefore = spinAngle;

    SeamReset();
    SeamAnswerAllBoxes(true);  // a fallback question, should one come, is answered Yes
    keys[VK_F1] = true;
    ASSERT_TRUE(ApplyKeyCommands());

    // Closed, then re-opened: to fullscreen at 640 x 480, emulated on this screen, so no
    // question came; the program draws into a 640 x 480 frame of its own.
    EXPECT_TRUE(SeamMessageBoxes().empty());
    EXPECT_TRUE(fullscreen);
    EXPECT_FALSE(keys[VK_F1]);
    EXPECT_TRUE(keys['C']) << "the toggle clears only the F1 entry";
    EXPECT_EQ(SeamLiveWindows(), 1);
    EXPECT_EQ(SeamLiveContexts(), 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);

    // Everything else carried over; the GL objects are new.
    EXPECT_EQ(turns, 7);
    EXPECT_EQ(segmentsPerTurn, 5);
    EXPECT_FALSE(lightingOn);
    EXPECT_FALSE(light1On);
    EXPECT_TRUE(backgroundOn);
    EXPECT_FALSE(smoothShading);
    EXPECT_EQ(stepMode, 1);
    EXPECT_EQ(viewDistance, -15.5f);
    EXPECT_EQ(tiltSpeed, -0.3f);
    EXPECT_EQ(viewer::clock, clockBefore);
    EXPECT_EQ(tiltAngle, tiltBefore);
    EXPECT_EQ(spinAngle, spinBefore);
    EXPECT_TRUE(torusDirty);
    EXPECT_TRUE(glIsTexture(textures[5]));

    // The first frame builds the torus in the new context with the current counts and the
    // primitive chosen meanwhile: 7 x 5 + 2 steps as a triangle strip of 72 triangles.
    ASSERT_TRUE(RenderFrame());
    EXPECT_FALSE(torusDirty);
    ASSERT_TRUE(glIsList(torusList));
    Primitives drawn = CountPrimitives(torusList);
    EXPECT_EQ(drawn.polygons, 2 * (7 * 5 + 2) - 2);
    EXPECT_EQ(drawn.vertices, 3 * drawn.polygons);

    // F1 again: back to a window, and again no question.
    keys[VK_F1] = true;
    ASSERT_TRUE(ApplyKeyCommands());
    EXPECT_TRUE(SeamMessageBoxes().empty());
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(SeamLiveWindows(), 1);
}

TEST_F(FullscreenToggle, AFailedReopeningReportsOnlyThatFailure)
{
    fullscreen = false;
    ASSERT_TRUE(OpenRenderWindow("Project #3: Talvoren", 1024, 768, 16, false));
    SeamReset();
    SeamAnswerAllBoxes(true);
    SeamFail(OP_CREATE_WINDOW);
    keys[VK_F1] = true;
    EXPECT_FALSE(ApplyKeyCommands());
    std::vector<std::string> texts;
    for (const RecordedMessageBox& box : SeamMessageBoxes()) texts.push_back(box.text);
    // The 640 x 480 fullscreen request succeeded (emulated), then creation failed.
    EXPECT_EQ(texts, std::vector<std::string>{"Window Creation Error."});
    EXPECT_EQ(SeamLiveWindows(), 0);
    EXPECT_EQ(SeamLiveContexts(), 0);
    EXPECT_EQ(SeamRegisteredClasses(), 0);
}

TEST_F(FullscreenToggle, StartQuestionAndEntryExitCodes)
{
    // No: a window; a quit message waiting in the queue ends the loop with its code, 0.
    SeamQueueAnswer(IDNO);
    PostQuitMessage(0);
    EXPECT_EQ(RunViewer(nullptr, nullptr, nullptr, 0), 0);
    ASSERT_GE(SeamMessageBoxes().size(), 1u);
    const RecordedMessageBox& question = SeamMessageBoxes()[0];
    EXPECT_EQ(question.text, "Would You Like To Run In Fullscreen Mode?");
    EXPECT_EQ(question.caption, "Start FullScreen?");
    EXPECT_EQ(question.type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(question.hasOwner);
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(SeamLiveWindows(), 0) << "the window is closed after the loop";

    // A failed opening ends at once with 1, which a script can tell from a normal close.
    ResetViewerState();
    SeamReset();
    SeamAnswerAllBoxes(true);
    SeamQueueAnswer(IDNO);
    SeamFail(OP_GET_DC);
    EXPECT_EQ(RunViewer(nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(SeamMessageBoxes().back().text, "Can't Create A GL Device Context.");

    // So does a declined windowed fallback: the program could not run as asked.
    ResetViewerState();
    SeamReset();
    SeamAnswerAllBoxes(true);
    SeamFail(OP_CHANGE_DISPLAY);
    SeamQueueAnswer(IDYES);
    SeamQueueAnswer(IDNO);
    EXPECT_EQ(RunViewer(nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(SeamMessageBoxes().back().text, "Program Will Now Close.");
    UnregisterClassA("OpenGL", instanceHandle);  // the declined fallback leaves it registered

    // Escape already down: the first idle iteration draws its frame, then ends the loop before
    // presenting it.
    ResetViewerState();
    SeamReset();
    SeamAnswerAllBoxes(true);
    SeamQueueAnswer(IDNO);
    keys[VK_ESCAPE] = true;
    RunViewer(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(SeamLiveWindows(), 0);
    EXPECT_EQ(viewer::clock, 0.05f) << "exactly one frame was drawn";
}

}  // namespace
