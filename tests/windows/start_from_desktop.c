/* Starts a program as Explorer or a shortcut starts it: from a GUI process that has no console,
 * without standard handles, and without a console of its own. Waits for it and ends with its
 * exit code (1 when it could not be started).
 *
 *   start_from_desktop.exe PROGRAM [ARGUMENTS...]   (each argument without spaces or quotes)
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)show;
    /* The command line is the program and its arguments, as they are. */
    char line[4096];
    if (strlen(commandLine) >= sizeof line || commandLine[0] == '\0') return 1;
    strcpy(line, commandLine);

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES; /* and all three NULL */
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &startup,
                        &process)) {
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)code;
}
