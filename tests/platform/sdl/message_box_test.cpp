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
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "test_support.h"

namespace {

TEST(MessageBoxKind, IconBitsChooseTheKindAndTheDialogsIcon)
{
    struct Row {
        UINT type;
        Uint32 kind;
        const char* icon;
    };
    const Row rows[] = {
        {MB_OK | MB_ICONSTOP, SDL_MESSAGEBOX_ERROR, "error"},
        {MB_OK | MB_ICONEXCLAMATION, SDL_MESSAGEBOX_WARNING, "warning"},
        {MB_OK | MB_ICONINFORMATION, SDL_MESSAGEBOX_INFORMATION, "information"},
        {MB_YESNO | MB_ICONQUESTION, SDL_MESSAGEBOX_INFORMATION, "question"},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, SDL_MESSAGEBOX_WARNING,
         "warning"},  // other bits masked
        {MB_OK, 0, nullptr},
    };
    for (const Row& row : rows) {
        winapi_detail::MessageBoxIcon icon = winapi_detail::IconFor(row.type);
        EXPECT_EQ(icon.sdlKind, row.kind) << row.type;
        EXPECT_STREQ(icon.dialogIcon, row.icon) << row.type;
    }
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

long long NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// True once the asking process has closed its end of the pipe: MessageBoxA has returned.
bool AskReturned(int done)
{
    pollfd ended = {done, POLLIN, 0};
    return poll(&ended, 1, 0) == 1;
}

// Acts on every box with that caption until the asking process's MessageBoxA returns (it closes
// the done pipe); runs in the driver process, and writes on seen the moment (NowMs) it first
// found a box. A key that reaches a box before it has the focus is lost, so the action is
// repeated while the box stays. SDL's box may be followed by another of SDL's (zenity, where it
// is installed), which gets the same action. If the keys never get through within a minute, the
// boxes are closed, so that the test fails instead of hanging.
int DriveBox(const std::string& caption, const std::string& action, bool sdlBox, int done, int seen)
{
    bool shown = false;
    long long start = NowMs();
    for (int attempt = 0; !AskReturned(done); ++attempt) {
        bool late = NowMs() - start > 60000;
        FoundBox box;
        if (sdlBox ? FindSdlBox(caption, &box) : FindBoxByTitle(caption, &box)) {
            if (!shown) {
                long long at = NowMs();
                if (write(seen, &at, sizeof at) < 0) return kBoxNeverShown;
            }
            shown = true;
            if (late || action == "windowkill") {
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
            if (late) return kBoxClosedInstead;
        } else if (late) {
            return kBoxNeverShown;
        }
        usleep(100 * 1000);
    }
    return shown ? kBoxTookTheAction : kBoxNeverShown;
}

struct BoxCase {
    const char* caption;
    UINT type;
    const char* action;  // xdotool command for the box
    int answer;
    int report;  // how the box itself said it ended (SeamLastBoxReport)
};

// Asks with MessageBoxA while another process drives the box: the answer, and when the box was
// first seen (0 if never) and MessageBoxA returned, in NowMs.
struct Asked {
    int answer;
    int driverStatus;
    long long seenAt;
    long long returnedAt;
};

Asked AskDriven(const BoxCase& row, bool sdlBox)
{
    // The box is driven from another process, not a thread: SDL shows its box in a forked
    // child, and a fork taken while a second thread holds an allocator or Xlib lock can leave
    // that child stuck for good.
    int done[2], seen[2];
    Asked asked = {0, -1, 0, 0};
    if (pipe(done) != 0 || pipe(seen) != 0) return asked;
    pid_t driver = fork();
    if (driver == 0) {
        close(done[1]);
        close(seen[0]);
        _exit(DriveBox(row.caption, row.action, sdlBox, done[0], seen[1]));
    }
    close(done[0]);
    close(seen[1]);
    asked.answer =
        MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", row.caption, row.type);
    asked.returnedAt = NowMs();
    close(done[1]);
    int status = 0;
    waitpid(driver, &status, 0);
    asked.driverStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (read(seen[0], &asked.seenAt, sizeof asked.seenAt) != ssize_t(sizeof asked.seenAt))
        asked.seenAt = 0;
    close(seen[0]);
    return asked;
}

// Shows each box and answers it from another process, which drives it with real key presses.
void AnswerBoxes(const BoxCase* rows, size_t count, bool sdlBox)
{
    for (const BoxCase* row = rows; row != rows + count; ++row) {
        SCOPED_TRACE(row->caption);
        Asked asked = AskDriven(*row, sdlBox);
        EXPECT_NE(asked.driverStatus, kBoxNeverShown) << "the box did not appear";
        EXPECT_EQ(asked.driverStatus, kBoxTookTheAction)
            << "the keys never got through; it was closed";
        EXPECT_EQ(asked.answer, row->answer);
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
    // Standard error says why for each box, once. SDL's box takes Escape as its No button; a box
    // closed without an answer leaves its text on standard error, in case it never appeared.
    // SDL 2.26 runs zenity after its own box was closed, where zenity is installed: the driver
    // closes that one too, and the outcome is the same.
    SeamReset();
    setenv("GDK_BACKEND", "wayland", 1);
    const BoxCase rows[] = {
        {"Fallback Yes", MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES},
        {"Fallback Escape", MB_YESNO | MB_ICONQUESTION, "key Escape", IDNO, IDNO},
        {"Fallback Closed", MB_OK | MB_ICONEXCLAMATION, "windowkill", IDOK, -1},
    };
    CapturedStandardError output;
    AnswerBoxes(rows, sizeof rows / sizeof rows[0], true);
    std::string said = output.Take();
    unsetenv("GDK_BACKEND");
    std::string cause = OwnLine("the GTK dialog could not be shown (GTK could not open the "
                                "display); SDL's box stands in\n");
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

// The processes that parent has started, but for the one asking.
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

// X windows for the stand-ins' "shown" lines, on a connection of the test's own: one that
// exists (unmapped), one that existed and is gone, and the root.
struct TestWindows {
    unsigned long existing = 0;
    unsigned long gone = 0;
    unsigned long root = 0;
    Display* display = nullptr;
    TestWindows()
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        root = DefaultRootWindow(display);
        existing = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        gone = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(display, gone);
        XSync(display, False);
    }
    ~TestWindows()
    {
        if (display != nullptr) XCloseDisplay(display);
    }
};

// What the viewer concludes from a stand-in.
enum Outcome {
    SDL_BOX_ASKS,           // it was refused: one line says why, SDL's box asks (answered Yes)
    CLOSED_WITHOUT_ANSWER,  // its box is taken as closed without an answer: No, nothing said
    ANSWERED_YES,           // its answer, Yes, is taken: nothing said
};

struct StandInCase {
    const char* name;
    const char* body;  // the script; $EXISTING, $GONE and $ROOT name the test's windows
    Outcome outcome;
    const char* why;  // the reason in the line said, for SDL_BOX_ASKS
    // For SDL_BOX_ASKS after the box was shown (why null): why its answer could not be read.
    const char* answerWhy = "it wrote a line that is not its protocol";
};

TEST(MessageBoxShown, WhatTheViewerConcludesFromEachStandInDialog)
{
    // The dialog's deadlines, shortened for the test: 2 seconds to say it runs, 1 to show its
    // box. Every stand-in is settled within them (or at once); none leaves a process behind.
    const StandInCase rows[] = {
        {"silent", "exec sleep 1000", SDL_BOX_ASKS, "it did not start within 2 seconds"},
        {"no line feed, fast", "echo running\nexec cat /dev/zero", SDL_BOX_ASKS,
         "it wrote more than 4096 bytes without a line feed"},
        {"no line feed, slowly", "echo running\nwhile :; do printf x; sleep 0.01; done",
         SDL_BOX_ASKS, "it did not show its box within 1 second"},
        {"a megabyte line", "echo running\nhead -c 1048576 /dev/zero | tr '\\0' x\necho",
         SDL_BOX_ASKS, "it wrote more than 4096 bytes without a line feed"},
        {"garbage first", "echo 'hello there'\nexec sleep 1000", SDL_BOX_ASKS,
         "it wrote a line that is not its protocol"},
        {"garbage for shown", "echo running\necho 'shown up'\nexec sleep 1000", SDL_BOX_ASKS,
         "it wrote a line that is not its protocol"},
        {"shown 0", "echo running\necho 'shown 0'\nexec sleep 1000", SDL_BOX_ASKS,
         "it named no window as its box"},
        {"shown the root", "echo running\necho \"shown $ROOT\"\nexec sleep 1000", SDL_BOX_ASKS,
         "it named the root window as its box"},
        {"shown a gone window", "echo running\necho \"shown $GONE\"\nexec sleep 1000", SDL_BOX_ASKS,
         "it named a window that does not exist as its box"},
        {"failed", "echo running\necho 'failed no screen today'\nexit 1", SDL_BOX_ASKS,
         "no screen today"},
        {"exits before running", "exit 0", SDL_BOX_ASKS, "it ended before it started"},
        {"exits early", "echo running\nexit 1", SDL_BOX_ASKS, "it ended before its box was shown"},
        // What GTK does when one of its assertions fails: a line on standard output, then abort.
        {"aborts after a line",
         "ulimit -c 0\necho running\necho 'Bail out! Gtk:ERROR'\nkill -ABRT $$", SDL_BOX_ASKS,
         "it ended on signal SIGABRT (Aborted)"},
        {"crashes before running", "ulimit -c 0\nkill -SEGV $$", SDL_BOX_ASKS,
         "it ended on signal SIGSEGV (Segmentation fault)"},
        {"aborts after shown",
         "ulimit -c 0\necho running\necho \"shown $EXISTING\"\necho 'Bail out! Gtk:ERROR'\n"
         "kill -ABRT $$",
         SDL_BOX_ASKS, nullptr, "it ended on signal SIGABRT (Aborted)"},
        {"garbage answer", "echo running\necho \"shown $EXISTING\"\necho maybe\nexec sleep 1000",
         SDL_BOX_ASKS, nullptr},
        {"killed", "echo running\necho \"shown $EXISTING\"\nkill -KILL $$", CLOSED_WITHOUT_ANSWER,
         nullptr},
        {"stopped then continued",
         "echo running\necho \"shown $EXISTING\"\nkill -STOP $$\necho 1\nexec sleep 1000",
         ANSWERED_YES, nullptr},
    };
    TestWindows windows;
    ASSERT_NE(windows.display, nullptr);
    setenv("EXISTING", std::to_string(windows.existing).c_str(), 1);
    setenv("GONE", std::to_string(windows.gone).c_str(), 1);
    setenv("ROOT", std::to_string(windows.root).c_str(), 1);
    for (const StandInCase& row : rows) {
        SCOPED_TRACE(row.name);
        SeamReset();
        SeamDialogDeadlines(2000, 1000);
        StandInDialog standIn(row.body);
        std::string caption = std::string("Stand-in ") + row.name;
        BoxCase box = {caption.c_str(), MB_YESNO | MB_ICONQUESTION, "key Return", IDYES, IDYES};
        CapturedStandardError output;
        pid_t continuer = -1;
        // The continuer writes a byte here just before it continues the stand-in.
        int continued[2] = {-1, -1};
        if (row.outcome == ANSWERED_YES) {
            // Continues the stand-in once it has stopped itself and stayed stopped a while.
            ASSERT_EQ(pipe2(continued, O_CLOEXEC | O_NONBLOCK), 0);
            continuer = fork();
            if (continuer == 0) {
                for (int i = 0; i < 200; ++i) {
                    for (pid_t pid : ChildrenOf(getppid())) {
                        if (pid == getpid()) continue;
                        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
                        std::string line;
                        std::getline(stat, line);
                        size_t close = line.rfind(')');
                        if (close != std::string::npos && line.compare(close + 2, 1, "T") == 0) {
                            usleep(1500 * 1000);  // longer than both deadlines
                            char byte = 'c';
                            if (write(continued[1], &byte, 1) != 1) _exit(1);
                            kill(pid, SIGCONT);
                            _exit(0);
                        }
                    }
                    usleep(50 * 1000);
                }
                _exit(1);
            }
        }
        long long start = NowMs();
        Asked asked = AskDriven(box, row.outcome == SDL_BOX_ASKS);
        std::string said = output.Take();
        // Whether the stand-in had been continued when the box's call returned.
        char byte = 0;
        bool continuedBefore = continued[0] >= 0 && read(continued[0], &byte, 1) == 1;
        if (continuer > 0) {
            int status = 0;
            waitpid(continuer, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it never stopped";
        }
        double concluded =
            double((asked.seenAt != 0 ? asked.seenAt : asked.returnedAt) - start) / 1000.0;
        const char* outcomes[] = {"SDL's box asks", "closed without an answer", "answered Yes"};
        std::printf("stand-in \"%s\": %s after %.2f s%s%s\n", row.name, outcomes[row.outcome],
                    concluded, said.empty() ? "" : "; said: ", said.c_str());
        std::fflush(stdout);
        switch (row.outcome) {
        case SDL_BOX_ASKS: {
            EXPECT_EQ(asked.driverStatus, kBoxTookTheAction) << "SDL's box did not ask";
            EXPECT_EQ(asked.answer, IDYES);
            std::string line =
                row.why != nullptr
                    ? OwnLine(std::string("the GTK dialog could not be shown (") + row.why +
                              "); SDL's box stands in\n")
                    : OwnLine(std::string("the GTK dialog's answer could not be read (") +
                              row.answerWhy + "); SDL's box asks again\n");
            // Which deadline applied (or that none did) the line says.
            EXPECT_EQ(said, line);
            break;
        }
        case CLOSED_WITHOUT_ANSWER:
            EXPECT_EQ(asked.answer, IDNO);
            EXPECT_EQ(SeamLastBoxReport(), 0);
            EXPECT_EQ(said, "");
            break;
        case ANSWERED_YES:
            EXPECT_EQ(asked.answer, IDYES);
            EXPECT_EQ(SeamLastBoxReport(), IDYES);
            EXPECT_EQ(said, "");
            // A stopped dialog is waited for, past both deadlines: the answer was taken only
            // after the dialog had been continued.
            EXPECT_TRUE(continuedBefore) << "the call returned before the dialog was continued";
            break;
        }
        EXPECT_TRUE(ChildrenOf(getpid()).empty()) << "a process of the box is left";
        for (int end : continued) {
            if (end >= 0) close(end);
        }
    }
    unsetenv("EXISTING");
    unsetenv("GONE");
    unsetenv("ROOT");
}

TEST(MessageBoxShown, SdlBoxStandsInForADialogThatCannotStart)
{
    // Missing or not executable: SDL's box, and one line that names the file.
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
    std::string said = output.Take();
    std::string start = OwnLine("the GTK dialog could not be shown (");
    std::string end = "); SDL's box stands in\n";
    EXPECT_EQ(said, start + missing + " is missing" + end + start + notExecutable +
                        " is not executable" + end);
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

// Runs in a fresh process (the death-test child), on the test's display: the start of SDL's
// video refused `refusals` times, as a connection is while the X server resets; then the start
// question, which a stand-in dialog answers Yes at once, and whether a window could be opened
// after it. Exits with 10 * the answer + 1 when it could.
[[noreturn]] void AskWhileTheServerResets(int refusals)
{
    int code = 0;
    {
        TestWindows windows;
        setenv("EXISTING", std::to_string(windows.existing).c_str(), 1);
        StandInDialog answering("echo running\necho \"shown $EXISTING\"\necho 1\nexec sleep 1000");
        SeamFailVideoStarts(refusals);
        int answer = MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?",
                                 "Start FullScreen?", MB_YESNO | MB_ICONQUESTION);
        code = answer * 10 + (winapi_detail::HaveRealDisplay() ? 1 : 0);
    }
    std::exit(code);
}

TEST(MessageBoxWithoutDisplay, AStartRefusedWhileTheServerResetsIsTriedOnceMore)
{
    // Refused once: tried again a moment later, the question is asked and answered, and the
    // display serves the window. Refused twice: nobody was asked, standard error says why, and
    // the display is not used later as if the question had been answered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AskWhileTheServerResets(1), testing::ExitedWithCode(IDYES * 10 + 1), "^$");
    EXPECT_EXIT(AskWhileTheServerResets(2), testing::ExitedWithCode(IDNO * 10),
                "^torus-viewer: no box can be shown: the X display \"[^\"]+\" cannot be reached: "
                "x11 not available\nStart FullScreen\\?: Would You Like To Run In Fullscreen "
                "Mode\\?\n$");
}

}  // namespace
