// The GL parameter builders. Each keeps its own four-float array so that one builder's result
// can be passed to GL while another builder is being filled; GL copies the values at once, so
// overwriting them on the next call of the same builder is harmless.
#include "scene/scene.h"

namespace viewer {

namespace {

GLfloat rgbParams[4];
GLfloat vec4Params[4];
GLfloat scaledRgbParams[4];

}  // namespace

GLfloat* MakeRgb(GLfloat r, GLfloat g, GLfloat b)
{
    rgbParams[0] = r;
    rgbParams[1] = g;
    rgbParams[2] = b;
    rgbParams[3] = 1.0f;
    return rgbParams;
}

GLfloat* MakeVec4(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    vec4Params[0] = x;
    vec4Params[1] = y;
    vec4Params[2] = z;
    vec4Params[3] = w;
    return vec4Params;
}

GLfloat* ScaleRgb(GLfloat s, const GLfloat* rgb)
{
    scaledRgbParams[0] = s * rgb[0];
    scaledRgbParams[1] = s * rgb[1];
    scaledRgbParams[2] = s * rgb[2];
    scaledRgbParams[3] = 1.0f;
    return scaledRgbParams;
}

}  // namespace viewer
