// The animation: the clock, the light orbits and the torus rotation advance once per frame.
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/viewer_state.h"
#include "scene_test_support.h"

using scenetest::SceneGlTest;

namespace {

// Draws frames with viewer::RenderFrame and compares the viewer variables it advances, and the
// light state GL holds afterwards, with values worked out here. A frame moves the clock first and
// places the lights from the new value, so expectations use the clock as it stands after the call.
// ExpectedOrbits supplies the positions and ExpectLightAt reads them back from GL. The viewer
// variables are shared state, so a test sets its switches before drawing the frame that should
// obey them.
class AnimationTest : public SceneGlTest {
protected:
    void SetUp() override
    {
        SceneGlTest::SetUp();
        // Has to come before the first frame, which compiles the torus list from these two values;
        // a later change would wait for torusDirty.
        viewer::turns = 10;
        viewer::segmentsPerTurn = 20;
    }
};

struct Orbits {
    float light0[3], light1[3];
};

// Where the lights stand at clock t with view distance d: light 0 circles on radius 7 and
// bobs at half that rate, light 1 circles on radius 4 at half the speed, the other way round.
Orbits ExpectedOrbits(float clock, float distance)
{
    // Worked in double and rounded to float once at the end, because the frame test compares the
    // results exactly. Clock 0 and distance -20 give (7, 0, -20) and (-4, 0, -20).
    const double t = clock, d = distance;
    return {{(float)(7.0 * std::cos(t)), (float)(7.0 * std::sin(t / 2)),
             (float)(7.0 * std::sin(t) + d)},
            {(float)(-4.0 * std::cos(t / 2)), (float)(-4.0 * std::sin(t / 4)),
             (float)(4.0 * std::sin(t / 2) + d)}};
}

// The position is compared with a small tolerance, but w exactly, since it tells a positional
// light (1) from a directional one (0).
void ExpectLightAt(GLenum light, const float* position, float w, const char* name)
{
    GLfloat got[4] = {-1, -1, -1, -1};
    glGetLightfv(light, GL_POSITION, got);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], position[i], 1e-5) << name << " position[" << i << "]";
    EXPECT_EQ(got[3], w) << name;
}

}  // namespace

TEST_F(AnimationTest, ClockLightsAndAnglesAdvanceEveryFrame)
{
    // The values the first frame must start from. The sums stay in float, with the viewer's own
    // steps, so that rounding builds up alike; frame 1 gives about 0.05, 20.2 and 9.05.
    float clock = 0.0f, tilt = 20.0f, spin = 9.0f;
    for (int frame = 1; frame <= 40; ++frame) {
        viewer::RenderFrame();
        clock += 0.05f;
        tilt += 0.2f;
        spin += 0.05f;
        if (frame != 1 && frame != 13 && frame != 40) continue;
        SCOPED_TRACE(testing::Message() << "after frame " << frame);
        EXPECT_EQ(viewer::clock, clock);
        EXPECT_EQ(viewer::tiltAngle, tilt);
        EXPECT_EQ(viewer::spinAngle, spin);
        const Orbits want = ExpectedOrbits(clock, -12.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(viewer::light0Position[i], want.light0[i]) << "light 0 [" << i << "]";
            EXPECT_EQ(viewer::light1Position[i], want.light1[i]) << "light 1 [" << i << "]";
        }
        // Set with an identity modelview, so GL holds them unchanged in eye coordinates.
        ExpectLightAt(GL_LIGHT0, want.light0, 1.0f, "light 0");
        ExpectLightAt(GL_LIGHT1, want.light1, 1.0f, "light 1");
    }
}

TEST_F(AnimationTest, OrbitsStartBesideTheTorusAndFollowTheViewDistance)
{
    viewer::clockStep = 0.0f;  // clock 0 in the frame
    viewer::viewDistance = -20.0f;
    viewer::RenderFrame();
    const float light0[3] = {7.0f, 0.0f, -20.0f};
    const float light1[3] = {-4.0f, 0.0f, -20.0f};
    ExpectLightAt(GL_LIGHT0, light0, 1.0f, "light 0");
    ExpectLightAt(GL_LIGHT1, light1, 1.0f, "light 1");
}

TEST_F(AnimationTest, DirectionalLightsAndShadingFollowTheSwitches)
{
    // w and the local viewer follow positional, the shade model follows smooth. The four rows
    // cover the pairings, so a switch that disturbed the other's state would show.
    const struct {
        bool positional, smooth;
        float w;
        GLint localViewer, shadeModel;
    } cases[] = {
        {true, true, 1.0f, GL_TRUE, GL_SMOOTH},
        {false, true, 0.0f, GL_FALSE, GL_SMOOTH},
        {true, false, 1.0f, GL_TRUE, GL_FLAT},
        {false, false, 0.0f, GL_FALSE, GL_FLAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "positional " << c.positional << ", smooth " << c.smooth);
        viewer::positionalLights = c.positional;
        viewer::smoothShading = c.smooth;
        viewer::RenderFrame();
        // Worked out again after each frame, since the clock runs on from case to case.
        const Orbits want = ExpectedOrbits(viewer::clock, viewer::viewDistance);
        ExpectLightAt(GL_LIGHT0, want.light0, c.w, "light 0");
        ExpectLightAt(GL_LIGHT1, want.light1, c.w, "light 1");
        GLint value = -1;
        glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &value);
        EXPECT_EQ(value, c.localViewer);
        glGetIntegerv(GL_SHADE_MODEL, &value);
        EXPECT_EQ(value, c.shadeModel);
    }
}

TEST_F(AnimationTest, StepModeTurnsTheTorusOnlyWhenAStepIsPending)
{
    for (bool reflective : {true, false}) {
        SCOPED_TRACE(reflective ? "reflective" : "plain");
        viewer::reflectionOn = reflective;
        viewer::stepMode = 1;
        // Matters on the second pass, because the first ends with the flag still at 1.
        viewer::stepPending = 0;
        const float tilt = viewer::tiltAngle, spin = viewer::spinAngle;
        const float clock = viewer::clock;

        for (int frame = 0; frame < 3; ++frame) viewer::RenderFrame();
        EXPECT_EQ(viewer::tiltAngle, tilt) << "standing still";
        EXPECT_EQ(viewer::spinAngle, spin) << "standing still";
        EXPECT_GT(viewer::clock, clock) << "the lights keep orbiting";

        viewer::stepPending = 1;
        viewer::RenderFrame();
        EXPECT_EQ(viewer::tiltAngle, tilt + 0.2f) << "one step";
        EXPECT_EQ(viewer::spinAngle, spin + 0.05f) << "one step";
        EXPECT_EQ(viewer::stepPending, 0) << "the step is consumed";

        viewer::RenderFrame();
        EXPECT_EQ(viewer::tiltAngle, tilt + 0.2f) << "only one step";

        // A pending step outside step mode is neither consumed nor doubled.
        viewer::stepMode = 0;
        viewer::stepPending = 1;
        // A new baseline, since the consumed step has already turned the torus: a tilt of 20 is
        // 20.2 here and 20.4 after the next frame.
        const float before = viewer::tiltAngle;
        viewer::RenderFrame();
        EXPECT_EQ(viewer::tiltAngle, before + 0.2f);
        EXPECT_EQ(viewer::stepPending, 1);
    }
}
