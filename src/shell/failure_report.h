// Telling a person why the program fails. The message boxes keep their fixed texts; beside each
// failure one line goes to standard error naming its cause (and, on Windows, to the debugger
// output as well), so that a terminal or a log shows why the program ended.
#pragma once

namespace viewer {

// Writes "torus-viewer: " and the text (printf-style) as one line.
void ReportFailureCause(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// For a platform call that failed: "torus-viewer: <operation> failed: <the platform's reason>".
// Call it straight after the failed call: later platform calls may replace the reason.
void ReportPlatformFailure(const char* operation);

}  // namespace viewer
