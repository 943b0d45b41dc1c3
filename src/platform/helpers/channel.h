// The lines a child process (process.h) writes on its standard output, read by the viewer with
// a deadline and a longest line, and the end of the child.
#pragma once

#include <cstddef>
#include <string>

#include "platform/helpers/process.h"

// A deadline that never comes: wait for as long as it takes.
constexpr int kNoDeadline = -1;

// The longest line taken, without its line feed. A child that writes more without a line feed
// is not speaking the protocol, and whatever it writes past this is never held in memory.
constexpr size_t kLongestLine = 4096;

// What a pipe holds that has not been taken as a line yet.
struct LineReader {
    int descriptor;
    std::string pending;
};

enum LineResult {
    LINE_READ,       // a whole line, without its line feed
    LINE_ENDED,      // the other side closed its end (or the pipe failed) before a whole line
    LINE_TIMED_OUT,  // no whole line within the deadline, however much came
    LINE_TOO_LONG,   // more than kLongestLine bytes without a line feed
};

// Waits at most deadlineMs milliseconds (kNoDeadline: no limit) for the next line.
LineResult ReceiveLine(LineReader* reader, std::string* line, int deadlineMs);

// The signal that ended the child, asked once its output has ended or has turned out not to be
// what was expected: what it still writes is read and dropped until its output ends, and the
// child is reaped, all within withinMs milliseconds. 0 when it exited normally, or when it has not
// ended by then (KillHelper ends it).
int SignalThatEndedHelper(HelperProcess* helper, LineReader* reader, int withinMs);

// Ends the child at once (SIGKILL, which also ends a stopped one), closes the viewer's end of
// its pipe and reaps it. Clears the record.
void KillHelper(HelperProcess* helper);
