// The torus as one strip winding around the tube like a coil spring while it travels once
// around the ring; its windings lie edge to edge and cover the surface.
#include "scene/spiral_torus.h"

#include "scene/scene.h"

#include <cmath>

namespace viewer {

namespace {

// A point of one edge of the strip at the ring angle whose sine and cosine are given, and its
// normal: the point minus the centre of the tube at that ring angle.
void PlaceEdgePoint(double majorRadius, double rho, double y, double sinRing, double cosRing,
                    double point[3], double normal[3])
{
    point[0] = rho * sinRing;
    point[1] = y;
    point[2] = rho * cosRing;
    normal[0] = point[0] - majorRadius * sinRing;
    normal[1] = point[1] - 0.0;
    normal[2] = point[2] - majorRadius * cosRing;
}

}  // namespace

void GenerateSpiralTorusSteps(double majorRadius, double minorRadius, double turns,
                              double segmentsPerTurn, std::vector<TorusStep>& steps)
{
    steps.clear();

    const double sweep = 360.0 * turns;
    const double a = 360.0 / segmentsPerTurn;  // tube step
    // NOTE: computed through the sweep, as the strip has always been built; it can differ in
    // the last bit from 360 / (turns * segmentsPerTurn).
    const double b = 360.0 / (sweep / a);  // ring step
    const double w = 360.0 / turns;        // ring-angle width of the strip

    // The bound is a double, so the comparison is made in floating point.
    const double lastStep = turns * segmentsPerTurn + 1.0;
    if (lastStep >= 0.0 && lastStep < 1e8) steps.reserve(static_cast<size_t>(lastStep) + 1);

    // The angles are accumulated step by step rather than recomputed from the counter, so the
    // seam closes only up to the rounding of the additions.
    double A = 0.0;
    double B = 0.0;
    for (int i = 0; i <= lastStep; ++i) {
        // Six distinct sines and cosines per step; each is evaluated once.
        const double cosA = std::cos(A * kTorusPi / 180.0);
        const double sinA = std::sin(A * kTorusPi / 180.0);
        const double sinB = std::sin(B * kTorusPi / 180.0);
        const double cosB = std::cos(B * kTorusPi / 180.0);
        const double sinBw = std::sin((B + w) * kTorusPi / 180.0);
        const double cosBw = std::cos((B + w) * kTorusPi / 180.0);

        const double rho = majorRadius + minorRadius * cosA;
        const double y = minorRadius * sinA;

        TorusStep step;
        PlaceEdgePoint(majorRadius, rho, y, sinB, cosB, step.vertex, step.normal);
        PlaceEdgePoint(majorRadius, rho, y, sinBw, cosBw, step.trailingVertex, step.trailingNormal);
        steps.push_back(step);

        A += a;
        B += b;
    }
}

void BuildSpiralTorus()
{
    // The material is part of the compiled list, so each replay restores it. Two-sided lighting
    // stays off: the front material lights both sides of the strip.
    GLfloat mat_shininess = 75.0f;
    glMaterialfv(GL_FRONT, GL_DIFFUSE, MakeRgb(0.29f, 0.32f, 1.0f));
    glMaterialfv(GL_FRONT, GL_SPECULAR, MakeRgb(0.7f, 0.7f, 0.7f));
    glMaterialfv(GL_FRONT, GL_SHININESS, &mat_shininess);
    glMaterialfv(GL_FRONT, GL_EMISSION, MakeVec4(0.0f, 0.0f, 0.0f, 1.0f));

    static std::vector<TorusStep> steps;
    GenerateSpiralTorusSteps(majorRadius, minorRadius, turns, segmentsPerTurn, steps);

    // Each new pair of vertices closes one quadrilateral of a quad strip or two triangles of a
    // triangle strip; the vertex sequence is the same for both.
    glBegin(useTriangleStrip == 1 ? GL_TRIANGLE_STRIP : GL_QUAD_STRIP);
    for (const TorusStep& step : steps) {
        glNormal3f((GLfloat)step.normal[0], (GLfloat)step.normal[1], (GLfloat)step.normal[2]);
        glVertex3f((GLfloat)step.vertex[0], (GLfloat)step.vertex[1], (GLfloat)step.vertex[2]);
        glNormal3f((GLfloat)step.trailingNormal[0], (GLfloat)step.trailingNormal[1],
                   (GLfloat)step.trailingNormal[2]);
        glVertex3f((GLfloat)step.trailingVertex[0], (GLfloat)step.trailingVertex[1],
                   (GLfloat)step.trailingVertex[2]);
    }
    glEnd();
}

}  // namespace viewer
