// What --help prints: the usage, the options, the keys, where the pictures come from and the
// exit codes, made from the program's own tables. The manual page of the Linux build is made
// from it (help2man), and README.txt of the Windows packages holds the Windows build's text.
#pragma once

#include <string>

namespace viewer {

// The options, as the command line reads them and the help lists them: one table, so that every
// option the program takes is documented and every documented one is taken.
enum OptionAction {
    kOptionStartFullscreen,
    kOptionStartInWindow,
    kOptionPrintHelp,
    kOptionPrintVersion,
    kOptionEndOfOptions
};

struct OptionHelp {
    const char* name;  // as typed: "--window"
    OptionAction action;
    const char* text;  // what it does, lower case, no full stop
};

extern const OptionHelp kOptionHelp[];
extern const size_t kOptionHelpCount;

// The help in plain ASCII, in lines of at most kHelpWidth columns, ending with a newline.
std::string HelpText();

const size_t kHelpWidth = 79;

}  // namespace viewer
