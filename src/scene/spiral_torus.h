// The spiral torus geometry, kept apart from GL so that it can be checked directly.
#pragma once

#include <vector>

namespace viewer {

// Degrees to radians use this value of pi.
constexpr double kTorusPi = 3.141592653589793;

// One step of the strip: the leading edge (normal, vertex) at ring angle B and the trailing
// edge at B + w, in the order they are emitted.
struct TorusStep {
    double normal[3];
    double vertex[3];
    double trailingNormal[3];
    double trailingVertex[3];
};

// Fills steps with the whole strip: turns * segmentsPerTurn + 2 steps for whole-numbered
// inputs. The previous content of steps is discarded.
void GenerateSpiralTorusSteps(double majorRadius, double minorRadius, double turns,
                              double segmentsPerTurn, std::vector<TorusStep>& steps);

}  // namespace viewer
