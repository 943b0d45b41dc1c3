// The lines that the program and a helper process send each other over the helper's pipes (see
// process.h). Both sides use these, the program on the ends in its HelperProcess record, the
// helper on kHelperInput and kHelperOutput.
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

// Writes the text and a line feed, all of it. A side that has gone makes it false, never a
// SIGPIPE: the signal is held back for the write and taken off again if the write raised it.
bool SendLine(int descriptor, const char* text);

// Waits at most deadlineMs milliseconds (kNoDeadline: no limit) for the next line.
LineResult ReceiveLine(LineReader* reader, std::string* line, int deadlineMs);

// Closes the program's ends of both pipes and waits at most deadlineMs (kNoDeadline: until it
// ends) for the helper to end. Its exit status; -1 when it was ended by a signal, none was
// running, or it still ran at the deadline (it is then left to end by itself). Clears the record.
int EndHelper(HelperProcess* helper, int deadlineMs);

// Ends the helper at once (SIGKILL) and reaps it. Clears the record.
void KillHelper(HelperProcess* helper);
