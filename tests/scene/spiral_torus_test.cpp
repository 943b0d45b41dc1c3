// The spiral torus geometry, checked without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scene/spiral_torus.h"

using viewer::GenerateSpiralTorusSteps;
using viewer::TorusStep;

namespace {

// DirectSteps converts its angles with this constant too, so changing a digit would disturb the
// bitwise comparison as well as the tolerant ones.
constexpr double kPi = 3.141592653589793;
double Rad(double degrees)
{
    return degrees * kPi / 180.0;
}

// The default radii are the ones DirectSteps is called with in the bitwise test; change both
// together.
std::vector<TorusStep> Steps(double turns, double segments, double major = 2.2, double minor = 1.0)
{
    std::vector<TorusStep> steps;
    GenerateSpiralTorusSteps(major, minor, turns, segments, steps);
    return steps;
}

// The twelve components of a step, in emission order.
std::vector<double> Flatten(const TorusStep& s)
{
    // Expected lists must follow this order: 0 to 2 normal, 3 to 5 vertex, 6 to 8 trailing normal,
    // 9 to 11 trailing vertex. The component number in a failure message is an index into it.
    return {s.normal[0],         s.normal[1],         s.normal[2],         s.vertex[0],
            s.vertex[1],         s.vertex[2],         s.trailingNormal[0], s.trailingNormal[1],
            s.trailingNormal[2], s.trailingVertex[0], s.trailingVertex[1], s.trailingVertex[2]};
}

// expected must hold at least twelve values, as the loop indexes it without a size check.
void ExpectStepNear(const TorusStep& got, const std::vector<double>& expected, double tolerance,
                    const char* what)
{
    const std::vector<double> g = Flatten(got);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(g[i], expected[i], tolerance) << what << ", component " << i;
}

}  // namespace

TEST(SpiralTorusGeometry, StepCountIsTurnsTimesSegmentsPlusTwo)
{
    // For example 3 x 3 gives 9 + 2 = 11 steps and 51 x 99 gives 5049 + 2 = 5051.
    const struct {
        double turns, segments;
        size_t steps;
    } cases[] = {{3, 3, 11},    {3, 4, 14},      {7, 3, 23},
                 {10, 20, 202}, {50, 100, 5002}, {51, 99, 5051}};
    for (const auto& c : cases) {
        EXPECT_EQ(Steps(c.turns, c.segments).size(), c.steps) << c.turns << " x " << c.segments;
    }
}

TEST(SpiralTorusGeometry, FirstPairLiesOnTheOuterEquator)
{
    const struct {
        double turns, segments, major, minor;
    } cases[] = {{3, 3, 2.2, 1.0}, {50, 100, 2.2, 1.0}, {8, 5, 3.0, 0.5}};
    for (const auto& c : cases) {
        // The strip is one turn's share of the ring wide: 8 turns give 45 degrees. The trailing
        // pair is the leading pair rotated by this angle about the y axis.
        const double w = Rad(360.0 / c.turns);
        const double outer = c.major + c.minor;
        const std::vector<TorusStep> steps = Steps(c.turns, c.segments, c.major, c.minor);
        // Stops the test before steps[0] is read from an empty vector.
        ASSERT_FALSE(steps.empty());
        // Both angles are zero at the start, so the leading normal is (0, 0, minor) and the vertex
        // (0, 0, major + minor), which is 3.5 for radii 3.0 and 0.5.
        ExpectStepNear(steps[0],
                       {0, 0, c.minor, 0, 0, outer, c.minor * std::sin(w), 0, c.minor * std::cos(w),
                        outer * std::sin(w), 0, outer * std::cos(w)},
                       1e-12, "first step");
    }
}

TEST(SpiralTorusGeometry, SecondStepOfTheSmallestTorus)
{
    // 3 x 3: tube step 120 degrees, ring step 40 degrees, strip width 120 degrees.
    const std::vector<TorusStep> steps = Steps(3, 3);
    ASSERT_EQ(steps.size(), 11u);
    // The distance from the y axis: cos 120 degrees is -0.5, so 2.2 - 0.5 = 1.7.
    const double rho = 2.2 + std::cos(Rad(120));  // 1.7
    const double y = std::sin(Rad(120));
    const double c = std::cos(Rad(120));
    // The leading pair stands at ring angle 40 and the trailing one at 40 + 120 = 160 degrees.
    // Both share the tube angle, hence the same y and rho.
    ExpectStepNear(steps[1],
                   {c * std::sin(Rad(40)), y, c * std::cos(Rad(40)), rho * std::sin(Rad(40)), y,
                    rho * std::cos(Rad(40)), c * std::sin(Rad(160)), y, c * std::cos(Rad(160)),
                    rho * std::sin(Rad(160)), y, rho * std::cos(Rad(160))},
                   1e-12, "second step");
    EXPECT_NEAR(rho, 1.7, 1e-15);
}

