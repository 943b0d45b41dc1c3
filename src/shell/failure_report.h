// Telling a person why the program fails. The message boxes keep their fixed texts; beside each
// failure one line goes to standard error naming its cause (and, on Windows, to the debugger
// output as well), so that a terminal or a log shows why the program ended.
#pragma once

#include "common/failure_reason.h"
#include "common/standard_error.h"
#include "platform/winapi.h"

#include <cstddef>

namespace viewer {

// For a platform call that failed: "torus-viewer: <operation> failed: <the platform's reason>",
// the reason being the one recorded (LastFailure), or on Windows the system's error code in its
// own words. Call it straight after the failed call: later calls may replace the reason.
void ReportPlatformFailure(const char* operation);

// Why a display mode change (ChangeDisplaySettingsA) failed with `result`, for the record `mode`
// it was asked with: what its result says ("no 1024x768 display mode"), and the reason the
// platform recorded, if it recorded one. Call it straight after the failed change.
void DescribeModeRefusal(LONG result, const DEVMODEA& mode, char* text, size_t size);

}  // namespace viewer
