// What --help prints: the usage, the options, the keys, where the pictures come from and the
// exit codes, made from the program's own tables. The manual page of the Linux build is made
// from it (help2man), and README.txt of the Windows packages holds the Windows build's text.
#pragma once

#include <string>

namespace viewer {

// The help in plain ASCII, in lines of at most kHelpWidth columns, ending with a newline.
std::string HelpText();

const size_t kHelpWidth = 79;

}  // namespace viewer
