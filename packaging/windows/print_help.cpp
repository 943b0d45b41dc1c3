// Writes the Windows build's --help text to a file. Compiled for the build machine, not for
// Windows: the build of the Windows packages cannot start the program it cross-compiles, but
// README.txt holds what its --help prints.
//
//   print-help FILE
#include "shell/help_text.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: print-help FILE\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string text = viewer::HelpText();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
