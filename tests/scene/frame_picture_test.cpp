// What a frame shows, by pixel probes on the back buffer. The fixture pictures are uniform:
// the background panel is kBackgroundColour, the reflection map kReflectionColour (magenta,
// so the reflective torus has no green at all).
#include "scene/scene.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include "controls/viewer_state.h"
#include "scene_test_support.h"

using scenetest::Probes;
using scenetest::ProjectEyePoint;
using scenetest::Rgb;
using scenetest::SceneGlTest;
using scenetest::WindowPoint;

namespace {

// On the front of the tube, below the centre, in the first frame of the default view.
constexpr int kTorusX = 512;
constexpr int kTorusY = 330;

// On the right-hand side of the torus, facing light 0 in the first frames.
constexpr int kLitByLight0X = 736;
constexpr int kLitByLight0Y = 352;

// Inside the background panel, clear of the torus and of the markers' first-frame positions.
const int kPanelPoints[][2] = {{100, 100}, {924, 100}, {100, 668}, {924, 668}};
// Just outside the panel's edges.
const int kOutsidePanelPoints[][2] = {{10, 384}, {1014, 384}, {512, 10}, {512, 758}};

WindowPoint Light0OnScreen()
{
    return ProjectEyePoint(viewer::light0Position);
}
WindowPoint Light1OnScreen()
{
    return ProjectEyePoint(viewer::light1Position);
}

bool Inside(const WindowPoint& p)
{
    return p.x > 20 && p.x < 1004 && p.y > 20 && p.y < 748;
}

// A clock after which both lights are in view, away from the torus: light 0 to the right
// behind it, light 1 low on the right in front of it.
constexpr float kBothLightsVisibleClock = 5.63f;

}  // namespace

TEST_F(SceneGlTest, DefaultFrameShowsTheLitReflectiveTorusOnBlack)
{
    ASSERT_TRUE(viewer::RenderFrame());
    Probes probes;
    const Rgb torus = probes.Read(kTorusX, kTorusY);
    // Modulated by the magenta map: no green; lit by a bluish material: more blue than red.
    probes.Expect(torus.g <= 2 && torus.b > 60 && torus.b > torus.r + 20,
                  "lit reflective torus at the centre: got " + scenetest::Describe(torus));
    probes.ExpectNotBlack("torus centre", 512, 384);
    for (const auto& p : kPanelPoints) probes.ExpectBlack("no background", p[0], p[1]);
    EXPECT_EQ(probes.Failures(), "");
}

TEST_F(SceneGlTest, MarkersAreWhiteOnTheFirstFrameThenGlowInTheirColours)
{
    viewer::turns = 10;
    viewer::segmentsPerTurn = 20;
    viewer::clock = kBothLightsVisibleClock;
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        viewer::RenderFrame();
        const WindowPoint green = Light0OnScreen();
        const WindowPoint red = Light1OnScreen();
        ASSERT_TRUE(Inside(green) && Inside(red)) << "both lights in view";
        Probes probes;
        if (frame == 1) {
            // Lighting is still off: the current colour, white.
            probes.ExpectColour("light 0 marker", (int)green.x, (int)green.y, {255, 255, 255}, 3);
            probes.ExpectColour("light 1 marker", (int)red.x, (int)red.y, {255, 255, 255}, 3);
        } else {
            probes.ExpectDominant("light 0 marker", (int)green.x, (int)green.y, 1, 50);
            probes.ExpectDominant("light 1 marker", (int)red.x, (int)red.y, 0, 50);
        }
        // The marker is small: 30 pixels away there is only the black background.
        probes.ExpectBlack("beside light 0 marker", (int)green.x + 30, (int)green.y);
        EXPECT_EQ(probes.Failures(), "");
    }
}

TEST_F(SceneGlTest, SwitchingALightOffRemovesItsMarkerForThatFrameOnly)
{
    viewer::turns = 10;
    viewer::segmentsPerTurn = 20;
    viewer::clock = kBothLightsVisibleClock;
    viewer::RenderFrame();

    const struct {
        bool light0, light1;
    } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "light0On " << c.light0 << ", light1On " << c.light1);
        viewer::light0On = c.light0;
        viewer::light1On = c.light1;
        viewer::RenderFrame();
        const WindowPoint green = Light0OnScreen();
        const WindowPoint red = Light1OnScreen();
        Probes probes;
        if (c.light0) {
            probes.ExpectDominant("light 0 marker", (int)green.x, (int)green.y, 1, 50);
        } else {
            probes.ExpectBlack("no light 0 marker", (int)green.x, (int)green.y);
        }
        if (c.light1) {
            probes.ExpectDominant("light 1 marker", (int)red.x, (int)red.y, 0, 50);
        } else {
            probes.ExpectBlack("no light 1 marker", (int)red.x, (int)red.y);
        }
        EXPECT_EQ(probes.Failures(), "");
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0)) << "enabled again at the end of the frame";
        EXPECT_TRUE(glIsEnabled(GL_LIGHT1)) << "enabled again at the end of the frame";
    }
}

