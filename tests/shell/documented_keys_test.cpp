// The keys the help documents (the program's key table, src/controls/key_help.cpp) are exactly
// the keys the program handles. What is handled is observed, not listed: for each virtual-key
// code, only that entry of the key table is set on a fresh viewer state and the key commands
// run once; the code is handled when the state changed, the entry was taken (a one-shot
// command), or the commands went to the window (F1 re-opens it: the platform seam records the
// calls, and the re-opening is made to fail at its first call, so no window opens). Escape is
// read by the frame loop instead: the loop is run with it, and with every other code that the
// commands leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "../controls/state_snapshot.h"
#include "controls/key_commands.h"
#include "controls/key_help.h"
#include "controls/viewer_state.h"
#include "platform/platform_seam.h"
#include "shell/render_window.h"
#include "script_process.h"
#include "shell_test.h"

using namespace viewer;

namespace {

const int kCodes = int(sizeof(keys) / sizeof(keys[0]));

std::string Describe(const std::set<int>& codes)
{
    std::ostringstream out;
    for (int code : codes) out << " 0x" << std::hex << code;
    return codes.empty() ? " none" : out.str();
}

std::set<int> DocumentedCodes()
{
    std::set<int> codes;
    for (size_t i = 0; i < kKeyHelpCount; ++i) {
        for (int code : kKeyHelp[i].codes) {
            if (code != 0) codes.insert(code);
        }
    }
    return codes;
}

// The codes that ApplyKeyCommands acts on, each tried alone.
std::set<int> CodesTheCommandsHandle()
{
    std::set<int> handled;
    for (int code = 0; code < kCodes; ++code) {
        ResetViewerState();
        // A state in which every command shows: nothing marked for rebuilding, and step mode
        // on (A turns it off).
        torusDirty = false;
        stepMode = 1;
        SeamReset();
        SeamAnswerAllBoxes(true);
        SeamFail(OP_REGISTER_CLASS);
        const Snapshot before = Take();
        keys[code] = true;
        const bool reopened = !ApplyKeyCommands();
        const bool taken = !keys[code];
        const bool changed = !(Take() == before);
        const bool windowCalls = !SeamCallLog().empty();
        if (reopened || taken || changed || windowCalls) handled.insert(code);
    }
    ResetViewerState();
    SeamReset();
    return handled;
}

using DocumentedKeys = ShellTest;

TEST_F(DocumentedKeys, TheCommandsHandleTheDocumentedKeysAndNoOther)
{
    std::set<int> documented = DocumentedCodes();
    documented.erase(VK_ESCAPE);  // the frame loop's, below
    const std::set<int> handled = CodesTheCommandsHandle();

    std::set<int> notHandled, notDocumented;
    for (int code : documented) {
        if (!handled.count(code)) notHandled.insert(code);
    }
    for (int code : handled) {
        if (!documented.count(code)) notDocumented.insert(code);
    }
    EXPECT_TRUE(notHandled.empty()) << "documented, not handled:" << Describe(notHandled);
    EXPECT_TRUE(notDocumented.empty()) << "handled, not documented:" << Describe(notDocumented);
    EXPECT_TRUE(handled.count(VK_F1)) << "F1's re-opening was seen through the seam";
    EXPECT_EQ(documented.size(), handled.size());
}

// A row marked held is one whose command leaves its key-table entry set, so that it acts again
// at every idle iteration until the key-up; a one-shot command takes its entry.
TEST_F(DocumentedKeys, TheRowsMarkedHeldAreTheCommandsThatLeaveTheirEntrySet)
{
    for (size_t i = 0; i < kKeyHelpCount; ++i) {
        for (int code : kKeyHelp[i].codes) {
            if (code == 0 || code == VK_ESCAPE) continue;  // Escape is the frame loop's
            ResetViewerState();
            SeamReset();
            SeamAnswerAllBoxes(true);
            SeamFail(OP_REGISTER_CLASS);  // F1's re-opening fails at once, no window opens
            keys[code] = true;
            ApplyKeyCommands();
            EXPECT_EQ(keys[code], kKeyHelp[i].held)
                << "row \"" << kKeyHelp[i].keys << "\", code 0x" << std::hex << code
                << (kKeyHelp[i].held ? ": marked held, but its entry was taken"
                                     : ": not marked held, but its entry stays set");
            keys[code] = false;
        }
    }
    ResetViewerState();
    SeamReset();
}

TEST_F(DocumentedKeys, EscapeIsDocumentedAndEndsTheLoopAtItsFirstLook)
{
    EXPECT_TRUE(DocumentedCodes().count(VK_ESCAPE));

    SeamQueueAnswer(IDNO);
    keys[VK_ESCAPE] = true;
    RunViewer(nullptr, nullptr, nullptr, 0);
    const long frames = std::lround(viewer::clock / clockStep);
    EXPECT_EQ(frames, 1) << "the loop ended after its first frame";
}

// Waits for the viewer's window to draw a few frames, then presses Escape on it.
const char* const kEscapeLater = R"(
viewer_window 3
tap_escape
)";

TEST_F(DocumentedKeys, NoOtherKeyEndsTheLoop)
{
    const std::set<int> commands = CodesTheCommandsHandle();
    const pid_t presser = StartViewerScript(kEscapeLater);
    ASSERT_NE(presser, -1);

    SeamQueueAnswer(IDNO);
    for (int code = 0; code < kCodes; ++code) {
        if (code != VK_ESCAPE && !commands.count(code)) keys[code] = true;
    }
    const int exitCode = RunViewer(nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(ScriptSucceeded(presser)) << "Escape could not be sent";

    const long frames = std::lround(viewer::clock / clockStep);
    EXPECT_GT(frames, 1) << "the loop went on with every other key down";
    EXPECT_EQ(exitCode, 27) << "the Escape sent later ended it";
}

}  // namespace
