// The test seam: injected failures, box answers and the record of resource calls.
#include <bitset>
#include <deque>

#include "platform/sdl/layer.h"
#include "platform/sdl/seam.h"

namespace {

// One bit per operation. A set bit stays set when a call fails, so that operation keeps failing
// until SeamReset.
std::bitset<OP_COUNT> failingOperations;
std::deque<int> queuedAnswers;
bool answerAllBoxes = false;
int lowestDepthServed = 0;
std::vector<RecordedMessageBox> recordedBoxes;
std::vector<std::string> callLog;
int lastBoxReport = kNoBoxReport;
std::string dialogProgram;
int dialogRunsWithinMs = 0;
int dialogShownWithinMs = 0;
int failingVideoStarts = 0;

}  // namespace

// The dialog program and the count of failing video starts keep their values through a reset.
void SeamReset()
{
    failingOperations.reset();
    queuedAnswers.clear();
    answerAllBoxes = false;
    lowestDepthServed = 0;
    recordedBoxes.clear();
    callLog.clear();
    lastBoxReport = kNoBoxReport;
    dialogRunsWithinMs = 0;
    dialogShownWithinMs = 0;
}

void SeamDialogDeadlines(int runsWithinMs, int shownWithinMs)
{
    dialogRunsWithinMs = runsWithinMs;
    dialogShownWithinMs = shownWithinMs;
}

void SeamFailVideoStarts(int count)
{
    failingVideoStarts = count;
}

void SeamUseDialogProgram(const std::string& path)
{
    dialogProgram = path;
}

int SeamLastBoxReport()
{
    return lastBoxReport;
}

void SeamFail(PlatformOperation operation)
{
    // Checked first because bitset::set throws for a position outside the set.
    if (operation >= 0 && operation < OP_COUNT) failingOperations.set(operation);
}

void SeamRefuseDepthsBelow(int bits)
{
    lowestDepthServed = bits;
}

void SeamQueueAnswer(int answer)
{
    queuedAnswers.push_back(answer);
}

void SeamAnswerAllBoxes(bool on)
{
    answerAllBoxes = on;
}

// Refers to the live record: a later box may move its elements, and SeamReset empties it.
const std::vector<RecordedMessageBox>& SeamMessageBoxes()
{
    return recordedBoxes;
}

const std::vector<std::string>& SeamCallLog()
{
    return callLog;
}

int SeamLiveWindows()
{
    // A window still counts while its procedure handles WM_DESTROY, since DestroyWindow erases it
    // from the table afterwards.
    return int(winapi_detail::layer.windows.size());
}

int SeamLiveContexts()
{
    return int(winapi_detail::layer.contexts.size());
}

int SeamRegisteredClasses()
{
    return int(winapi_detail::layer.classes.size());
}

namespace winapi_detail {

void SeamAdjustDialog(std::string* program, int* runsWithinMs, int* shownWithinMs)
{
    // An empty path or a deadline of 0 or less counts as unset.
    if (!dialogProgram.empty()) *program = dialogProgram;
    if (dialogRunsWithinMs > 0) *runsWithinMs = dialogRunsWithinMs;
    if (dialogShownWithinMs > 0) *shownWithinMs = dialogShownWithinMs;
}

bool SeamVideoStartFails()
{
    if (failingVideoStarts <= 0) return false;
    // Each call uses up one failure: after a count of 2, two calls return true and the third
    // false.
    --failingVideoStarts;
    return true;
}

void SeamNoteBoxReport(int report)
{
    lastBoxReport = report;
}

void SeamLogCall(const char* name)
{
    callLog.emplace_back(name);
}

bool SeamCallFails(PlatformOperation operation, const char* name)
{
    // Logged before the decision, so the call log holds injected failures too.
    SeamLogCall(name);
    if (operation < 0 || operation >= OP_COUNT || !failingOperations.test(operation)) return false;
    // The reason is recorded here, so a caller such as RegisterClassA just returns its failure
    // value.
    RecordFailure("failure injected by a test");
    return true;
}

bool SeamRefusesDepth(int bits)
{
    // With 24 set, 16 is refused and 24 served; 0 refuses no depth.
    return bits < lowestDepthServed;
}

int SeamTakeAnswer(HWND owner, LPCSTR text, LPCSTR caption, UINT type, int defaultButton)
{
    recordedBoxes.push_back({text ? text : "", caption ? caption : "", type, owner != nullptr});
    // Queued answers go first, oldest first, even when all boxes are answered. A queued 0 is used
    // up and still shows the box.
    if (!queuedAnswers.empty()) {
        int answer = queuedAnswers.front();
        queuedAnswers.pop_front();
        return answer;
    }
    return answerAllBoxes ? defaultButton : 0;
}

}  // namespace winapi_detail
