// The options: --fullscreen and --window answer the start question, --help and --version print
// and end, and "--" ends the options. Arguments that are not options (a picture dropped on the
// program's icon, a file chosen in "Open with") are ignored, as the program takes no file.
#include "shell/command_line.h"

#include "shell/help_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/windows_lean.h"
#ifndef _WIN32
#include "common/standard_descriptors.h"
#endif

namespace viewer {

StartAnswer startAnswer = kAskAtStart;

namespace {

// The exit code of a usage error, as for other command-line programs.
const int kUsageExitCode = 2;
// The exit code when the help or the version could not be written.
const int kWriteErrorExitCode = 1;

const char kVersionLine[] = "torus-viewer " VIEWER_VERSION "\n";

// How a text is shown where there is nothing to print it on (Windows without a console).
enum TextKind { kHelpOrVersion, kErrorText, kNoteText };

#ifdef _WIN32

// The console handle of the program that started this one (cmd.exe, PowerShell), joined on the
// first call; nullptr when it was started without one (from Explorer, a shortcut, the Start
// menu).
HANDLE ParentConsole()
{
    static HANDLE console = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // ERROR_ACCESS_DENIED: this process has a console already.
        if (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED) {
            HANDLE handle =
                CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
            if (handle != INVALID_HANDLE_VALUE) console = handle;
        }
    }
    return console;
}

// A GUI program on Windows has no console of its own. Its output goes where it was redirected
// (a file or a pipe); otherwise to the console of the program that started it. Started from the
// desktop, it has none: the help, the version and an error are then shown in a message box, as
// Windows programs without a console do; a note is dropped. False when the text could not be
// written.
bool WriteText(const char* text, DWORD standardHandle, TextKind kind)
{
    HANDLE handle = GetStdHandle(standardHandle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) == FILE_TYPE_UNKNOWN) {
        handle = ParentConsole();
    }
    if (handle == nullptr) {
        if (kind == kNoteText) return true;
        UINT icon = kind == kErrorText ? MB_ICONERROR : MB_ICONINFORMATION;
        return MessageBoxA(nullptr, text, "torus-viewer", MB_OK | icon) != 0;
    }
    const DWORD length = DWORD(std::strlen(text));
    DWORD written = 0;
    return WriteFile(handle, text, length, &written, nullptr) && written == length;
}

bool PrintOut(const char* text)
{
    return WriteText(text, STD_OUTPUT_HANDLE, kHelpOrVersion);
}

void PrintError(const char* text, TextKind kind)
{
    WriteText(text, STD_ERROR_HANDLE, kind);
}

const char* LastWriteError()
{
    return "the system refused the write";
}

#else

bool PrintOut(const char* text)
{
    // A closed standard output was opened on /dev/null at the start (main.cpp), where the text
    // would vanish: it is still a write that failed.
    if (StandardDescriptorWasClosed(1)) {
        errno = EBADF;
        return false;
    }
    errno = 0;
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void PrintError(const char* text, TextKind)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

const char* LastWriteError()
{
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

#endif

// Prints the help or the version; when that fails (a full disk, a closed standard output), one
// line on standard error says so, and the exit code is not 0.
bool PrintAndEnd(const char* text, int* exitCode)
{
    if (PrintOut(text)) {
        *exitCode = 0;
    } else {
        char line[200];
        std::snprintf(line, sizeof line, "torus-viewer: write error: %s\n", LastWriteError());
        PrintError(line, kErrorText);
        *exitCode = kWriteErrorExitCode;
    }
    return false;
}

// The entry of the option table (the one the help lists) with that name, or nullptr.
const OptionHelp* FindOption(const char* argument)
{
    for (size_t i = 0; i < kOptionHelpCount; ++i) {
        if (std::strcmp(argument, kOptionHelp[i].name) == 0) return &kOptionHelp[i];
    }
    return nullptr;
}

// One line naming the option that was not understood, and where the options are listed.
bool RefuseOption(const char* option, int* exitCode)
{
    char line[400];
    std::snprintf(line, sizeof line,
                  "torus-viewer: unknown option '%.200s'; see 'torus-viewer --help'\n", option);
    PrintError(line, kErrorText);
    *exitCode = kUsageExitCode;
    return false;
}

}  // namespace

bool ReadCommandLine(int argc, char** argv, int* exitCode)
{
    *exitCode = 0;
    // The arguments are read in order: --help and --version act when they are met, and an
    // unknown option met first ends the program. Of --fullscreen and --window the last counts.
    std::string ignored;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // "-" alone names standard input to many programs: not an option either.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            ignored += ignored.empty() ? "'" : ", '";
            ignored += argument;
            ignored += "'";
            continue;
        }
        const OptionHelp* option = FindOption(argument);
        if (option == nullptr) return RefuseOption(argument, exitCode);
        switch (option->action) {
        case kOptionEndOfOptions:
            optionsEnded = true;
            break;
        case kOptionPrintHelp:
            return PrintAndEnd(HelpText().c_str(), exitCode);
        case kOptionPrintVersion:
            return PrintAndEnd(kVersionLine, exitCode);
        case kOptionStartFullscreen:
            startAnswer = kStartFullscreen;
            break;
        case kOptionStartInWindow:
            startAnswer = kStartInWindow;
            break;
        }
    }
    if (!ignored.empty()) {
        const std::string line = "torus-viewer: ignored " + ignored + " (not an option)\n";
        PrintError(line.c_str(), kNoteText);
    }
    return true;
}

}  // namespace viewer
