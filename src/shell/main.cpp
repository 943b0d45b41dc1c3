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
#include "common/standard_descriptors.h"

int main(int argc, char** argv)
{
    // Before anything opens a file, a socket or a pipe: a line meant for standard error must
    // never reach an X connection that took its number.
    OpenClosedStandardDescriptors();
    int exitCode = 0;
    if (!viewer::ReadCommandLine(argc, argv, &exitCode)) return exitCode;
    char noCommandLine[] = "";
    return viewer::RunViewer(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
}
#endif
