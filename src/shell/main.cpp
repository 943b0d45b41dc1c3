// The process entry: hands over to RunViewer, whose result is the exit code.
#include "shell/render_window.h"

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand)
{
    return viewer::RunViewer(instance, previousInstance, commandLine, showCommand);
}
#else
int main()
{
    char noCommandLine[] = "";
    return viewer::RunViewer(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
}
#endif
