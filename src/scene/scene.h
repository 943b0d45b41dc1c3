// The scene renderer: texture set, render setup and projection, spiral torus, frame renderer,
// and the GL parameter builders they share.
#pragma once

#include "controls/viewer_state.h"
#include "image/bmp_reader.h"

#include <GL/gl.h>

namespace viewer {

// GL parameter builders. Each fills its own program-wide four-float array and returns it; the
// next call of the same builder overwrites it (GL copies the values at once).
GLfloat* MakeRgb(GLfloat r, GLfloat g, GLfloat b);              // (r, g, b, 1)
GLfloat* MakeVec4(GLfloat x, GLfloat y, GLfloat z, GLfloat w);  // (x, y, z, w)
GLfloat* ScaleRgb(GLfloat s, const GLfloat* rgb);               // (s*r, s*g, s*b, 1)

// Texture set: "BG.bmp" and "Reflect.bmp" from the working directory, three filtered copies each.
// A picture that fails to load records why in LastFailure() (common/failure_reason.h), as
// "BG.bmp: <the reader's reason>"; one that loads leaves the reason empty.
ImageRecord* LoadImageFile(const char* fileName);
bool LoadTextureSet();

// Render setup and projection.
void ResizeViewport(int width, int height);
void SetupLights();
bool InitRenderState();

// Spiral torus: emits the material and the strip; called while compiling the display list.
void BuildSpiralTorus();

// Draws one frame into the back buffer and advances the animation. Always true.
bool RenderFrame();

}  // namespace viewer
