// The program's options. Its normal use takes none: the start question asks for the display
// mode. The options answer that question in advance, or print the help or the version.
#pragma once

namespace viewer {

// How the start question is answered: by the person when the program starts (no option), or
// in advance by --fullscreen or --window.
enum StartAnswer { kAskAtStart, kStartFullscreen, kStartInWindow };
extern StartAnswer startAnswer;

// Reads the arguments that follow the program's name (argv[1] to argv[argc - 1]). Returns true
// when the program is to run, with startAnswer set; arguments that are not options are named on
// standard error and otherwise ignored. Returns false when it has already done what was asked
// (--help, --version: exit code 0, or 1 when the text could not be written) or refused an
// unknown option with one line on standard error (exit code 2); *exitCode is then the code to
// end with.
bool ReadCommandLine(int argc, char** argv, int* exitCode);

}  // namespace viewer
