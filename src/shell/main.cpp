// The process entry: reads the options, then hands over to RunViewer, whose result is the exit
// code.
#include "shell/command_line.h"
#include "shell/render_window.h"

#include <cstdlib>

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand)
{
    // The C runtime has split the command line into arguments, as for main.
    int exitCode = 0;
    if (!viewer::ReadCommandLine(__argc, __argv, &exitCode)) return exitCode;
    return viewer::RunViewer(instance, previousInstance, commandLine, showCommand);
}
#else
#include "common/descriptor_limit.h"
#include "common/standard_descriptors.h"
#include "common/standard_error.h"

int main(int argc, char** argv)
{
    // Before anything opens a file, a socket or a pipe: a line meant for standard error must
    // never reach an X connection that took its number.
    OpenClosedStandardDescriptors();
    RaiseDescriptorLimit();
    int exitCode = 0;
    if (!viewer::ReadCommandLine(argc, argv, &exitCode)) return exitCode;
    // Below the floor a library would end the process on its own (libdbus aborts), or a
    // failure would be reported with a cause that is not the true one.
    long limit = DescriptorLimit();
    if (limit >= 0 && limit < kFewestDescriptors) {
        SayOnStandardError("only %ld files may be open (ulimit -n), and the hard limit allows no "
                           "more; the viewer needs %ld",
                           limit, kFewestDescriptors);
        return 1;
    }
    char noCommandLine[] = "";
    return viewer::RunViewer(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
}
#endif
