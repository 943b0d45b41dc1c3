#!/usr/bin/env python3
"""End-to-end tests of the question box: the dialog program (torus-viewer-dialog) alone (texts
too large to show whole included; answered from the keyboard on several layouts), the viewer with a dialog that is missing, not executable,
slow, hanging, killed or stopped, and the viewer started with its standard descriptors closed
or few descriptors allowed. The stand-ins that break the protocol are a table of the layer's
own tests (tests/platform/sdl/message_box_test.cpp). Each case runs on its own Xvfb server.

Usage: dialog.py --exe VIEWER --data DIR --send-close PATH --shots DIR --version V CASE
The dialog program is the one beside VIEWER. Cases that need another dialog (a stand-in, or
none) run a copy of the viewer in a folder of their own: the viewer looks for its dialog in the
folder of its own executable.
"""
import copy
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402  (tests/e2e/e2e.py)
from e2e import (TIMEOUT, TITLE, Failure, Run, box_processes, running)  # noqa: E402
from keyboard import Keyboard, set_layout  # noqa: E402  (tests/e2e/keyboard.py)
from xsession import differing_fraction  # noqa: E402

QUESTION = "Start FullScreen?"
TEXT = "Would You Like To Run In Fullscreen Mode?"
DIALOG = "torus-viewer-dialog"
SHOWN_WITHIN = 5.0  # the viewer's deadline for a running dialog to show its box
NOT_SHOWN = ("the GTK dialog could not be shown ({}); SDL's box stands in")


def wait_until(what, predicate, timeout=TIMEOUT, poll=0.05):
    """Waits for predicate to hold (its value returned); fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(poll)
    raise Failure(f"{what}: not within {timeout:.0f} s")


def process_state(pid):
    """The state letter of the process (R, S, T, Z...), or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


# The system calls that wait on descriptors, on x86_64, and where their time limit is: poll's
# third argument is a timeout in ms (-1: none), ppoll's a pointer to a timespec (0: none).
POLL_CALLS = {"7": ("poll", lambda args: int(args[2], 16) & 0xffffffff == 0xffffffff),
              "271": ("ppoll", lambda args: int(args[2], 16) == 0)}


def waits_for_ever(pid):
    """What the process's main thread waits in, when it sleeps in poll or ppoll without a time
    limit (/proc/PID/syscall); None otherwise."""
    try:
        with open(f"/proc/{pid}/syscall") as call:
            fields = call.read().split()
    except OSError:
        return None
    if process_state(pid) != "S" or len(fields) < 4 or fields[0] not in POLL_CALLS:
        return None
    name, unlimited = POLL_CALLS[fields[0]]
    return f"{name}({', '.join(fields[1:4])})" if unlimited(fields[1:]) else None


def lines_of(path):
    if not os.path.exists(path):
        return []
    with open(path, errors="replace") as text:
        return text.read().splitlines()


def dialog_path(run):
    return os.path.join(os.path.dirname(run.args.exe), DIALOG)


def gtk_box(run, title):
    """The GTK box: found by its title as tools find windows (SDL's box is not found so)."""
    return run.titled(title)


def press_in_box(run, box, keys):
    """Keys to the box, which gets the focus first (no window manager gives it)."""
    run.pointer_over(box)
    run.x("xdotool", "windowfocus", "--sync", box[0], *keys, check=False)


def window_gone(run, wid):
    return all(w[0] != wid for w in run.windows())


# The dialog program alone ------------------------------------------------------------------

