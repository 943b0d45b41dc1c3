// The window procedure, message by message, on a real window and context.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include "controls/key_commands.h"
#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "scene/scene.h"
#include "shell/render_window.h"
#include "shell_test.h"

using namespace viewer;

namespace {

class WindowProc : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(OpenRenderWindow("Project #3: Talvoren", 1024, 768, 16, false));
        DrainMessages();
    }

    // Handles whatever the window has queued; returns the quit message's code, or -1.
    static int DrainMessages()
    {
        MSG msg;
        int quitCode = -1;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                quitCode = static_cast<int>(msg.wParam);
            else
                DispatchMessageA(&msg);
        }
        return quitCode;
    }

    static LRESULT Send(UINT message, WPARAM wordParam, LPARAM longParam = 0)
    {
        return ViewerWindowProc(windowHandle, message, wordParam, longParam);
    }
};

TEST_F(WindowProc, KeyMessagesFillTheKeyTable)
{
    for (WPARAM code : {WPARAM('W'), WPARAM(VK_ESCAPE), WPARAM(VK_F1), WPARAM(0), WPARAM(255)}) {
        EXPECT_EQ(Send(WM_KEYDOWN, code), 0);
        EXPECT_TRUE(keys[code]) << code;
        ReleaseTappedKeys();  // the frame loop has looked: the key is held
        EXPECT_TRUE(keys[code]) << code;
        EXPECT_EQ(Send(WM_KEYUP, code), 0);
        EXPECT_FALSE(keys[code]) << code;
    }
    // System key messages (Alt held, F10) never enter the table.
    Send(WM_SYSKEYDOWN, 'W');
    Send(WM_SYSKEYDOWN, VK_F10);
    EXPECT_FALSE(keys['W']);
    EXPECT_FALSE(keys[VK_F10]);
}

// One idle iteration's look at the key table, as the frame loop makes it.
void LookAtKeys()
{
    ApplyKeyCommands();
    ReleaseTappedKeys();
}

TEST_F(WindowProc, AKeyTappedBetweenTwoLooksActsForOneIteration)
{
    // P (one-shot) and W (held), each tapped: down and up before the frame loop looks.
    for (int tap = 1; tap <= 5; ++tap) {
        Send(WM_KEYDOWN, 'P');
        Send(WM_KEYUP, 'P');
        Send(WM_KEYDOWN, 'W');
        Send(WM_KEYUP, 'W');
        EXPECT_TRUE(keys['W']) << "the release waits for the look";
        LookAtKeys();
        EXPECT_EQ(wireframe, tap % 2 == 1) << "tap " << tap;
        EXPECT_EQ(turns, 50 + tap) << "a tapped held key acts for exactly one iteration";
        EXPECT_FALSE(keys['P']);
        EXPECT_FALSE(keys['W']);
        LookAtKeys();
        EXPECT_EQ(turns, 50 + tap) << "and no more";
    }

    // Held across looks, W acts at each; its release, after a look, takes effect at once.
    turns = 50;
    Send(WM_KEYDOWN, 'W');
    for (int i = 0; i < 3; ++i) LookAtKeys();
    Send(WM_KEYUP, 'W');
    EXPECT_FALSE(keys['W']);
    LookAtKeys();
    EXPECT_EQ(turns, 53);

    // Down, up and down again before a look: held, not released after it.
    Send(WM_KEYDOWN, 'N');
    Send(WM_KEYUP, 'N');
    Send(WM_KEYDOWN, 'N');
    LookAtKeys();
    LookAtKeys();
    EXPECT_TRUE(keys['N']);
    EXPECT_EQ(segmentsPerTurn, 102);
    Send(WM_KEYUP, 'N');

    // Auto-repeat between two looks still counts once for a one-shot command.
    for (int i = 0; i < 4; ++i) Send(WM_KEYDOWN, 'F');
    LookAtKeys();
    Send(WM_KEYUP, 'F');
    LookAtKeys();
    EXPECT_FALSE(smoothShading);
}

// Long parameters of key messages as the keyboard sends them: a repeat count of 1; bit 30 set
// when the key was already down (an auto-repeat, and every release); bit 31 set on a release.
const LPARAM kFirstPress = 1;
const LPARAM kAutoRepeat = 1 | (LPARAM(1) << 30);
const LPARAM kRelease = 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31);

// One idle iteration of the frame loop, frame included: draw, present, apply the keys. True when
// the frame turned the torus.
bool IdleIteration()
{
    const float tiltBefore = tiltAngle;
    EXPECT_TRUE(RenderFrame());
    SwapBuffers(deviceContext);
    EXPECT_TRUE(ApplyKeyCommands());
    ReleaseTappedKeys();
    return tiltAngle != tiltBefore;
}