TEST_F(SceneGlTest, ALightSwitchedOffDoesNotLightTheTorus)
{
    // Plain mode, so the torus colour is its lit material colour alone. The same view is drawn
    // twice (rotation in step mode) with and without the green light, which at clock 0.05
    // stands to the right of the torus and lights its right-hand side.
    viewer::reflectionOn = false;
    viewer::stepMode = 1;
    viewer::RenderFrame();  // lighting is on from here
    viewer::clock = 0.0f;
    viewer::RenderFrame();
    Probes probes;
    const Rgb withLight = probes.Read(kLitByLight0X, kLitByLight0Y);
    viewer::clock = 0.0f;
    viewer::light0On = false;
    viewer::RenderFrame();
    const Rgb withoutLight = probes.Read(kLitByLight0X, kLitByLight0Y);
    EXPECT_LT(withoutLight.g, withLight.g - 60)
        << "with " << scenetest::Describe(withLight) << ", without "
        << scenetest::Describe(withoutLight);
}

TEST_F(SceneGlTest, BackgroundPanelShowsOnlyInReflectiveMode)
{
    viewer::backgroundOn = true;
    const struct {
        bool reflective;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reflective ? "reflective" : "plain");
        viewer::reflectionOn = c.reflective;
        viewer::RenderFrame();
        Probes probes;
        for (const auto& p : kPanelPoints) {
            if (c.reflective) {
                probes.ExpectColour("panel", p[0], p[1], scenetest::kBackgroundColour, 2);
            } else {
                probes.ExpectBlack("no panel in plain mode", p[0], p[1]);
            }
        }
        for (const auto& p : kOutsidePanelPoints)
            probes.ExpectBlack("outside the panel", p[0], p[1]);
        probes.ExpectNotBlack("torus in front of the panel", kTorusX, kTorusY);
        const Rgb torus = probes.Read(kTorusX, kTorusY);
        probes.Expect(!(torus.r == 40 && torus.g == 90 && torus.b == 160),
                      "the torus hides the panel");
        EXPECT_EQ(probes.Failures(), "");
    }
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
}

namespace {

// In a small square on the torus, count background pixels and drawn pixels.
void CountSquare(int cx, int cy, int half, int* black, int* drawn)
{
    Probes probes;
    *black = *drawn = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            const Rgb p = probes.Read(x, y);
            if (p.r + p.g + p.b == 0) {
                ++*black;
            } else {
                ++*drawn;
            }
        }
    }
}

}  // namespace

TEST_F(SceneGlTest, WireframeShowsGapsBetweenTheWindings)
{
    viewer::reflectionOn = false;
    int black = 0, drawn = 0;

    viewer::RenderFrame();
    CountSquare(kTorusX, kTorusY, 15, &black, &drawn);
    EXPECT_EQ(black, 0) << "filled torus";

    viewer::wireframe = true;
    viewer::tiltAngle = 20.0f;
    viewer::spinAngle = 9.0f;
    viewer::clock = 0.0f;
    viewer::RenderFrame();
    CountSquare(kTorusX, kTorusY, 15, &black, &drawn);
    EXPECT_GT(black, 31 * 31 / 4) << "outlines leave the background visible";
    EXPECT_GT(drawn, 31) << "outlines are drawn";
}

TEST_F(SceneGlTest, WithoutLightingTheTorusShowsBareTextureOrWhite)
{
    viewer::lightingOn = false;
    const struct {
        bool reflective;
        Rgb want;
    } cases[] = {{true, scenetest::kReflectionColour}, {false, {255, 255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reflective ? "reflective" : "plain");
        viewer::reflectionOn = c.reflective;
        viewer::RenderFrame();
        viewer::RenderFrame();
        Probes probes;
        probes.ExpectColour("torus", kTorusX, kTorusY, c.want, 2);
        probes.ExpectColour("torus centre", 512, 384, c.want, 2);
        probes.ExpectBlack("background", 100, 100);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(probes.Failures(), "");
    }
}