class Dialog:
    """One run of the dialog program, its standard output in a file."""

    def __init__(self, run, arguments, env=None):
        self.out_path = os.path.join(run.shots, f"dialog-{time.monotonic_ns()}.txt")
        arguments = [os.fsencode(a) for a in arguments]
        with open(self.out_path, "wb") as out:
            self.process = subprocess.Popen([dialog_path(run), *arguments], stdout=out,
                                            stderr=subprocess.PIPE, env=env or run.env)

    def lines(self):
        return lines_of(self.out_path)

    def shown(self):
        """The box's window id (hex), once the dialog said it is shown."""
        for line in self.lines():
            if line.startswith("shown "):
                return hex(int(line.split()[1]))
        return None

    def end(self, timeout=TIMEOUT):
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Failure("the dialog did not end")
        return code, self.lines(), self.process.stderr.read().decode(errors="replace")


def click_button(run, box, index, count):
    """Clicks button index (from 0) of count, found in a screenshot: the buttons lie in a row
    at the box's bottom, each with its dark label centred in it; the labels are told apart by
    the light gaps between them along the row through their middle."""
    _, _, width, height, left, top = box
    w, h, data = run.shot(box, f"buttons-{index}")
    clusters = []
    for y in range(h - 30, h - 12):
        dark = [x for x in range(w) if sum(data[(y * w + x) * 3:(y * w + x) * 3 + 3]) < 450]
        found = []
        for x in dark:
            if found and x - found[-1][1] <= 20:
                found[-1][1] = x
            else:
                found.append([x, x])
        if len(found) == count:
            clusters = found
            break
    run.check(len(clusters) == count, f"{count} button labels found in the box ({clusters})")
    if len(clusters) != count:
        return
    centre = (clusters[index][0] + clusters[index][1]) // 2
    run.x("xdotool", "mousemove", "--sync", str(left + centre), str(top + y), "click", "1")


# name: (arguments, action, the answer line, exit code)
#   action: keys for xdotool, "click N", "windowclose" (another client destroys the box)
ALONE = [
    (["--icon", "question", QUESTION, TEXT, "_Yes", "_No"], ["key", "Return"], "1"),
    (["--default", "2", QUESTION, TEXT, "_Yes", "_No"], ["key", "Return"], "2"),
    (["--icon", "question", QUESTION, TEXT, "_Yes", "_No"], ["key", "Escape"], "0"),
    (["--default", "2", QUESTION, TEXT, "_Yes", "_No"], ["key", "y"], "1"),
    (["--icon", "warning", QUESTION, TEXT, "_Yes", "_No"], ["key", "n"], "2"),
    (["--icon", "question", QUESTION, TEXT, "_Yes", "_No"], ["key", "Tab", "key", "Return"], "2"),
    (["--icon", "question", QUESTION, TEXT, "_Yes", "_No"], "click 0", "1"),
    (["--icon", "question", QUESTION, TEXT, "_Yes", "_No"], "click 1", "2"),
    (["--icon", "error", "ERROR", "Initialization Failed.", "_OK"], ["key", "Return"], "1"),
    (["--icon", "question", QUESTION, TEXT, "_Yes", "_No"], "windowclose", "0"),
]


def case_dialog_alone(run):
    """The dialog program by itself: each key and button gives its answer line after "running"
    and "shown ID" (ID the box's X window), with exit code 0; Escape and a box destroyed by
    another client answer 0."""
    for arguments, action, answer in ALONE:
        title = next(a for a in arguments if a in (QUESTION, "ERROR"))
        dialog = Dialog(run, arguments)
        box = gtk_box(run, title)
        wid = wait_until("the dialog says its box is shown", dialog.shown)
        run.check(int(wid, 16) == int(box[0], 16),
                  f"the shown line names the box's window ({wid}, found {box[0]})")
        if action == "windowclose":
            run.x("xdotool", "windowclose", box[0])
        elif isinstance(action, str) and action.startswith("click"):
            click_button(run, box, int(action.split()[1]), 2)
        else:
            press_in_box(run, box, action)
        code, lines, _ = dialog.end()
        what = " ".join(action) if isinstance(action, list) else action
        run.check(code == 0 and lines == ["running", f"shown {int(wid, 16)}", answer],
                  f"{' '.join(arguments[:2])} … {what}: answer {answer}, exit 0 "
                  f"(got {code}, {lines})")
        wait_until("the box is gone", lambda: window_gone(run, box[0]), timeout=10)


