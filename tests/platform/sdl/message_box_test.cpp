// Message boxes for real: the GTK dialog and, where GTK cannot start, SDL's box, on the X server,
// answered with real key presses; closed without an answer; and with no display at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include "test_support.h"

namespace {

TEST(MessageBoxKind, IconBitsChooseTheKind)
{
    struct Row {
        UINT type;
        Uint32 kind;
    };
    const Row rows[] = {
        {MB_OK | MB_ICONSTOP, SDL_MESSAGEBOX_ERROR},
        {MB_OK | MB_ICONEXCLAMATION, SDL_MESSAGEBOX_WARNING},
        {MB_OK | MB_ICONINFORMATION, SDL_MESSAGEBOX_INFORMATION},
        {MB_YESNO | MB_ICONQUESTION, SDL_MESSAGEBOX_INFORMATION},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
         SDL_MESSAGEBOX_WARNING},  // other bits masked
        {MB_OK, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(winapi_detail::MessageBoxKindFor(row.type), row.kind) << row.type;
}

// The box's X window and its centre, found from outside among the top-level windows.
struct FoundBox {
    std::string id;
    int centreX = 0;
    int centreY = 0;
};

// True when a box with that caption is on screen (mapped, so it can take keys), found as tools
// find windows: by its title (`xdotool search --name`). SDL's own box is not found that way.
bool FindBoxByTitle(const std::string& caption, FoundBox* box)
{
    std::string found = RunCommand("xdotool search --onlyvisible --name '^" + caption + "$'");
    if (found.empty()) return false;
    box->id = found.substr(0, found.find('\n'));
    return true;
}

// The same for SDL's box, whose title tools cannot read: xwininfo lists it by its name.
bool FindSdlBox(const std::string& caption, FoundBox* box)
{
    std::regex line("(0x[0-9a-f]+) \"" + caption +
                    "\".* ([0-9]+)x([0-9]+)\\+-?[0-9]+\\+-?[0-9]+ +\\+(-?[0-9]+)\\+(-?[0-9]+)");
    std::string tree = RunCommand("xwininfo -root -tree");
    std::smatch match;
    if (!std::regex_search(tree, match, line)) return false;
    box->id = match[1];
    box->centreX = std::stoi(match[4]) + std::stoi(match[2]) / 2;
    box->centreY = std::stoi(match[5]) + std::stoi(match[3]) / 2;
    return RunCommand("xwininfo -id " + box->id).find("IsViewable") != std::string::npos;
}

constexpr int kBoxTookTheAction = 0;
constexpr int kBoxNeverShown = 3;
constexpr int kBoxClosedInstead = 4;
constexpr int kBoxChildCatchesSignals = 5;
constexpr int kNoBoxChild = 6;

// The signals that the process catches, from /proc (its SigCgt mask); -1 when unreadable.
long long CaughtSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 7, "SigCgt:") == 0) return std::stoll(line.substr(7), nullptr, 16);
    }
    return -1;
}

// The parent of a process, from /proc; -1 when it is gone.
pid_t ParentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return -1;
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = -1;
    fields >> state >> parent;
    return parent;
}

// The processes the test program has started, but for the one asking (a driver, itself one).
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* processes = opendir("/proc");
    for (dirent* entry; processes != nullptr && (entry = readdir(processes)) != nullptr;) {
        pid_t pid = std::atoi(entry->d_name);
        if (pid > 0 && pid != getpid() && ParentOf(pid) == parent) children.push_back(pid);
    }
    if (processes != nullptr) closedir(processes);
    return children;
}

// For SDL's box, shown by a fork of the test program, from the driver: kNoBoxChild when there
// is no such process (then a box in the test program itself would keep its handlers unseen),
// kBoxChildCatchesSignals when it catches any signal, 0 otherwise.
int CheckBoxChildSignals()
{
    std::vector<pid_t> children = ChildrenOf(getppid());
    if (children.empty()) return kNoBoxChild;
    for (pid_t pid : children) {
        if (CaughtSignals(pid) != 0) return kBoxChildCatchesSignals;
    }
    return 0;
}

