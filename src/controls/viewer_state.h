// The viewer's program-wide state: every variable that the window procedure, the key commands
// and the renderer share. Initialised when the program loads and never reset; re-opening the
// window keeps every value but the mode, the handles and the GL object names.
//
// The variables live in namespace viewer, with the rest of the program's own code, so that
// names such as clock do not collide with the C library's.
#pragma once

#include "platform/winapi.h"

#include <GL/gl.h>

namespace viewer {

// Display and input.
extern bool active;      // the window is not minimised; frames are drawn only while true
extern bool fullscreen;  // fullscreen wanted, and in use while the window is open
extern bool keys[256];   // key-down flag per virtual-key code
// A key that goes down and up again before the frame loop has looked at the key table acts as if
// held for one idle iteration: its release waits for that look.
extern bool keyDownUnseen[256];  // pressed anew (not an auto-repeat) since the loop's last look
extern bool keyReleaseDeferred[256];  // went up before that look; cleared from keys after it

// Scene switches.
extern bool lightingOn;
extern bool reflectionOn;  // sphere-mapped torus; the background panel may be drawn
extern bool light0On;      // green light and its marker
extern bool light1On;      // red light and its marker
extern bool smoothShading;
extern bool positionalLights;  // positional lights with a local viewer, else directional
extern bool wireframe;
extern bool backgroundOn;
extern int useTriangleStrip;  // 1: triangle strip, 0: quad strip
extern int textureFilter;     // 0 nearest, 1 linear, 2 mipmapped; fixed at 2

// Torus geometry.
extern double majorRadius;
extern double minorRadius;
extern double segmentsPerTurn;  // whole numbers, never below 3
extern double turns;            // whole numbers, never below 3
extern bool torusDirty;         // the display list must be rebuilt before drawing
extern GLuint torusList;

// Animation and view.
extern float clock;
extern float clockStep;
extern float orbit0Radius;
extern float orbit1Radius;
extern float tiltAngle;  // degrees about x
extern float spinAngle;  // degrees about (0, 0, -1)
extern float tiltSpeed;  // degrees per rotation step
extern float spinSpeed;
extern int stepMode;  // 0: rotate every frame; 1: only when a step is pending
extern int stepPending;
extern float viewDistance;  // z translation of the scene
extern float ambientBase[3];
extern float light0Position[3];
extern float light1Position[3];

// GL objects and platform handles.
extern GLuint textures[6];
extern HINSTANCE instanceHandle;
extern HWND windowHandle;
extern HDC deviceContext;
extern HGLRC renderContext;

// Puts every variable back to its initial value. The program never calls it: it exists so that
// tests can start each case from the state the program starts with.
void ResetViewerState();

}  // namespace viewer