# The start question answered from the keyboard as a Windows box is: (key sequence, answer).
# Each key is what it types in the layout ("y": the key that types y, or where none does, the
# key at Y's place, labelled Y beside its Cyrillic letter); "Shift_L+Tab" holds Shift over Tab.
# The focus starts on Yes (the default); Tab and the arrow keys go round the row of buttons.
BOX_KEYS = [
    (["Tab", "Tab", "space"], "1"),
    (["Shift_L+Tab", "space"], "2"),
    (["Up", "space"], "2"),
    (["Right", "space"], "2"),
    (["Left", "Left", "space"], "1"),
    (["Down", "Tab", "Return"], "1"),
    (["y"], "1"),
    (["n"], "2"),
    (["Return"], "1"),
    (["Escape"], "0"),
]
# A text that scrolls: the scrolled text must not take the focus from the buttons.
LONG_TEXT = "\n".join(f"line {n}" for n in range(200))


def type_keys(run, keys):
    """Presses and releases each key of the sequence (its parts joined by "+" held together)
    through XTEST, as a physical keyboard does, each found in the active layout."""
    for key in keys:
        with Keyboard(run.env["DISPLAY"]) as keyboard:
            codes = [keyboard.typing(part) for part in key.split("+")]
            if None in codes:
                raise Failure(f"no key types {key} in this layout")
            for code in codes:
                keyboard.press(code)
            for code in reversed(codes):
                keyboard.release(code)


def focused_window(run):
    return int(run.x("xdotool", "getwindowfocus", check=False).strip() or 0)