// Acts on the box with that caption until it is gone; runs in the driver process. A key that
// reaches the box before it has the focus is lost, so the action is repeated while the box stays.
// If the keys never get through, the box is closed, so that the test fails instead of hanging.
// The box may take up to a minute to appear (a dialog that never starts is given 30 seconds).
int DriveBox(const std::string& caption, const std::string& action, bool sdlBox)
{
    bool shown = false;
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int attempt = 0; attempt < 150; ++attempt) {
        FoundBox box;
        if (!(sdlBox ? FindSdlBox(caption, &box) : FindBoxByTitle(caption, &box))) {
            if (shown) return kBoxTookTheAction;
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec - start.tv_sec < 60) attempt = 0;  // not shown yet: keep looking
        } else {
            if (!shown && sdlBox) {
                int signals = CheckBoxChildSignals();
                if (signals != 0) {
                    RunCommand("xdotool windowkill " + box.id);
                    return signals;
                }
            }
            shown = true;
            if (action == "windowkill") {
                RunCommand("xdotool windowkill " + box.id);
            } else if (sdlBox) {
                // Without a window manager SDL's box takes keys only under the pointer, and
                // only while it has the focus (which an earlier client may have left on None by
                // destroying its focused window).
                RunCommand("xdotool windowfocus " + box.id + " mousemove " +
                           std::to_string(box.centreX + attempt % 7) + " " +
                           std::to_string(box.centreY) + " " + action);
            } else {
                // Without a window manager nobody gives a new window the focus: do it here.
                RunCommand("xdotool windowfocus --sync " + box.id + " " + action);
            }
        }
        usleep(100 * 1000);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        FoundBox box;
        if (!(sdlBox ? FindSdlBox(caption, &box) : FindBoxByTitle(caption, &box)))
            return shown ? kBoxClosedInstead : kBoxNeverShown;
        RunCommand("xdotool windowkill " + box.id);
        usleep(100 * 1000);
    }
    return kBoxClosedInstead;
}

struct BoxCase {
    const char* caption;
    UINT type;
    const char* action;  // xdotool command for the box
    int answer;
    int report;  // how the box itself said it ended (SeamLastBoxReport)
};

// Shows each box and answers it from another process, which drives it with real key presses.
void AnswerBoxes(const BoxCase* rows, size_t count, bool sdlBox)
{
    for (const BoxCase* row = rows; row != rows + count; ++row) {
        SCOPED_TRACE(row->caption);
        // The box is driven from another process, not a thread: SDL shows its box in a forked
        // child, and a fork taken while a second thread holds an allocator or Xlib lock can
        // leave that child stuck for good.
        pid_t driver = fork();
        ASSERT_NE(driver, -1);
        if (driver == 0) _exit(DriveBox(row->caption, row->action, sdlBox));
        int answer = MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", row->caption,
                                 row->type);
        int status = 0;
        waitpid(driver, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), kBoxNeverShown) << "the box did not appear";
        EXPECT_NE(WEXITSTATUS(status), kBoxChildCatchesSignals)
            << "the box's process kept the program's signal handlers";
        EXPECT_NE(WEXITSTATUS(status), kNoBoxChild) << "the box had no process of its own";
        EXPECT_EQ(WEXITSTATUS(status), kBoxTookTheAction)
            << "the keys never got through; it was closed";
        EXPECT_EQ(answer, row->answer);
        EXPECT_EQ(SeamLastBoxReport(), row->report);
    }
}

