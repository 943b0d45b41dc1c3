// The process entry: hands over to RunViewer, whose result is the exit code.
#include "shell/render_window.h"

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand)
{
    return viewer::RunViewer(instance, previousInstance, commandLine, showCommand);
}
#else
#include "platform/helper_process.h"

int main(int argc, char** argv)
{
    // The same executable also serves as the program's helper processes.
    if (const char* role = HelperRole()) return RunHelperRole(role, argc, argv);
    char noCommandLine[] = "";
    return viewer::RunViewer(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
}
#endif