def case_dialog_keys(run, layout):
    """The dialog under a window manager (which gives it the focus), on a keyboard with this
    layout: each key sequence gives its answer, on a box with a short text and on one whose
    text scrolls; the long text scrolls with the mouse wheel."""
    set_layout(run.env, layout)
    for text in (TEXT, LONG_TEXT):
        for keys, answer in BOX_KEYS:
            dialog = Dialog(run, ["--icon", "question", QUESTION, text, "_Yes", "_No"])
            box = gtk_box(run, QUESTION)
            wait_until("the dialog says its box is shown", dialog.shown)
            wait_until("the box has the focus", lambda: focused_window(run) == int(box[0], 16))
            if text == LONG_TEXT and keys == BOX_KEYS[0][0]:
                before = run.shot(box, "long-text")
                _, _, width, height, left, top = box
                run.x("xdotool", "mousemove", "--sync", str(left + width // 2),
                      str(top + height // 3), "click", "--repeat", "5", "5")
                after = run.shot(box, "long-text-scrolled")
                run.check(differing_fraction(before, after) > 0.01,
                          f"{layout}: the long text scrolls with the mouse wheel")
            type_keys(run, keys)
            try:
                code, lines, _ = dialog.end()
            except Failure:  # no answer: the dialog was killed; the other rows still run
                code, lines = None, ["", "", "no answer"]
            what = "long text" if text == LONG_TEXT else "short text"
            run.check(code == 0 and lines[-1:] == [answer],
                      f"{layout}, {what}: {' '.join(keys)} answers {answer} (got {lines[2:]})")
            wait_until("the box is gone", lambda: window_gone(run, box[0]), timeout=10)


# name: the text, made so that it is far more than a box can show well
LARGE_TEXTS = {
    "a 100,000-character word": "x" * 100000,
    "5,000 lines": "\n".join(f"line {n}" for n in range(5000)),
    "invalid UTF-8": b"caf\xe9 \xff\xfe \xc3\x28 fine".decode("utf-8", "surrogateescape"),
}


def case_dialog_large_texts(run):
    """Texts a box cannot show whole: the dialog shows its box no larger than the screen, with its
    buttons (Return answers), and says nothing on standard error."""
    for name, text in LARGE_TEXTS.items():
        dialog = Dialog(run, [QUESTION, text, "_OK"])
        box = gtk_box(run, QUESTION)
        _, _, width, height, left, top = box
        run.check(0 <= left and 0 <= top and left + width <= 1280 and top + height <= 1024,
                  f"{name}: the box lies on the 1280x1024 screen ({width}x{height}+{left}+{top})")
        wait_until("the dialog says its box is shown", dialog.shown)
        press_in_box(run, box, ["key", "Return"])
        code, lines, err = dialog.end()
        run.check(code == 0 and lines[-1:] == ["1"], f"{name}: answered with Return ({lines})")
        run.check(err == "", f"{name}: nothing on standard error ({err[:200]!r})")
        wait_until("the box is gone", lambda: window_gone(run, box[0]), timeout=10)


def case_dialog_refusals(run):
    """Wrong arguments: the usage on standard error and exit code 2, no box. No display GTK
    can open: "failed" and the reason instead of "shown", exit code 1. Nobody reading its
    answer any more (the asking program has gone): it ends by itself."""
    for arguments in ([], [QUESTION, TEXT], ["--icon", "odd", QUESTION, TEXT, "_OK"],
                      ["--default", "3", QUESTION, TEXT, "_Yes", "_No"],
                      [QUESTION, TEXT, "1", "2", "3", "4", "5"]):
        code, lines, err = Dialog(run, arguments).end()
        run.check(code == 2 and lines == ["running"] and "Usage: " in err,
                  f"{arguments}: exit 2 and the usage (got {code}, {lines}, {err.strip()[:80]})")
    env = dict(run.env, GDK_BACKEND="wayland", WAYLAND_DISPLAY="no-such-display")
    code, lines, _ = Dialog(run, [QUESTION, TEXT, "_OK"], env=env).end()
    run.check(code == 1 and lines == ["running", "failed GTK could not open the display"],
              f"no display: failed and exit 1 (got {code}, {lines})")

    reader, writer = os.pipe()
    process = subprocess.Popen([dialog_path(run), QUESTION, TEXT, "_Yes", "_No"],
                               stdout=writer, env=run.env)
    os.close(writer)
    box = gtk_box(run, QUESTION)
    os.close(reader)
    try:
        code = process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        code = None
    run.check(code is not None, f"with its reader gone it ends by itself (status {code})")
    wait_until("its box is gone", lambda: window_gone(run, box[0]), timeout=10)


# The viewer with another dialog ------------------------------------------------------------

def viewer_copy(run, dialog):
    """A copy of the viewer in a folder of its own, with a dialog beside it: "real" (a copy of
    the real one), "missing", "plain" (the real one, not executable), or a shell script body
    for a stand-in ("$REAL" names the real dialog). The run then starts the copy."""
    folder = tempfile.mkdtemp(prefix="viewer-dialog-")
    run.copies.append(folder)
    exe = os.path.join(folder, "torus-viewer")
    shutil.copy2(run.args.exe, exe)
    target = os.path.join(folder, DIALOG)
    if dialog in ("real", "plain"):
        shutil.copy2(dialog_path(run), target)
        if dialog == "plain":
            os.chmod(target, 0o644)
    elif dialog != "missing":
        with open(target, "w") as script:
            script.write(f"#!/bin/sh\nREAL='{dialog_path(run)}'\n{dialog}\n")
        os.chmod(target, 0o755)
    run.args = copy.copy(run.args)
    run.args.exe = exe
    return target


def own_lines(run):
    return [line for line in run.stderr().splitlines() if line.startswith("torus-viewer:")]


def windowed_then_escape(run):
    """After No: the window, windowed at 1024x768, and Escape ends the viewer with 27."""
    win = run.window(TITLE)
    run.check(win[2:4] == (1024, 768), f"a 1024x768 window ({win[2:4]})")
    run.focus(win)
    run.escape_ends()


def dialog_children(run):
    return [pid for pid in box_processes(run.viewer.pid) if running(pid)]


def real_dialogs(run):
    """The viewer's children that run the dialog program (started, its executable loaded):
    argv[0] as the viewer gives it. Other children (libdbus may start dbus-launch) are not."""
    found = []
    for pid in box_processes(run.viewer.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                if cmdline.read().split(b"\0")[0] == DIALOG.encode():
                    found.append(pid)
        except OSError:
            pass
    return found


def sdl_box_answered_no(run):
    """SDL's box, not the GTK one, asks: answered No with Escape."""
    box = run.window(QUESTION)
    found = run.x("xdotool", "search", "--onlyvisible", "--name", "^Start FullScreen\\?$",
                  check=False).split()
    run.check(not found, f"SDL's box, which tools cannot find by its title ({found})")
    run.answer(QUESTION, "Escape")
    return box


def case_dialog_cannot_run(run, dialog, cause):
    """No usable dialog beside the viewer: SDL's box asks at once, one line says why."""
    target = viewer_copy(run, dialog)
    run.start()
    sdl_box_answered_no(run)
    windowed_then_escape(run)
    wanted = "torus-viewer: " + NOT_SHOWN.format(cause.format(path=target))
    run.check(own_lines(run) == [wanted], f"one line says why: {own_lines(run)}")


def case_dialog_missing(run):
    case_dialog_cannot_run(run, "missing", "{path} is missing")


def case_dialog_not_executable(run):
    case_dialog_cannot_run(run, "plain", "{path} is not executable")


def case_dialog_slow_start(run):
    """A dialog that takes 7 seconds to start (a cold start from a slow disk), longer than the
    5 seconds allowed for showing the box: the GTK box still asks, as the time runs from the
    dialog's own start; nothing is said."""
    viewer_copy(run, 'sleep 7\nexec "$REAL" "$@"')
    started = time.monotonic()
    run.start()
    box = gtk_box(run, QUESTION)
    waited = time.monotonic() - started
    run.check(waited >= 7.0, f"the box came after the slow start ({waited:.1f} s)")
    press_in_box(run, box, ["key", "Escape"])
    windowed_then_escape(run)
    run.check(not own_lines(run), f"nothing said ({own_lines(run)})")


def case_dialog_hangs_before_box(run):
    """A dialog that says it runs and then never shows its box: 5 seconds later it is ended,
    SDL's box asks, and one line says why."""
    viewer_copy(run, "echo running\nexec sleep 1000")
    run.start()
    hanging = wait_until("the dialog runs", lambda: dialog_children(run))
    started = time.monotonic()
    box = run.window(QUESTION)
    waited = time.monotonic() - started
    run.check(waited >= SHOWN_WITHIN - 0.5, f"SDL's box after the deadline ({waited:.1f} s)")
    run.check(not any(running(pid) for pid in hanging), f"the dialog was ended ({hanging})")
    run.check(box[1] == QUESTION, "SDL's box asks")
    sdl_box_answered_no(run)
    windowed_then_escape(run)
    wanted = "torus-viewer: " + NOT_SHOWN.format("it did not show its box within 5 seconds")
    run.check(own_lines(run) == [wanted], f"one line says why: {own_lines(run)}")


def shown_dialog(run):
    """The viewer started with its real dialog; the GTK box and the dialog's process."""
    run.start()
    box = gtk_box(run, QUESTION)
    dialogs = dialog_children(run)
    run.check(len(dialogs) == 1, f"one dialog process ({dialogs})")
    return box, dialogs[0]


def case_dialog_killed(run):
    """The dialog killed while its box is up: taken as the box closed without an answer (No),
    the viewer opens its window at once; nothing is said."""
    box, dialog = shown_dialog(run)
    os.kill(dialog, signal.SIGKILL)
    windowed_then_escape(run)
    run.check(not own_lines(run), f"nothing said ({own_lines(run)})")


def case_dialog_stopped_box_closed(run):
    """The dialog stopped, then its box destroyed by another client: the viewer waits for it as
    for any stopped process, opening no window meanwhile; continued, the dialog reports the box
    closed without an answer (No), and the viewer opens its window."""
    box, dialog = shown_dialog(run)
    os.kill(dialog, signal.SIGSTOP)
    wait_until("the dialog to stop", lambda: process_state(dialog) == "T")
    run.x("xdotool", "windowclose", box[0])
    wait_until("the box to be gone", lambda: run.x("xwininfo", "-id", box[0], check=False) == "")
    # The viewer, with the dialog stopped and its box gone, sleeping in a wait without a time
    # limit: nothing more comes that it could open its window on, until the dialog goes on.
    waiting = wait_until("the viewer to wait for the dialog without a deadline",
                         lambda: waits_for_ever(run.viewer.pid))
    print(f"[{run.name}] the viewer waits: {waiting}", flush=True)
    titles = [w[1] for w in run.windows()]
    run.check(TITLE not in titles, f"no window while the dialog is stopped ({titles})")
    run.check(running(dialog), "the stopped dialog is left to its owner")
    os.kill(dialog, signal.SIGCONT)
    windowed_then_escape(run)
    run.check(not own_lines(run), f"nothing said ({own_lines(run)})")


def case_kill_at_dialog_start(run):
    """The viewer killed while its dialog starts, the dialog held (SIGSTOP) in two moments:
    as soon as its executable runs, and once its box is up. Continued after the viewer has gone, the
    dialog finds nobody reading its answer and ends; no box and no process is left."""
    for moment in ("at its start", "with its box up"):
        run.start()
        dialogs = wait_until("the dialog process", lambda: real_dialogs(run), poll=0.001)
        if moment == "with its box up":
            gtk_box(run, QUESTION)
        run.check(len(dialogs) == 1, f"{moment}: one dialog process ({dialogs})")
        for pid in dialogs:
            os.kill(pid, signal.SIGSTOP)
        run.viewer.kill()
        run.viewer.wait()
        for pid in dialogs:
            os.kill(pid, signal.SIGCONT)
        # This script adopts the orphans (a subreaper) and reaps them here.
        deadline = time.monotonic() + 10.0
        left = dialogs
        while left and time.monotonic() < deadline:
            for pid in left:
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass
            left = [pid for pid in dialogs if running(pid)]
            time.sleep(0.05)
        run.check(not left, f"{moment}: the dialog ended by itself ({left})")
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        shown = [w[1] for w in run.windows()]
        run.check(not shown, f"{moment}: no window is left ({shown})")


# Standard descriptors closed, few descriptors allowed -----------------------------------------

FEWEST_DESCRIPTORS = 32  # the viewer's floor (src/common/descriptor_limit.h)
TOO_FEW = ("torus-viewer: only {} files may be open (ulimit -n), and the hard limit allows no "
           "more; the viewer needs 32")
A11Y_BUS = "Successfully activated service 'org.a11y.Bus'"


def start_closed(run, redirections, limits=None, bus=False):
    """Starts the viewer through a shell with those redirections and, when limits is (soft,
    hard), that descriptor limit (hard None: the one inherited). With bus, under a session bus
    of its own (dbus-run-session), as on a desktop: SDL joins it, and GTK in the dialog joins
    it and the accessibility bus it starts (at-spi2-core)."""
    # The redirections first, for good: dash keeps a copy of a redirected descriptor at 10 or
    # above while a command runs, which a limit of 10 or less refuses.
    script = f"exec {redirections}; " if redirections else ""
    if limits:
        soft, hard = limits
        # The soft limit first: a hard limit below the soft one is refused.
        script += f"ulimit -Sn {soft}; "
        script += f"ulimit -Hn {hard}; " if hard else ""
    script += 'exec "$0" "$@"'
    bus_wrapper = ("dbus-run-session", "--") if bus else ()
    run.start(wrapper=(*bus_wrapper, "sh", "-c", script))


def case_descriptors(run, redirections, limits, dialog, bus):
    """With standard descriptors closed, or few descriptors allowed (a hard limit above them
    lets the viewer raise its own), the viewer still asks, opens its window and ends as ever;
    a late dialog's line on standard error goes nowhere instead of into the X connection."""
    if limits and not limits[1]:
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        run.check(hard == resource.RLIM_INFINITY or hard >= FEWEST_DESCRIPTORS,
                  f"the hard limit that is inherited allows {FEWEST_DESCRIPTORS} ({hard})")
    if dialog != "real":
        viewer_copy(run, dialog)
    start_closed(run, redirections, limits, bus)
    if dialog == "real":
        box = gtk_box(run, QUESTION)
        press_in_box(run, box, ["key", "Escape"])
    else:
        sdl_box_answered_no(run)
    windowed_then_escape(run)
    if bus:
        run.check(A11Y_BUS in run.stderr(), "the dialog joined an accessibility bus")


def case_too_few_descriptors(run, soft):
    """A descriptor limit below the viewer's floor that the hard limit does not let it raise:
    one line says so, with exit code 1, before any box or window."""
    start_closed(run, "", (soft, soft), bus=True)
    code = run.exit_code()
    run.check(code == 1, f"exit code 1 (got {code})")
    run.check(own_lines(run) == [TOO_FEW.format(soft)], f"one line says why: {own_lines(run)}")
    run.check(not run.windows(), f"no box, no window ({run.windows()})")


DESCRIPTORS = {
    # name: (redirections, (soft, hard) descriptor limits, dialog, under a session bus)
    "descriptors_stderr_closed": ("2>&-", None, "real", False),
    "descriptors_stderr_closed_late_dialog": ("2>&-", None, "echo running\nexec sleep 1000",
                                              False),
    "descriptors_all_closed": ("<&- >&- 2>&-", None, "real", False),
    # At the floor, the hard limit no higher: the viewer and the dialog each fit in it.
    "descriptors_limit_32": ("2>&-", (FEWEST_DESCRIPTORS, FEWEST_DESCRIPTORS), "real", True),
    # Below it, with a hard limit above: the viewer raises its limit.
    "descriptors_limit_7_raised": ("2>&-", (7, None), "real", True),
    "descriptors_limit_7_raised_without_bus": ("2>&-", (7, None), "real", False),
    # The stand-in is a dash script, and dash itself needs descriptors up to 10.
    "descriptors_limit_32_late_dialog": ("2>&-", (FEWEST_DESCRIPTORS, FEWEST_DESCRIPTORS),
                                         "echo running\nexec sleep 1000", False),
}
# Limits the viewer cannot raise to its floor: refused.
TOO_FEW_DESCRIPTORS = {"descriptors_limit_7_refused": 7, "descriptors_limit_31_refused": 31}


# A dialog that ends on a signal ----------------------------------------------------------------

# What GTK writes on standard output when one of its assertions fails, before it aborts (seen
# under a low descriptor limit with an accessibility bus).
BAIL_OUT = ("Bail out! Gtk:ERROR:../../../gtk/gtkiconhelper.c:495:ensure_surface_for_gicon: "
            "assertion failed (error == NULL)")
# name: (the stand-in, what the line says of it)
SIGNALLED = {
    "dialog_aborts_after_a_line": (f"ulimit -c 0\necho running\necho '{BAIL_OUT}'\n"
                                   "kill -ABRT $$",
                                   "it ended on signal SIGABRT (Aborted)"),
    "dialog_crashes_at_start": ("ulimit -c 0\nkill -SEGV $$", "it ended on signal SIGSEGV (Segmentation fault)"),
}


def case_dialog_signalled(run, name):
    """A dialog that ends on a signal before its box is shown: SDL's box stands in, and the
    line names the signal, not what the dialog wrote first."""
    script, cause = SIGNALLED[name]
    viewer_copy(run, script)
    run.start()
    sdl_box_answered_no(run)
    windowed_then_escape(run)
    wanted = "torus-viewer: " + NOT_SHOWN.format(cause)
    run.check(own_lines(run) == [wanted], f"one line says why: {own_lines(run)}")


# No box at all ---------------------------------------------------------------------------------

def case_no_box_at_all(run):
    """--fullscreen on a screen smaller than 1024x768 where no box can be shown: no dialog
    beside the viewer, a server without core fonts (SDL's box), no zenity. Nobody was asked,
    so nobody declined: the line says that no box could offer the windowed mode, and the
    program ends with exit code 1."""
    viewer_copy(run, "missing")
    # zenity is looked up along PATH: the viewer gets one that holds nothing.
    run.start(arguments=("--fullscreen",), wrapper=("env", "PATH=/nonexistent"))
    code = run.exit_code()
    run.check(code == 1, f"exit code 1 (got {code})")
    lines = own_lines(run)
    cause = ("torus-viewer: no 1024x768 display mode: the primary monitor, 800x600, cannot hold "
             "1024x768, and no box could offer the windowed mode")
    run.check(cause in lines, f"the line says no box could offer the windowed mode: {lines}")
    run.check(not any("declined" in line for line in lines), f"nobody declined: {lines}")
    run.check("Program Will Now Close." in run.stderr(), "the ERROR box's text on standard error")


CASES = {
    "dialog_alone": case_dialog_alone,
    "dialog_large_texts": case_dialog_large_texts,
    "dialog_refusals": case_dialog_refusals,
    "dialog_missing": case_dialog_missing,
    "dialog_not_executable": case_dialog_not_executable,
    "dialog_slow_start": case_dialog_slow_start,
    "dialog_hangs_before_box": case_dialog_hangs_before_box,
    "dialog_killed": case_dialog_killed,
    "dialog_stopped_box_closed": case_dialog_stopped_box_closed,
    "kill_at_dialog_start": case_kill_at_dialog_start,
}
CASES["no_box_at_all"] = case_no_box_at_all
for _name, (_redirections, _limits, _dialog, _bus) in DESCRIPTORS.items():
    CASES[_name] = (lambda run, r=_redirections, l=_limits, d=_dialog, b=_bus:
                    case_descriptors(run, r, l, d, b))
for _name, _soft in TOO_FEW_DESCRIPTORS.items():
    CASES[_name] = lambda run, n=_soft: case_too_few_descriptors(run, n)
for _name in SIGNALLED:
    CASES[_name] = lambda run, n=_name: case_dialog_signalled(run, n)
for _layout in ("us", "de", "ru"):
    CASES[f"dialog_keys_{_layout}"] = lambda run, layout=_layout: case_dialog_keys(run, layout)

# Cases on another server: (screen, with core fonts).
SERVERS = {"no_box_at_all": ("800x600", False)}


def main():
    args = e2e.case_arguments(CASES)
    screen, fonts = SERVERS.get(args.case, ("1280x1024", True))
    # Without core fonts: a font path of one empty folder.
    empty = None if fonts else tempfile.mkdtemp(prefix="viewer-e2e-empty-")
    run = Run(args, screen, args.case, xvfb_args=("-fp", empty) if empty else (),
              # The keyboard's cases run under a window manager, which gives the box the focus
              # as on a desktop.
              window_manager=args.case.startswith("dialog_keys"))
    run.copies = []

    def cleanup():
        for folder in run.copies:
            shutil.rmtree(folder, ignore_errors=True)
        if empty:
            os.rmdir(empty)
    return e2e.run_case(run, CASES[args.case], cleanup)


if __name__ == "__main__":
    sys.exit(main())
