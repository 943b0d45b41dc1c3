// The options: --fullscreen and --window answer the start question, --help and --version print
// and end. The help's texts are made by the build from the one file of texts a user reads
// (packaging/texts.txt), as the manual page and the package descriptions are.
#include "shell/command_line.h"

#include "viewer_texts.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace viewer {

StartAnswer startAnswer = kAskAtStart;

// The exit code of a usage error, as for other command-line programs.
static const int kUsageExitCode = 2;

#ifdef _WIN32

// A GUI program on Windows has no console of its own. Its output goes where it was redirected
// (a file or a pipe); otherwise to the console of the program that started it (cmd.exe,
// PowerShell), which it joins for this. Started from the desktop, it has nowhere to write.
static void WriteText(const char* text, DWORD standardHandle)
{
    HANDLE handle = GetStdHandle(standardHandle);
    bool opened = false;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) == FILE_TYPE_UNKNOWN) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
            return;  // no console to join (ERROR_ACCESS_DENIED: joined one already)
        handle = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return;
        opened = true;
    }
    DWORD written = 0;
    WriteFile(handle, text, DWORD(std::strlen(text)), &written, nullptr);
    if (opened) CloseHandle(handle);
}

static void PrintOut(const char* text)
{
    WriteText(text, STD_OUTPUT_HANDLE);
}
static void PrintError(const char* text)
{
    WriteText(text, STD_ERROR_HANDLE);
}

#else

static void PrintOut(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

static void PrintError(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

#endif

// One line naming the argument that was not understood, and where the options are listed.
static bool RefuseArgument(const char* what, const char* argument, int* exitCode)
{
    char line[400];
    std::snprintf(line, sizeof line, "torus-viewer: %s '%.200s'; see 'torus-viewer --help'\n", what,
                  argument);
    PrintError(line);
    *exitCode = kUsageExitCode;
    return false;
}

bool ReadCommandLine(int argc, char** argv, int* exitCode)
{
    *exitCode = 0;
    // The arguments are read in order: --help and --version act when they are met, and the
    // first argument that is not understood ends the program.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0) {
            PrintOut(kHelpText);
            return false;
        }
        if (std::strcmp(argument, "--version") == 0) {
            PrintOut(kVersionLine);
            return false;
        }
        StartAnswer answer = kAskAtStart;
        if (std::strcmp(argument, "--fullscreen") == 0) answer = kStartFullscreen;
        if (std::strcmp(argument, "--window") == 0) answer = kStartInWindow;
        if (answer == kAskAtStart) {
            return RefuseArgument(argument[0] == '-' ? "unknown option" : "unexpected argument",
                                  argument, exitCode);
        }
        // Two different answers cannot both hold; the same one twice does no harm.
        if (startAnswer != kAskAtStart && startAnswer != answer)
            return RefuseArgument("conflicting option", argument, exitCode);
        startAnswer = answer;
    }
    return true;
}

}  // namespace viewer