TEST(MessageBoxShown, GtkDialogAnswersFromTheKeyboardAsOnWindows)
{
    SeamReset();
    // The dialog's own report tells a button pressed from a box closed without an answer,
    // which MessageBoxA gives the same result (No, OK, Cancel).
    const BoxCase rows[] = {
        {"Box Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES},
        {"Box Second", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, "key Return", IDNO, IDNO},
        {"Box Escape", MB_YESNO | MB_ICONQUESTION, "key Escape", IDNO, 0},
        {"Box Tab", MB_YESNO | MB_ICONQUESTION, "key Tab key Return", IDNO, IDNO},
        {"Box Arrows", MB_YESNO | MB_ICONQUESTION, "key Right key Return", IDNO, IDNO},
        {"Box Arrows Back", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "key Left key Return",
         IDYES, IDYES},
        {"Box Letter Y", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "key y", IDYES, IDYES},
        {"Box Letter N", MB_YESNO | MB_ICONQUESTION, "key n", IDNO, IDNO},
        {"Box OK", MB_OK | MB_ICONEXCLAMATION, "key Return", IDOK, IDOK},
        {"Box OK Escape", MB_OK | MB_ICONSTOP, "key Escape", IDOK, 0},
        {"Box Info", MB_OK | MB_ICONINFORMATION, "key Return", IDOK, IDOK},
        {"Box Cancel", MB_OKCANCEL, "key Escape", IDCANCEL, 0},
        {"Box Cancel Button", MB_OKCANCEL, "key Tab key Return", IDCANCEL, IDCANCEL},
        {"Box Closed", MB_YESNO | MB_ICONQUESTION, "windowkill", IDNO, 0},
    };
    AnswerBoxes(rows, sizeof rows / sizeof rows[0], false);
    EXPECT_EQ(SeamMessageBoxes().size(), sizeof rows / sizeof rows[0]);
}

// A handler of the program's own, which the box's process must not run.
void ProgramHandler(int) {}

// A line the layer says itself: "torus-viewer: <text>", whatever the executable is called.
std::string OwnLine(const std::string& text)
{
    return "torus-viewer: " + text;
}

// Standard error, from the start to Take, into a file; the lines written to it by the layer
// (its own, and the boxes' texts), without what the tools that drive the boxes may say.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    std::string Take()
    {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::string text, line;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) {
            line += char(c);
            if (c != '\n') continue;
            bool ours = line.compare(0, OwnLine("").size(), OwnLine("")) == 0 ||
                        line.find("Would You Like") != std::string::npos;
            if (ours) text += line;
            line.clear();
        }
        std::fclose(file_);
        return text;
    }

private:
    int saved_;
    FILE* file_;
};

