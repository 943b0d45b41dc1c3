// The small glowing spheres that mark the orbiting lights.
#pragma once

#include "scene/scene.h"

namespace viewer {

// Draws a marker sphere at position (in the current modelview frame), its material glowing in
// the given light colour (three floats).
void DrawLightMarker(const GLfloat* colour, const GLfloat* position);

}  // namespace viewer
