// The GL state of a new context, the fixed lights, and the projection that follows the window.
#include "scene/scene.h"

#include <GL/glu.h>

namespace viewer {

void ResizeViewport(int width, int height)
{
    // A minimised window reports height 0; 1 keeps the aspect ratio finite.
    // NOTE: width 0 is passed on as is; no frame is drawn at that size, and the next size
    // message sets a proper projection.
    if (height == 0) height = 1;

    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (GLdouble)width / (GLdouble)height, 0.1f, 100.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SetupLights()
{
    // Light 0 green, light 1 red: their positions follow the orbits set each frame.
    glLightfv(GL_LIGHT0, GL_AMBIENT, MakeRgb(0.2f, 0.2f, 0.2f));
    glLightfv(GL_LIGHT0, GL_DIFFUSE, MakeRgb(0.27f, 0.8f, 0.3f));
    glLightfv(GL_LIGHT0, GL_SPECULAR, MakeRgb(0.5f, 0.5f, 0.5f));

    glLightfv(GL_LIGHT1, GL_AMBIENT, MakeRgb(0.2f, 0.2f, 0.2f));
    glLightfv(GL_LIGHT1, GL_DIFFUSE, MakeRgb(0.9f, 0.2f, 0.1f));
    glLightfv(GL_LIGHT1, GL_SPECULAR, MakeRgb(0.5f, 0.5f, 0.5f));

    // Light 2 keeps GL's default position: directional, shining from the viewer along -z.
    glLightfv(GL_LIGHT2, GL_AMBIENT, MakeRgb(0.2f, 0.2f, 0.2f));
    glLightfv(GL_LIGHT2, GL_DIFFUSE, MakeRgb(0.3f, 0.3f, 0.3f));
    glLightfv(GL_LIGHT2, GL_SPECULAR, MakeRgb(0.4f, 0.4f, 0.4f));

    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT2);
}

bool InitRenderState()
{
    if (!LoadTextureSet()) return false;

    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    SetupLights();

    // Lighting itself is switched every frame by the renderer, and coordinate generation is
    // enabled only while the reflective torus is drawn; only the mode is fixed here.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);

    // A new context has no torus list yet.
    torusDirty = true;
    return true;
}

}  // namespace viewer