TEST(MessageBoxShown, SdlBoxWhereGtkCannotShowTheDialog)
{
    // GTK told to use a Wayland display that is not there cannot start; SDL's box, on X11, can.
    // Its process, a fork of this one, must not keep this program's signal handlers. Standard
    // error says why for each box, once. SDL's box takes Escape as its No button; only closing
    // it is told apart.
    SeamReset();
    setenv("GDK_BACKEND", "wayland", 1);
    struct sigaction handler = {}, previous;
    handler.sa_handler = ProgramHandler;
    sigaction(SIGTERM, &handler, &previous);
    const BoxCase rows[] = {
        {"Fallback Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES},
        {"Fallback Escape", MB_YESNO | MB_ICONQUESTION, "key Escape", IDNO, IDNO},
        {"Fallback Closed", MB_OK | MB_ICONEXCLAMATION, "windowkill", IDOK, -1},
    };
    CapturedStandardError output;
    AnswerBoxes(rows, sizeof rows / sizeof rows[0], true);
    std::string said = output.Take();
    sigaction(SIGTERM, &previous, nullptr);
    unsetenv("GDK_BACKEND");
    std::string cause = OwnLine("the GTK dialog could not be shown (GTK could not open the "
                                "display); SDL's box stands in\n");
    // The box closed without an answer also leaves its text, in case it never appeared.
    EXPECT_EQ(said, cause + cause + cause +
                        "Fallback Closed: Would You Like To Run In Fullscreen Mode?\n");
}

// A stand-in for the dialog program, written for one test: a shell script with that body.
class StandInDialog {
public:
    explicit StandInDialog(const std::string& body)
    {
        char folder[] = "/tmp/stand-in-dialog-XXXXXX";
        folder_ = mkdtemp(folder) != nullptr ? folder : "";
        path_ = folder_ + "/torus-viewer-dialog";
        std::ofstream(path_) << "#!/bin/sh\n" << body << "\n";
        chmod(path_.c_str(), 0755);
        SeamUseDialogProgram(path_);
    }
    ~StandInDialog()
    {
        SeamUseDialogProgram(DIALOG_PROGRAM);
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

TEST(MessageBoxShown, SdlBoxStandsInForADialogThatDoesNotShowItsBoxInTime)
{
    // The dialog says it runs, then hangs before its box, as one does whose display connection
    // never answers: 5 seconds later it is ended, SDL's box asks instead, and one line says
    // why. No process of the dialog is left.
    SeamReset();
    StandInDialog hanging("echo running\nexec sleep 1000");
    const BoxCase rows[] = {
        {"Late Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES},
    };
    CapturedStandardError output;
    AnswerBoxes(rows, 1, true);
    std::string said = output.Take();
    EXPECT_EQ(said, OwnLine("the GTK dialog could not be shown (it was not shown within 5 "
                            "seconds); SDL's box stands in\n"));
    EXPECT_TRUE(ChildrenOf(getpid()).empty()) << "a process of the box is left";
}

TEST(MessageBoxShown, SdlBoxStandsInForADialogThatNeverStarts)
{
    // The dialog never gets to its main (it never says it runs): the generous start deadline
    // of 30 seconds passes, then it is ended and SDL's box asks.
    SeamReset();
    StandInDialog stuck("exec sleep 1000");
    const BoxCase rows[] = {
        {"Stuck Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES},
    };
    CapturedStandardError output;
    AnswerBoxes(rows, 1, true);
    std::string said = output.Take();
    EXPECT_EQ(said, OwnLine("the GTK dialog could not be shown (it did not start within 30 "
                            "seconds); SDL's box stands in\n"));
    EXPECT_TRUE(ChildrenOf(getpid()).empty()) << "a process of the box is left";
}

TEST(MessageBoxShown, SdlBoxStandsInForADialogThatCannotRun)
{
    // Missing, not executable, or ending before its box: SDL's box, and one line that says
    // which, naming the file where it matters.
    SeamReset();
    CapturedStandardError output;
    std::string missing, notExecutable;
    {
        StandInDialog gone("");
        missing = gone.Path();
        unlink(gone.Path().c_str());
        const BoxCase rows[] = {
            {"Missing Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES}};
        AnswerBoxes(rows, 1, true);
    }
    {
        StandInDialog plain("echo running");
        notExecutable = plain.Path();
        chmod(plain.Path().c_str(), 0644);
        const BoxCase rows[] = {
            {"Plain Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES}};
        AnswerBoxes(rows, 1, true);
    }
    {
        StandInDialog ending("echo running\nexit 1");
        const BoxCase rows[] = {
            {"Ending Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES}};
        AnswerBoxes(rows, 1, true);
    }
    std::string said = output.Take();
    std::string start = OwnLine("the GTK dialog could not be shown (");
    std::string end = "); SDL's box stands in\n";
    EXPECT_EQ(said, start + missing + " is missing" + end + start + notExecutable +
                        " is not executable" + end + start + "it ended before its box was shown" +
                        end);
}

// Runs in a fresh process (the death-test child) with no display reachable.
[[noreturn]] void AskWithoutDisplay(UINT type)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::exit(MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                          type));
}

TEST(MessageBoxWithoutDisplay, PrintsCaptionAndTextAndAnswersNo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AskWithoutDisplay(MB_YESNO | MB_ICONQUESTION), testing::ExitedWithCode(IDNO),
                "Start FullScreen\\?: Would You Like To Run In Fullscreen Mode\\?");
    EXPECT_EXIT(AskWithoutDisplay(MB_OK | MB_ICONEXCLAMATION), testing::ExitedWithCode(IDOK),
                "Start FullScreen\\?: Would You");
}

}  // namespace
