// Marker spheres, drawn with freeglut's solid sphere.
#include "scene/light_markers.h"

#include <GL/freeglut.h>

namespace viewer {

namespace {

// freeglut ends the process if a shape is drawn before glutInit has run, and it also ends it
// if glutInit runs twice; so it runs once, before the first marker. It opens its own X
// connection, which exists by then because a GL context is current.
//
// NOTE: on Windows freeglut still takes X's DISPLAY variable, when set, for the name of a
// Windows display device, and warns on standard error ("CreateDC failed") when it is none, as
// ":0" is not. Wine hands its programs the Unix environment, DISPLAY included, and a Windows
// shell that works with an X server (Cygwin/X) sets it too. The program names the display
// itself: "DISPLAY" is the Windows name of the whole screen, the one freeglut measures anyway.
void EnsureGlutInitialised()
{
    static bool glutReady = false;
    if (glutReady) return;
    char programName[] = "torus-viewer";
#ifdef _WIN32
    char displayOption[] = "-display";
    char displayName[] = "DISPLAY";
    char* argv[] = {programName, displayOption, displayName, nullptr};
#else
    char* argv[] = {programName, nullptr};
#endif
    int argc = int(sizeof argv / sizeof argv[0]) - 1;
    glutInit(&argc, argv);
    glutReady = true;
}

}  // namespace

void DrawLightMarker(const GLfloat* colour, const GLfloat* position)
{
    EnsureGlutInitialised();

    GLfloat mat_shininess = 0.0f;
    glMaterialfv(GL_FRONT, GL_EMISSION, MakeRgb(colour[0], colour[1], colour[2]));
    glMaterialfv(GL_FRONT, GL_DIFFUSE, MakeRgb(colour[0], colour[1], colour[2]));
    glMaterialfv(GL_FRONT, GL_SPECULAR, MakeRgb(0.0f, 0.0f, 0.0f));
    glMaterialfv(GL_FRONT, GL_SHININESS, &mat_shininess);

    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glutSolidSphere(0.2, 20, 20);
    glPopMatrix();
}

}  // namespace viewer
