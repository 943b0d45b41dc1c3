// Keyboard commands. Called once per idle loop iteration, after the frame has been presented.
//
// One-shot commands clear their key entry when they run, so each key-down message counts once
// (auto-repeat repeats them). Held commands leave it set and run at every idle iteration until
// the key is released. Nothing is scaled by time: held commands advance per iteration.
#include "controls/key_commands.h"

#include "controls/viewer_state.h"
#include "shell/render_window.h"

namespace viewer {

namespace {

// True when the key is down; clears the entry, so the command runs once per key-down message.
bool TakeKey(int code)
{
    if (!keys[code]) return false;
    keys[code] = false;
    return true;
}

// Lowers a torus count by one, never below 3.
void LowerCount(double& count)
{
    if (count < 4)
        count = 3;
    else
        count -= 1;
}

bool ToggleFullscreen()
{
    CloseRenderWindow();
    fullscreen = !fullscreen;
    return OpenRenderWindow("Project #3: Talvoren", 640, 480, 16, fullscreen);
}

}  // namespace

bool ApplyKeyCommands()
{
    if (TakeKey('1')) light0On = !light0On;
    if (TakeKey('2')) light1On = !light1On;
    if (TakeKey('E')) {
        reflectionOn = !reflectionOn;
        if (reflectionOn) wireframe = false;
    }
    if (TakeKey('B')) backgroundOn = !backgroundOn;
    if (TakeKey('R')) {
        tiltAngle = 0.0f;
        spinAngle = 0.0f;
        tiltSpeed = 0.0f;
        spinSpeed = 0.0f;
    }
    if (TakeKey('P')) {
        wireframe = !wireframe;
        if (wireframe) reflectionOn = false;
    }
    if (TakeKey('0')) {
        tiltSpeed = 0.0f;
        spinSpeed = 0.0f;
    }
    if (TakeKey('3')) lightingOn = !lightingOn;
    if (TakeKey('L')) positionalLights = !positionalLights;

    if (keys['W']) {
        turns += 1;
        torusDirty = true;
    }
    if (keys['Z']) {
        LowerCount(turns);
        torusDirty = true;
    }
    if (keys['N']) {
        segmentsPerTurn += 1;
        torusDirty = true;
    }
    if (keys['M']) {
        LowerCount(segmentsPerTurn);
        torusDirty = true;
    }
    // The new primitive shows with the next rebuild of the torus.
    if (TakeKey('Q')) useTriangleStrip = useTriangleStrip == 0 ? 1 : 0;
    if (keys['S']) {
        stepMode = 1;
        stepPending = 1;
    }
    if (keys['A']) stepMode = 0;
    if (TakeKey('F')) smoothShading = !smoothShading;

    if (keys[VK_PRIOR]) viewDistance -= 0.02f;
    if (keys[VK_NEXT]) viewDistance += 0.02f;
    if (keys[VK_UP]) tiltSpeed -= 0.01f;
    if (keys[VK_DOWN]) tiltSpeed += 0.01f;
    if (keys[VK_RIGHT]) spinSpeed += 0.01f;
    if (keys[VK_LEFT]) spinSpeed -= 0.01f;

    // Every other key entry survives the re-opening.
    if (TakeKey(VK_F1) && !ToggleFullscreen()) return false;

    return true;
}

}  // namespace viewer