TEST(SpiralTorusGeometry, SeamReturnsToTheFirstPairAndTheLastStepRepeatsTheSecond)
{
    const double cases[][2] = {{3, 3}, {10, 20}, {3, 19}, {50, 100}};
    for (const auto& c : cases) {
        const std::vector<TorusStep> steps = Steps(c[0], c[1]);
        // After turns * segments steps both angles are back at a multiple of 360: for 3 x 3, nine
        // ring steps of 40 make 360 and nine tube steps of 120 make 1080.
        const size_t seam = (size_t)(c[0] * c[1]);
        ASSERT_EQ(steps.size(), seam + 2);
        SCOPED_TRACE(testing::Message() << c[0] << " x " << c[1]);
        // Rounding of the accumulated angles only.
        ExpectStepNear(steps[seam], Flatten(steps[0]), 1e-9, "seam step");
        // One step past the seam, so the strip overlaps its own beginning by a whole step.
        ExpectStepNear(steps[seam + 1], Flatten(steps[1]), 1e-9, "last step");
    }
}

TEST(SpiralTorusGeometry, NormalsHaveTheTubeRadiusAsLength)
{
    for (double minor : {1.0, 0.5}) {
        for (const TorusStep& s : Steps(10, 20, 2.2, minor)) {
            // Normals are not unit vectors: each is the vertex minus the centre of its tube
            // circle, so its length is the minor radius.
            EXPECT_NEAR(std::hypot(s.normal[0], s.normal[1], s.normal[2]), minor, 1e-12);
            EXPECT_NEAR(std::hypot(s.trailingNormal[0], s.trailingNormal[1], s.trailingNormal[2]),
                        minor, 1e-12);
        }
    }
}

namespace {

// The strip as first written: every sine and cosine evaluated where it is used.
std::vector<TorusStep> DirectSteps(double R, double r, double turns, double segments)
{
    std::vector<TorusStep> steps;
    const double sweep = 360.0 * turns;
    const double a = 360.0 / segments;
    // The ring step is derived through the sweep. For 3 x 3 the sweep is 1080, a is 120, 1080 /
    // 120 = 9 steps, and b is 40. Simplifying the expression can change the last bit of the
    // result.
    const double b = 360.0 / (sweep / a);
    const double w = 360.0 / turns;
    double A = 0.0, B = 0.0;
    // The inclusive bound yields turns * segments + 2 steps: for 3 x 3, i runs from 0 to 10.
    for (int i = 0; i <= turns * segments + 1; ++i) {
        TorusStep s;
        const double rho = R + r * std::cos(A * kPi / 180.0);
        const double y = r * std::sin(A * kPi / 180.0);
        s.vertex[0] = rho * std::sin(B * kPi / 180.0);
        s.vertex[1] = y;
        s.vertex[2] = rho * std::cos(B * kPi / 180.0);
        // Subtracting the tube circle's centre, at distance R in the plane y = 0, leaves the
        // normal. Writing r * cos(A) * sin(B) instead would be equal mathematically but could
        // round differently.
        s.normal[0] = s.vertex[0] - R * std::sin(B * kPi / 180.0);
        s.normal[1] = s.vertex[1] - 0.0;
        s.normal[2] = s.vertex[2] - R * std::cos(B * kPi / 180.0);
        const double rho2 = R + r * std::cos(A * kPi / 180.0);
        const double y2 = r * std::sin(A * kPi / 180.0);
        s.trailingVertex[0] = rho2 * std::sin((B + w) * kPi / 180.0);
        s.trailingVertex[1] = y2;
        s.trailingVertex[2] = rho2 * std::cos((B + w) * kPi / 180.0);
        s.trailingNormal[0] = s.trailingVertex[0] - R * std::sin((B + w) * kPi / 180.0);
        s.trailingNormal[1] = s.trailingVertex[1] - 0.0;
        s.trailingNormal[2] = s.trailingVertex[2] - R * std::cos((B + w) * kPi / 180.0);
        steps.push_back(s);
        // The angles are accumulated by addition, so rounding errors build up from step to step.
        // Computing i * a would not reproduce the same bits.
        A += a;
        B += b;
    }
    return steps;
}

}  // namespace

TEST(SpiralTorusGeometry, BitIdenticalToTheDirectFormulas)
{
    // 3 x 19 is a pair for which the ring step through the sweep differs in the last bit from
    // 360 / (turns * segments), so the order of that computation matters here.
    ASSERT_NE(360.0 / (360.0 * 3 / (360.0 / 19)), 360.0 / (3.0 * 19));
    const double cases[][2] = {{3, 3}, {3, 19}, {10, 20}, {50, 100}};
    for (const auto& c : cases) {
        const std::vector<TorusStep> got = Steps(c[0], c[1]);
        const std::vector<TorusStep> want = DirectSteps(2.2, 1.0, c[0], c[1]);
        ASSERT_EQ(got.size(), want.size());
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            // Comparing bytes is stricter than ==, as it also tells 0.0 from -0.0. It needs
            // TorusStep to have no padding, whose bytes could differ by chance.
            if (std::memcmp(&got[i], &want[i], sizeof(TorusStep)) != 0) ++differing;
        }
        EXPECT_EQ(differing, 0u) << c[0] << " x " << c[1];
    }
}
