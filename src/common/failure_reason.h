// Why the last failing call failed: one line of text, recorded where the failure happens (the BMP
// reader, the platform layer, the texture set) and read by whoever tells the user
// (src/shell/failure_report.cpp). It depends on nothing else, so that the BMP reader can stand
// alone.
#pragma once

#include "common/printf_format.h"

// Records the reason (printf-style, one line), replacing the one before. Always false, so that a
// refusal can be `return RecordFailure(...)`.
bool RecordFailure(const char* format, ...) PRINTF_FORMAT(1, 2);

// Forgets the reason: the current call succeeded.
void ClearFailure();

// The last reason recorded on this thread; empty when none is, or after ClearFailure. Read it
// straight after the failed call: the next failure replaces it.
const char* LastFailure();

#ifdef _WIN32
// The system's own words for a Win32 error code, on one line without its final full stop; empty
// when the system has none.
void SystemErrorText(unsigned long code, char* text, unsigned long size);
#endif
