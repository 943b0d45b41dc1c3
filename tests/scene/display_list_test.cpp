// The torus display list: compiled on a context's first frame and whenever torusDirty is set,
// replayed otherwise. What a list draws is read back through GL's feedback mode.
#include "scene/scene.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "controls/viewer_state.h"
#include "scene_test_support.h"

using scenetest::SceneGlTest;

namespace {

struct Drawn {
    int lines = 0;
    int points = 0;
    int polygons = 0;
    std::set<std::tuple<long, long, long>> pointSet;  // window coordinates, rounded
    bool overflow = false;
};

// Replays a list in feedback mode with the given polygon mode, scaled to fit the clip volume
// unprojected, and counts what it would have drawn.
Drawn Replay(GLuint list, GLenum polygonMode)
{
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glScalef(0.25f, 0.25f, 0.25f);
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    glCallList(list);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint used = glRenderMode(GL_RENDER);

    Drawn drawn;
    if (used < 0) {
        drawn.overflow = true;
        return drawn;
    }
    for (GLint i = 0; i < used;) {
        const GLint token = (GLint)buffer[i++];
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++drawn.lines;
            i += 6;
        } else if (token == GL_POINT_TOKEN) {
            ++drawn.points;
            drawn.pointSet.insert({std::lround(buffer[i] * 64), std::lround(buffer[i + 1] * 64),
                                   std::lround(buffer[i + 2] * 1e6)});
            i += 3;
        } else if (token == GL_POLYGON_TOKEN) {
            ++drawn.polygons;
            i += 1 + 3 * (GLint)buffer[i];
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return drawn;
}

// Edges drawn in line mode by a strip of the given number of steps: a quad strip has
// steps - 1 quadrilaterals of 4 edges, a triangle strip 2 * (steps - 1) triangles of 3.
int QuadStripEdges(int steps)
{
    return 4 * (steps - 1);
}
int TriangleStripEdges(int steps)
{
    return 3 * 2 * (steps - 1);
}

class TorusListTest : public SceneGlTest {
protected:
    void SetUp() override
    {
        SceneGlTest::SetUp();
        viewer::turns = 10;
        viewer::segmentsPerTurn = 20;
    }
};

}  // namespace

TEST_F(TorusListTest, CompiledOnTheFirstFrameAndReplayedAfterwards)
{
    ASSERT_EQ(viewer::torusList, 0u);
    ASSERT_TRUE(viewer::torusDirty);

    EXPECT_TRUE(viewer::RenderFrame());
    const GLuint first = viewer::torusList;
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsList(first));
    EXPECT_FALSE(viewer::torusDirty);
    EXPECT_EQ(Replay(first, GL_LINE).lines, QuadStripEdges(10 * 20 + 2));

    // Changing the geometry without marking it changes nothing: the list is not rebuilt.
    viewer::turns = 3;
    viewer::segmentsPerTurn = 3;
    for (int frame = 0; frame < 3; ++frame) viewer::RenderFrame();
    EXPECT_EQ(viewer::torusList, first);
    EXPECT_TRUE(glIsList(first));
    EXPECT_EQ(Replay(first, GL_LINE).lines, QuadStripEdges(10 * 20 + 2));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TorusListTest, RebuiltWhenMarkedDeletingTheOldList)
{
    viewer::RenderFrame();
    const GLuint old = viewer::torusList;
    ASSERT_TRUE(glIsList(old));

    viewer::turns = 3;
    viewer::segmentsPerTurn = 3;
    viewer::torusDirty = true;
    viewer::RenderFrame();

    const GLuint rebuilt = viewer::torusList;
    EXPECT_FALSE(viewer::torusDirty);
    EXPECT_TRUE(glIsList(rebuilt));
    // GL may hand out a freed name again; either it did (so the old list was gone) or the old
    // name no longer names a list.
    EXPECT_TRUE(rebuilt == old || !glIsList(old)) << "old list " << old << " still exists";
    EXPECT_EQ(Replay(rebuilt, GL_LINE).lines, QuadStripEdges(3 * 3 + 2));
}

TEST_F(TorusListTest, StripPrimitiveChangesOnlyAtTheNextRebuild)
{
    viewer::RenderFrame();
    viewer::useTriangleStrip = 1;
    viewer::RenderFrame();
    EXPECT_EQ(Replay(viewer::torusList, GL_LINE).lines, QuadStripEdges(202))
        << "before the rebuild";

    viewer::torusDirty = true;
    viewer::RenderFrame();
    EXPECT_EQ(Replay(viewer::torusList, GL_LINE).lines, TriangleStripEdges(202))
        << "after the rebuild";

    viewer::useTriangleStrip = 0;
    viewer::torusDirty = true;
    viewer::RenderFrame();
    EXPECT_EQ(Replay(viewer::torusList, GL_LINE).lines, QuadStripEdges(202)) << "back to quads";
}

TEST_F(TorusListTest, BothPrimitivesDrawTheSameVertices)
{
    viewer::turns = 3;
    viewer::segmentsPerTurn = 3;
    viewer::RenderFrame();
    const Drawn quads = Replay(viewer::torusList, GL_POINT);
    viewer::useTriangleStrip = 1;
    viewer::torusDirty = true;
    viewer::RenderFrame();
    const Drawn triangles = Replay(viewer::torusList, GL_POINT);

    ASSERT_FALSE(quads.overflow);
    ASSERT_FALSE(triangles.overflow);
    // 22 vertices, of which the last pair repeats the second and the seam pair the first (up
    // to rounding), drawn once per polygon that uses them.
    EXPECT_EQ(quads.points, 4 * 10);
    EXPECT_EQ(triangles.points, 3 * 20);
    EXPECT_FALSE(quads.pointSet.empty());
    EXPECT_EQ(quads.pointSet, triangles.pointSet);
}

TEST_F(TorusListTest, ReplayingTheListRestoresTheTorusMaterial)
{
    viewer::RenderFrame();
    GLfloat other[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    GLfloat shininess = 3.0f;
    glMaterialfv(GL_FRONT, GL_DIFFUSE, other);
    glMaterialfv(GL_FRONT, GL_SPECULAR, other);
    glMaterialfv(GL_FRONT, GL_EMISSION, other);
    glMaterialfv(GL_FRONT, GL_SHININESS, &shininess);

    glCallList(viewer::torusList);

    const struct {
        GLenum what;
        const char* name;
        float want[4];
        int count;
    } table[] = {
        {GL_DIFFUSE, "diffuse", {0.29f, 0.32f, 1.0f, 1.0f}, 4},
        {GL_SPECULAR, "specular", {0.7f, 0.7f, 0.7f, 1.0f}, 4},
        {GL_EMISSION, "emission", {0, 0, 0, 1.0f}, 4},
        {GL_SHININESS, "shininess", {75.0f}, 1},
    };
    for (const auto& m : table) {
        GLfloat got[4] = {-1, -1, -1, -1};
        glGetMaterialfv(GL_FRONT, m.what, got);
        for (int i = 0; i < m.count; ++i)
            EXPECT_FLOAT_EQ(got[i], m.want[i]) << m.name << "[" << i << "]";
    }
    // Only the front material: the back keeps GL's default diffuse.
    GLfloat back[4] = {-1, -1, -1, -1};
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
    EXPECT_FLOAT_EQ(back[0], 0.8f);
    EXPECT_FLOAT_EQ(back[2], 0.8f);
}
