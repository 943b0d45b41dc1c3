// The GL state a new context is given, and the projection that follows the window size.
#include "scene/scene.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "controls/viewer_state.h"
#include "scene/scene.h"
#include "scene_test_support.h"

using scenetest::SceneGlTest;

namespace {

// Queries GL after viewer::InitRenderState and viewer::ResizeViewport and compares its answers
// with fixed values or a projection matrix worked out by hand. The fixture has already run a
// successful InitRenderState, so the first test just reads the state, while the next two clear
// parts of it and call the function again to see what it sets. The resize test spoils both
// matrices before each call, so that leftovers cannot pass for a correct result.
void ExpectVec4(GLenum light, GLenum what, const float (&want)[4], const char* name)
{
    GLfloat got[4] = {-1, -1, -1, -1};
    glGetLightfv(light, what, got);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << name << "[" << i << "]";
}

}  // namespace

TEST_F(SceneGlTest, InitRenderStateSetsTheLightsAndFixedState)
{
    const struct {
        GLenum light;
        const char* name;
        float ambient[4], diffuse[4], specular[4];
    } lights[] = {
        {GL_LIGHT0,
         "light 0",
         {0.2f, 0.2f, 0.2f, 1},
         {0.27f, 0.8f, 0.3f, 1},
         {0.5f, 0.5f, 0.5f, 1}},
        {GL_LIGHT1, "light 1", {0.2f, 0.2f, 0.2f, 1}, {0.9f, 0.2f, 0.1f, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {GL_LIGHT2, "light 2", {0.2f, 0.2f, 0.2f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0.4f, 0.4f, 0.4f, 1}},
    };
    for (const auto& l : lights) {
        SCOPED_TRACE(l.name);
        ExpectVec4(l.light, GL_AMBIENT, l.ambient, "ambient");
        ExpectVec4(l.light, GL_DIFFUSE, l.diffuse, "diffuse");
        ExpectVec4(l.light, GL_SPECULAR, l.specular, "specular");
        EXPECT_TRUE(glIsEnabled(l.light));
    }
    // Light 2 keeps the default direction: from the viewer, along -z.
    ExpectVec4(GL_LIGHT2, GL_POSITION, {0, 0, 1, 0}, "light 2 position");

    // The lights are enabled but lighting as a whole is not, which is why the light markers are
    // plain white on the first frame.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Sphere mapping is selected as the mode, as checked below, but generation itself starts
    // switched off.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));

    GLint value = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &value);
    EXPECT_EQ(value, GL_SPHERE_MAP);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &value);
    EXPECT_EQ(value, GL_SPHERE_MAP);
    // With LEQUAL a fragment at the depth already stored still passes, unlike with GL's default,
    // GL_LESS.
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);

    GLfloat clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.0f);
    EXPECT_FLOAT_EQ(clear[1], 0.0f);
    EXPECT_FLOAT_EQ(clear[2], 0.0f);
    // The visual may have no alpha bits, but the clear value is kept as given.
    EXPECT_FLOAT_EQ(clear[3], 0.5f);
    GLfloat depth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);

    // Display lists belong to a context, so the first frame in this one has to compile the torus.
    EXPECT_TRUE(viewer::torusDirty);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(SceneGlTest, InitRenderStateMarksTheTorusForRebuildingInEveryNewContext)
{
    // The fixture's set-up left the flag true, so without this the check below would prove
    // nothing.
    viewer::torusDirty = false;
    ASSERT_TRUE(viewer::InitRenderState());
    EXPECT_TRUE(viewer::torusDirty);
}

TEST_F(SceneGlTest, InitRenderStateFailsWithNothingSetWhenAPictureIsMissing)
{
    // Stops the test if the picture could not be removed, since InitRenderState would then have no
    // reason to fail.
    ASSERT_EQ(std::remove("Reflect.bmp"), 0);
    // Undo what the fixture's successful set-up left, to see that nothing is set again.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHT0);
    // Cleared as well, because a failed call must not ask for a rebuild either.
    viewer::torusDirty = false;

    EXPECT_FALSE(viewer::InitRenderState());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(viewer::torusDirty);
}

TEST_F(SceneGlTest, ResizeViewportSetsViewportAndPerspective)
{
    const struct {
        int width, height;
        GLint viewport[4];
        double aspect;  // 0: GLU refuses a zero aspect and leaves the identity
    } cases[] = {
        {1024, 768, {0, 0, 1024, 768}, 1024.0 / 768.0},
        {640, 480, {0, 0, 640, 480}, 640.0 / 480.0},
        {300, 600, {0, 0, 300, 600}, 0.5},
        {800, 0, {0, 0, 800, 1}, 800.0},  // height 0 is taken as 1
        {0, 0, {0, 0, 0, 1}, 0.0},        // a minimised window: only the height is guarded
        {0, 500, {0, 0, 0, 500}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Leave other matrices behind to see that both are reset.
        glMatrixMode(GL_PROJECTION);
        glTranslatef(1, 2, 3);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(4, 5, 6);
        // Projection is left as the current matrix, so the GL_MODELVIEW found afterwards must have
        // been selected by ResizeViewport.
        glMatrixMode(GL_PROJECTION);

        viewer::ResizeViewport(c.width, c.height);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.viewport[i]) << "viewport[" << i << "]";

        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);

        // The identity stands as the expected projection for the zero-width rows, where the aspect
        // is 0 / 1 or 0 / 500.
        GLdouble want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        if (c.aspect != 0.0) {
            // gluPerspective(45, aspect, 0.1f, 100), written out.
            const double f = 1.0 / std::tan(45.0 / 2.0 * 3.141592653589793 / 180.0);
            // The near plane goes through float first, as in the call, because 0.1f is not quite
            // the double 0.1.
            const double zNear = (double)0.1f, zFar = 100.0;
            for (double& v : want) v = 0.0;
            // Matrices are column by column, so want[11] is the -1 that puts -z into w. For 1024 x
            // 768, f is about 2.414 and want[0] about 1.811; want[10] is about -1.002 and want[14]
            // about -0.2 at any size.
            want[0] = f / c.aspect;
            want[5] = f;
            want[10] = -(zFar + zNear) / (zFar - zNear);
            want[11] = -1.0;
            want[14] = -2.0 * zNear * zFar / (zFar - zNear);
        }
        GLdouble projection[16], modelview[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        for (int i = 0; i < 16; ++i) {
            // The tolerance is 1e-5, growing in proportion for entries larger than 1, such as f.
            EXPECT_NEAR(projection[i], want[i], 1e-5 * std::max(1.0, std::fabs(want[i])))
                << "projection[" << i << "]";
            // Indices 0, 5, 10 and 15 are the diagonal, so this demands an exact identity.
            EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0 : 0.0) << "modelview[" << i << "]";
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
