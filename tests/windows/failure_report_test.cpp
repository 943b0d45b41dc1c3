// The cause line of a failed Win32 call, on Windows: the system's words for the call's error
// code, and no words at all for a call that sets no code, whatever an earlier call left there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/failure_report.h"
#include "platform/winapi.h"

namespace {

// What ReportPlatformFailure writes to standard error (a temporary file while it runs).
std::string ReportedLine(const char* operation, DWORD lastError)
{
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "frt", 0, path) == 0)
        return "no temporary file";
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "no temporary file";
    HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    SetLastError(lastError);
    viewer::ReportPlatformFailure(operation);
    SetStdHandle(STD_ERROR_HANDLE, saved);
    CloseHandle(file);

    std::string line;
    if (FILE* written = std::fopen(path, "rb")) {
        char buffer[512];
        size_t length = std::fread(buffer, 1, sizeof buffer, written);
        line.assign(buffer, length);
        std::fclose(written);
    }
    DeleteFileA(path);
    return line;
}

TEST(FailureReport, NamesTheSystemsReasonForACallThatSetsOne)
{
    const std::string line = ReportedLine("DestroyWindow", ERROR_ACCESS_DENIED);
    EXPECT_EQ(line.rfind("torus-viewer: DestroyWindow failed: ", 0), 0u) << line;
    EXPECT_NE(line.find(" (error 5)\n"), std::string::npos) << line;
    EXPECT_EQ(line.find(". (error"), std::string::npos)
        << "the final full stop of the text stays out: " << line;
}

TEST(FailureReport, GivesNoReasonForACallThatSetsNone)
{
    // An error code left by an earlier call is not the reason of these.
    for (const char* operation : {"GetDC", "ReleaseDC", "ChoosePixelFormat"}) {
        EXPECT_EQ(ReportedLine(operation, ERROR_ACCESS_DENIED),
                  std::string("torus-viewer: ") + operation +
                      " failed (the system gave no reason)\n");
    }
    EXPECT_EQ(ReportedLine("DestroyWindow", 0),
              "torus-viewer: DestroyWindow failed (the system gave no reason)\n");
}

}  // namespace
