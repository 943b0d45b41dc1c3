// Keyboard commands: turn the key table into changes of the viewer state.
#pragma once

namespace viewer {

// Runs once per idle loop iteration, after the frame is presented. False only when the
// fullscreen toggle (F1) could not re-open the window.
bool ApplyKeyCommands();

}  // namespace viewer
