// Draws one frame: the orbiting lights and their markers, the torus from its display list
// (reflective or plain), the optional background panel, and the animation step.
#include "scene/scene.h"

#include "scene/light_markers.h"

#include <cmath>

namespace viewer {

namespace {

// The marker colours equal the diffuse colours of lights 0 and 1.
const GLfloat light0Colour[3] = {0.27f, 0.8f, 0.3f};
const GLfloat light1Colour[3] = {0.9f, 0.2f, 0.1f};

// Light positions in eye coordinates, computed in double precision and stored as floats.
void MoveLights()
{
    const double t = clock;
    const double d = viewDistance;
    const double r0 = orbit0Radius;
    const double r1 = orbit1Radius;

    light0Position[0] = (float)(r0 * std::cos(t));
    light0Position[1] = (float)(r0 * std::sin(t / 2.0));
    light0Position[2] = (float)(r0 * std::sin(t) + d);

    light1Position[0] = (float)(-r1 * std::cos(t / 2.0));
    light1Position[1] = (float)(-r1 * std::sin(t / 4.0));
    light1Position[2] = (float)(r1 * std::sin(t / 2.0) + d);
}

void PlaceLights()
{
    const GLfloat w = positionalLights ? 1.0f : 0.0f;
    glLightfv(GL_LIGHT0, GL_POSITION,
              MakeVec4(light0Position[0], light0Position[1], light0Position[2], w));
    glLightfv(GL_LIGHT1, GL_POSITION,
              MakeVec4(light1Position[0], light1Position[1], light1Position[2], w));
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, positionalLights ? GL_TRUE : GL_FALSE);
}

void RebuildTorusList()
{
    glDeleteLists(torusList, 1);
    torusList = glGenLists(1);
    glNewList(torusList, GL_COMPILE);
    BuildSpiralTorus();
    glEndList();
    torusDirty = false;
}

void DrawTorus()
{
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    glCallList(torusList);
}

void DrawBackgroundPanel()
{
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-13.3f, -10.0f, 10.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(13.3f, -10.0f, 10.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(13.3f, 10.0f, 10.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-13.3f, 10.0f, 10.0f);
    glEnd();
}

// One rotation step every frame, or in step mode only when a step has been asked for.
void AdvanceRotation()
{
    if (stepPending != 0 && stepMode != 0) {
        tiltAngle += tiltSpeed;
        spinAngle += spinSpeed;
        stepPending = 0;
    } else if (stepMode == 0) {
        tiltAngle += tiltSpeed;
        spinAngle += spinSpeed;
    }
}

}  // namespace

bool RenderFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);

    clock += clockStep;
    MoveLights();

    glShadeModel(smoothShading ? GL_SMOOTH : GL_FLAT);
    PlaceLights();

    // NOTE: the markers are drawn before this frame's lighting switch and polygon mode are
    // applied, so they show the previous frame's settings: unlit white on a context's first
    // frame, and outlines for one frame after wireframe is switched off. The viewer has always
    // looked like this.
    if (light0On) {
        DrawLightMarker(light0Colour, light0Position);
    } else {
        glDisable(GL_LIGHT0);
    }
    if (light1On) {
        DrawLightMarker(light1Colour, light1Position);
    } else {
        glDisable(GL_LIGHT1);
    }

    glEnable(GL_TEXTURE_2D);
    if (lightingOn) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }

    if (torusDirty) RebuildTorusList();

    if (reflectionOn) {
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ScaleRgb(1.0f, ambientBase));
        glTranslatef(0.0f, 0.0f, viewDistance);

        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glBindTexture(GL_TEXTURE_2D, textures[2 * textureFilter + 1]);
        glPushMatrix();
        glRotatef(tiltAngle, 1.0f, 0.0f, 0.0f);
        glRotatef(spinAngle, 0.0f, 0.0f, -1.0f);
        DrawTorus();
        glPopMatrix();
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);

        if (backgroundOn) {
            // The panel shows its picture unlit.
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
            glBindTexture(GL_TEXTURE_2D, textures[2 * textureFilter]);
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, -24.0f);
            DrawBackgroundPanel();
            glPopMatrix();
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }

        // NOTE: the plain mode never sets the global ambient, so it keeps this value, which is
        // also the one a new context starts with.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ScaleRgb(0.2f, ambientBase));
        AdvanceRotation();
    } else {
        // Plain mode: lit but untextured, and never a background panel.
        glDisable(GL_TEXTURE_2D);
        glTranslatef(0.0f, 0.0f, viewDistance);
        glRotatef(tiltAngle, 1.0f, 0.0f, 0.0f);
        glRotatef(spinAngle, 0.0f, 0.0f, -1.0f);
        DrawTorus();
        AdvanceRotation();
        glEnable(GL_TEXTURE_2D);
    }

    // A light switched off above stays off only while this frame's torus and panel are drawn.
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    return true;
}

}  // namespace viewer
