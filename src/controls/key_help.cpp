// The documented keys. The order is the order of the help: ending first, then the display, the
// switches, the torus and the motion.
#include "controls/key_help.h"

#include "platform/winapi.h"

namespace viewer {

// The held column follows how ApplyKeyCommands reads each key: true where it tests the table entry
// directly, false where it goes through TakeKey, so changing one means changing the other. Esc has
// no branch there. Letter and digit keys have their upper-case ASCII character as virtual-key
// code, which is why 'W' can stand beside VK_UP. In a pair, codes, printed names and wording share
// one order: W comes first and gives more turns, Z second and gives fewer.
const KeyHelp kKeyHelp[] = {
    {{VK_ESCAPE, 0}, "Esc", false, "quit"},
    {{VK_F1, 0}, "F1", false, "switch between fullscreen and a window (re-opens at 640x480)"},
    {{'1', '2'}, "1 / 2", false, "switch the green / red light (and its marker) on or off"},
    {{'3', 0}, "3", false, "switch lighting on or off"},
    {{'L', 0},
     "L",
     false,
     "positional lights (near, with a local viewer) or directional lights (far away)"},
    {{'E', 0}, "E", false, "reflective mode on or off (on switches wireframe off)"},
    {{'P', 0}, "P", false, "wireframe on or off (on switches reflection off)"},
    {{'B', 0}, "B", false, "background panel on or off (shown in reflective mode only)"},
    {{'F', 0}, "F", false, "flat or smooth shading"},
    {{'W', 'Z'},
     "W / Z",
     true,
     "more / fewer turns of the strip around the tube (never fewer than 3)"},
    {{'N', 'M'}, "N / M", true, "more / fewer steps per turn (never fewer than 3)"},
    {{'Q', 0},
     "Q",
     false,
     "triangle strip or quad strip; shows when the torus is next rebuilt (W, Z, N, M or F1)"},
    {{VK_PRIOR, VK_NEXT}, "Page Up / Page Down", true, "move the torus away / closer"},
    {{VK_UP, VK_DOWN},
     "Up / Down",
     true,
     "tumble slower / faster about the horizontal axis (goes negative: reverses)"},
    {{VK_LEFT, VK_RIGHT}, "Left / Right", true, "spin slower / faster (goes negative: reverses)"},
    {{'S', 0},
     "S",
     true,
     "step mode: the torus turns one step per frame while S is held, and stands still "
     "otherwise"},
    {{'A', 0}, "A", true, "continuous rotation again (while A is held, S does not step)"},
    {{'R', 0}, "R", false, "turn the torus to its zero position and stop it"},
    {{'0', 0}, "0", false, "stop the rotation where it is"},
};

// Computed here because the header declares the array without a size, so sizeof works only where
// the rows are visible. The 19 rows give 19, and a new row is counted by itself.
const size_t kKeyHelpCount = sizeof(kKeyHelp) / sizeof(kKeyHelp[0]);

}  // namespace viewer