TEST_F(WindowProc, AHeldKeyActsAtEachIterationFromItsPressToItsRelease)
{
    // A key held for n idle iterations: pressed, auto-repeated after each iteration, and at last
    // an auto-repeat and the release handled together, between the same two iterations. Held
    // commands (W, S, Up) run at each of the n iterations and at no later one; the one-shot P
    // runs once per key-down message that an iteration saw, so also n times. With n = 0 the key
    // is tapped (pressed and released before any iteration): it acts once.
    const WPARAM commandKeys[] = {'W', 'S', VK_UP, 'P'};
    for (WPARAM code : commandKeys) {
        for (int held : {0, 1, 3, 6}) {
            SCOPED_TRACE(testing::Message() << "key " << code << ", held " << held);
            CloseRenderWindow();
            ResetViewerState();
            ASSERT_TRUE(OpenRenderWindow("Project #3: Talvoren", 1024, 768, 16, false));
            DrainMessages();
            stepMode = 1;  // the torus turns only when S asks for a step

            Send(WM_KEYDOWN, code, kFirstPress);
            int steps = 0;
            for (int i = 0; i < held; ++i) {
                if (IdleIteration()) ++steps;
                if (i + 1 < held) Send(WM_KEYDOWN, code, kAutoRepeat);
            }
            if (held > 0) Send(WM_KEYDOWN, code, kAutoRepeat);
            Send(WM_KEYUP, code, kRelease);
            for (int i = 0; i < 3; ++i)
                if (IdleIteration()) ++steps;
            EXPECT_FALSE(keys[code]);

            const int acts = held > 0 ? held : 1;
            float tiltSpeedAfter = 0.2f;
            if (code == VK_UP)
                for (int i = 0; i < acts; ++i) tiltSpeedAfter -= 0.01f;
            EXPECT_EQ(turns, code == 'W' ? 50 + acts : 50);
            EXPECT_EQ(steps, code == 'S' ? acts : 0) << "rotation steps";
            EXPECT_EQ(tiltSpeed, tiltSpeedAfter);
            EXPECT_EQ(wireframe, code == 'P' && acts % 2 == 1);
        }
    }

    // Key-downs without bit 30 (a message another program posted) of a key already in the table
    // are no new press either.
    turns = 50;
    Send(WM_KEYDOWN, 'W', kFirstPress);
    IdleIteration();
    Send(WM_KEYDOWN, 'W', kFirstPress);
    IdleIteration();
    Send(WM_KEYDOWN, 'W', kFirstPress);
    Send(WM_KEYUP, 'W', kRelease);
    IdleIteration();
    EXPECT_EQ(turns, 52);
}

TEST_F(WindowProc, EscapeTappedBeforeTheFirstIdleIterationEndsTheLoop)
{
    // What a person does while large pictures load: Escape goes down and up before the loop
    // has looked at the key table once. Both messages handled before the loop starts leave the
    // table as they would if handled by its first, busy iterations. Were the press lost, the
    // loop would run on: the deadline ends it and says so.
    CloseRenderWindow();
    ResetViewerState();
    Send(WM_KEYDOWN, VK_ESCAPE);
    Send(WM_KEYUP, VK_ESCAPE);
    SeamQueueAnswer(IDNO);
    RunViewerWithDeadline(60, "the Escape tapped before the loop started was lost");
    EXPECT_EQ(viewer::clock, 0.05f) << "one frame was drawn, then Escape ended the loop";
    EXPECT_EQ(SeamLiveWindows(), 0);
}

TEST_F(WindowProc, KeyCodesPastTheTableAreIgnored)
{
    // Any program can post such a message; it must not write past the key table.
    for (WPARAM code : {WPARAM(256), WPARAM(257), WPARAM(0x10000), ~WPARAM(0)}) {
        EXPECT_EQ(Send(WM_KEYDOWN, code), 0);
        EXPECT_EQ(Send(WM_KEYUP, code), 0);
    }
    for (bool key : keys) EXPECT_FALSE(key);
    EXPECT_TRUE(active);
}

TEST_F(WindowProc, OnlyMinimisingMakesTheWindowInactive)
{
    const struct {
        WPARAM wordParam;
        bool active;
    } rows[] = {
        {MAKEWPARAM(WA_INACTIVE, 1), false},  // minimised
        {MAKEWPARAM(WA_ACTIVE, 0), true},
        {MAKEWPARAM(WA_INACTIVE, 0), true},  // another window took the focus
        {MAKEWPARAM(WA_CLICKACTIVE, 1), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Send(WM_ACTIVATE, row.wordParam), 0);
        EXPECT_EQ(active, row.active) << row.wordParam;
    }
}

TEST_F(WindowProc, SizeMessagesResizeTheViewport)
{
    const struct {
        int width, height, viewportHeight;
    } rows[] = {{800, 600, 600}, {1, 1, 1}, {0, 0, 1} /* minimised */, {1280, 1024, 1024}};
    for (const auto& row : rows) {
        EXPECT_EQ(Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(row.width, row.height)), 0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], row.width);
        EXPECT_EQ(viewport[3], row.viewportHeight);
    }
}

TEST_F(WindowProc, CloseAsksToQuitAndKeepsTheWindow)
{
    EXPECT_EQ(Send(WM_CLOSE, 0), 0);
    EXPECT_EQ(DrainMessages(), 0);
    EXPECT_EQ(SeamLiveWindows(), 1);
    EXPECT_NE(windowHandle, nullptr);
}

TEST_F(WindowProc, ScreenSaverAndMonitorPowerAreSwallowed)
{
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_EQ(DrainMessages(), -1);
    EXPECT_EQ(SeamLiveWindows(), 1);

    // Other system commands reach the default procedure: closing through the system menu sends
    // the close message, which asks the loop to quit.
    Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(DrainMessages(), 0);
}

}  // namespace
