/*
 * Holds the display switches, key table, torus shape, motion and window handles as plain globals
 * that other code reads and writes directly. Static storage starts them at zero, and the
 * initialiser at the end then runs the reset function, so a dynamic initialiser in another file
 * may still see zeros. The benchmarks run the reset again before preparing their scene.
 */
#include "controls/viewer_state.h"

namespace viewer {

// The initial values are given once, in ResetViewerState below, which runs when the program loads.
bool active;
bool fullscreen;
bool keys[256];
bool keyDownUnseen[256];
bool keyReleaseDeferred[256];

bool lightingOn;
// The key commands never turn this on together with wireframe: switching either on clears the
// other, though both may be off.
bool reflectionOn;
bool light0On;
bool light1On;
bool smoothShading;
bool positionalLights;
bool wireframe;
bool backgroundOn;
int useTriangleStrip;
int textureFilter;

double majorRadius;
double minorRadius;
double segmentsPerTurn;
double turns;
bool torusDirty;
GLuint torusList;

float clock;
float clockStep;
float orbit0Radius;
float orbit1Radius;
float tiltAngle;
float spinAngle;
float tiltSpeed;
float spinSpeed;
int stepMode;
// S sets this and stepMode; A, handled after S, clears stepMode alone.
int stepPending;
float viewDistance;
float ambientBase[3];
float light0Position[3];
float light1Position[3];

GLuint textures[6];
HINSTANCE instanceHandle;
HWND windowHandle;
HDC deviceContext;
HGLRC renderContext;

void ResetViewerState()
{
    active = true;
    fullscreen = true;
    for (bool& key : keys) key = false;
    for (bool& key : keyDownUnseen) key = false;
    for (bool& key : keyReleaseDeferred) key = false;

    lightingOn = true;
    reflectionOn = true;
    light0On = true;
    light1On = true;
    smoothShading = true;
    positionalLights = true;
    wireframe = false;
    backgroundOn = false;
    useTriangleStrip = 0;
    textureFilter = 2;

    majorRadius = 2.2;
    minorRadius = 1.0;
    segmentsPerTurn = 100;
    turns = 50;
    torusDirty = true;
    torusList = 0;

    clock = 0.0f;
    clockStep = 0.05f;
    orbit0Radius = 7.0f;
    orbit1Radius = 4.0f;
    // Differs from the R key, which zeroes both angles and both speeds.
    tiltAngle = 20.0f;
    spinAngle = 9.0f;
    tiltSpeed = 0.2f;
    spinSpeed = 0.05f;
    stepMode = 0;
    stepPending = 0;
    // Page Up subtracts 0.02 per idle iteration, so about 50 iterations take -12 to -13.
    viewDistance = -12.0f;
    for (int i = 0; i < 3; ++i) {
        ambientBase[i] = 1.0f;
        light0Position[i] = 0.0f;
        light1Position[i] = 0.0f;
    }

    for (GLuint& name : textures) name = 0;
    instanceHandle = nullptr;
    windowHandle = nullptr;
    deviceContext = nullptr;
    renderContext = nullptr;
}

// Gives every variable its initial value when the program loads.
[[maybe_unused]] static const bool stateInitialised = (ResetViewerState(), true);

}  // namespace viewer
