// The lines a child process (process.h) writes on its standard output, read by the viewer with
// deadlines, and the end of the child.
#pragma once

#include <string>

#include "platform/helpers/process.h"

// A deadline that never comes: wait for as long as it takes.
constexpr int kNoDeadline = -1;

// What a pipe holds that has not been taken as a line yet.
struct LineReader {
    int descriptor;
    std::string pending;
};

enum LineResult {
    LINE_READ,       // a whole line, without its line feed
    LINE_ENDED,      // the other side closed its end (or the pipe failed) before a whole line
    LINE_TIMED_OUT,  // no whole line within the deadline
};

// Waits at most deadlineMs milliseconds (kNoDeadline: no limit) for the next line.
LineResult ReceiveLine(LineReader* reader, std::string* line, int deadlineMs);

// Closes the viewer's end of the pipe and waits at most deadlineMs (kNoDeadline: until it
// ends) for the helper to end. Its exit status; -1 when it was ended by a signal, none was
// running, or it still ran at the deadline (it is then left to end by itself). Clears the record.
int EndHelper(HelperProcess* helper, int deadlineMs);

// Ends the child at once (SIGKILL, which also ends a stopped one) and reaps it. Clears the
// record.
void KillHelper(HelperProcess* helper);
