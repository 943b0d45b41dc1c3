#!/usr/bin/env python3
"""End-to-end tests of the viewer under the window managers people run, and of its fullscreen
window when the monitors change beneath it. Each case has an X server of its own (Xvfb, or Xorg's
dummy driver for the monitor changes) with its window manager, and drives the real executable
with real X key events.

Usage: window_managers.py --exe PATH --data DIR --send-close PATH --shots DIR --version V CASE
The shared parts (the session, starting the viewer, pressing keys, screenshots) are e2e.py's; the
picture measures and window finders are fullscreen.py's.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402  (tests/e2e/e2e.py)
import fullscreen  # noqa: E402  (tests/e2e/fullscreen.py)
from e2e import TITLE, Failure, Run  # noqa: E402
from fullscreen import (covering_window, ends_quietly, lit_box, panel_shown,  # noqa: E402
                        picture_rect)

SCREEN = (1280, 1024)
WINDOWED = (1024, 768)
TOGGLED = (640, 480)
EMULATED = (1024, 768)
I3_CONFIG = "font -misc-fixed-medium-r-normal--13-120-75-75-C-70-iso10646-1\n"

# name: (command, whether it tiles normal windows, the root window's property that says it
#        runs). twm has no EWMH; it sets an old property of its own.
WINDOW_MANAGERS = {
    "none": None,
    "openbox": (["openbox"], False, "_NET_SUPPORTING_WM_CHECK"),
    "fluxbox": (["fluxbox"], False, "_NET_SUPPORTING_WM_CHECK"),
    "awesome": (["awesome"], True, "_NET_SUPPORTING_WM_CHECK"),
    "icewm": (["icewm"], False, "_NET_SUPPORTING_WM_CHECK"),
    # xfwm4 keeps its settings in xfconf, over a session bus; its compositor is left off, so
    # that screenshots of the root window show what the monitor does
    "xfwm4": (["dbus-run-session", "--", "xfwm4", "--compositor=off"], False,
              "_NET_SUPPORTING_WM_CHECK"),
    "i3": (["i3", "-c", "I3_CONFIG"], True, "_NET_SUPPORTING_WM_CHECK"),
    "metacity": (["metacity", "--replace"], False, "_NET_SUPPORTING_WM_CHECK"),
    "jwm": (["jwm"], False, "_NET_SUPPORTING_WM_CHECK"),
    "twm": (["twm"], False, "_MIT_PRIORITY_COLORS"),
    # only in the cases at the end: it gives a fullscreen window the whole screen
    "matchbox": (["matchbox-window-manager"], False, "_NET_SUPPORTING_WM_CHECK"),
}


def start_window_manager(run, name):
    """Starts the window manager on the case's server, its configuration and files in a folder
    of the case's own, and waits until it runs; run.window_manager is its process."""
    command, _, marker = WINDOW_MANAGERS[name]
    home = tempfile.mkdtemp(prefix="viewer-e2e-wm-")
    config = os.path.join(home, "i3.config")
    with open(config, "w") as out:
        out.write(I3_CONFIG)
    command = [config if part == "I3_CONFIG" else part for part in command]
    env = dict(run.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    with open(os.path.join(run.shots, "window-manager.txt"), "wb") as log:
        run.window_manager = subprocess.Popen(command, env=env, stdout=log, stderr=log,
                                              stdin=subprocess.DEVNULL, process_group=0)
    run.wait_for(f"{name} to run", lambda: re.search(
        r"window id #|=", run.x("xprop", "-root", marker, check=False)))
    print(f"[{run.name}] {name} runs", flush=True)


def stop_window_manager(run):
    """Ends the window manager's process group (dbus-run-session starts more than one)."""
    if run.window_manager and run.window_manager.poll() is None:
        os.killpg(run.window_manager.pid, signal.SIGTERM)
        run.window_manager.wait()


def viewer_window(run, wanted=None, other_than=None):
    """Waits for the viewer's window (the client window, with its place on the screen), one
    that passes wanted(win) when given."""
    def find():
        shown = run.windows() if run.window_manager is None else [fullscreen.titled(run)]
        return next((w for w in shown if w and w[1] == TITLE and w[0] != other_than and
                     (wanted is None or wanted(w))), None)
    try:
        return run.wait_for("the viewer's window", find)
    except Failure as error:
        seen = ", ".join(f'"{w[1]}" {w[2]}x{w[3]}+{w[4]}+{w[5]}' for w in run.windows())
        raise Failure(f"{error}; windows: {seen or 'none'}")


def describe(win):
    return f"{win[2]}x{win[3]}+{win[4]}+{win[5]}"


def case_window_manager(run, name):
    """--window: the window is shown and takes keys (B shows the background panel), Escape ends
    with 27. --fullscreen: the window covers the screen with the picture scaled and centred; F1
    gives a 640x480 window (a tiling manager tiles it), F1 covers the screen again; Escape ends
    with 27. Nothing on standard error."""
    tiling = WINDOW_MANAGERS[name] is not None and WINDOW_MANAGERS[name][1]
    if WINDOW_MANAGERS[name] is not None:
        start_window_manager(run, name)

    run.start(arguments=["--window"])
    win = viewer_window(run)
    print(f"[{run.name}] --window: {describe(win)}", flush=True)
    if not tiling:
        run.check((win[2], win[3]) == WINDOWED, f"--window: client area {win[2]}x{win[3]}")
    run.focus(win)
    run.press("b")
    box = lit_box(panel_shown(run, win, "window-panel"))
    # The panel spans the view from side to side above the torus: lit from near the window's
    # left edge to near its right one.
    run.check(box is not None and box[0] <= win[2] // 10 and box[2] >= win[2] * 9 // 10,
              f"--window: B showed the background panel, lit {box} in the {win[2]}x{win[3]} "
              f"window (the window takes keys)")
    ends_quietly(run, win)

    whole = (*SCREEN, 0, 0)
    run.start(arguments=["--fullscreen"])
    full = covering_window(run, whole)
    print(f"[{run.name}] --fullscreen: {describe(full)}", flush=True)
    run.focus(full)
    run.press("b")
    box = lit_box(panel_shown(run, full, "fullscreen-panel", EMULATED))
    rect = picture_rect(SCREEN, EMULATED)
    print(f"[{run.name}] --fullscreen: picture rectangle {rect}, panel {box}", flush=True)
    run.check(inside(box, rect) and abs(box[0] - (SCREEN[0] - box[2])) <= 4,
              f"--fullscreen: the picture is scaled into {rect}, centred (panel {box})")
    run.press("F1")
    small = viewer_window(run, lambda w: w[2:] != whole)
    print(f"[{run.name}] F1: {describe(small)}", flush=True)
    if not tiling:
        run.check((small[2], small[3]) == TOGGLED, f"F1: a 640x480 window ({describe(small)})")
    run.focus(small)
    run.press("F1")
    again = covering_window(run, whole, other_than=small[0])
    print(f"[{run.name}] F1 again: {describe(again)}", flush=True)
    ends_quietly(run, again)


def inside(box, rect, slack=1):
    return (box is not None and box[0] >= rect[0] - slack and box[1] >= rect[1] - slack and
            box[2] <= rect[2] + slack and box[3] <= rect[3] + slack)


# Monitor changes on Xorg's dummy driver. Each step: the xrandr arguments, and the primary
# monitor's area afterwards as (width, height, left, top).
MODE_CHANGES = [
    (["--output", "DUMMY0", "--mode", "1920x1080"], (1920, 1080, 0, 0)),
    (["--output", "DUMMY0", "--mode", "1024x768"], (1024, 768, 0, 0)),
    # the primary role moves to a second monitor, right of the first
    (["--output", "DUMMY1", "--mode", "1280x1024", "--right-of", "DUMMY0", "--primary"],
     (1280, 1024, 1024, 0)),
]
ONE_TO_ONE_CHANGES = [
    (["--output", "DUMMY0", "--mode", "1920x1080"], (1920, 1080, 0, 0)),
    (["--output", "DUMMY0", "--mode", "640x480"], (640, 480, 0, 0)),
]
# The primary role moved: from two monitors side by side, DUMMY0 primary on the right (+1280+0)
# and DUMMY1 on the left (+0+0), the role moved to DUMMY1 on the left, then the two swapped places
# (DUMMY1, primary, to the right). Each step also gives where a manager that keeps a fullscreen
# window on its workspace's output (i3) keeps it: on DUMMY0, wherever that goes.
ROLE_START = ["--output", "DUMMY1", "--mode", "1280x1024", "--pos", "0x0",
              "--output", "DUMMY0", "--pos", "1280x0", "--primary"]
ROLE_CHANGES = [
    (["--output", "DUMMY1", "--primary"], (1280, 1024, 0, 0), (1280, 1024, 1280, 0)),
    (["--output", "DUMMY0", "--pos", "0x0", "--output", "DUMMY1", "--pos", "1280x0"],
     (1280, 1024, 1280, 0), (1280, 1024, 0, 0)),
]
KEEP_WORKSPACE_OUTPUT = {"i3"}
# name: (the window manager, the mode the primary monitor starts in or the xrandr arguments of
#        the starting layout, the changes)
MONITOR_CASES = {}
for _wm in ("none", "openbox", "icewm"):
    MONITOR_CASES[f"monitor_modes_{_wm}"] = (_wm, "1280x1024", MODE_CHANGES)
    MONITOR_CASES[f"monitor_one_to_one_{_wm}"] = (_wm, "1024x768", ONE_TO_ONE_CHANGES)
for _wm in ("none", "openbox", "icewm", "i3"):
    MONITOR_CASES[f"monitor_role_{_wm}"] = (_wm, ROLE_START, ROLE_CHANGES)


def relative_to(box, rect):
    w, h = rect[2] - rect[0], rect[3] - rect[1]
    return ((box[0] - rect[0]) / w, (box[1] - rect[1]) / h, (box[2] - rect[0]) / w,
            (box[3] - rect[1]) / h)


def case_monitor(run, name):
    """--fullscreen, then the monitors changed under it: after each change the same window
    covers the primary monitor where it is now, at its size, and the picture is scaled into the
    rectangle the rule gives there, centred: the background panel's extent, relative to that
    rectangle, is what it was at the start. Escape ends with 27, nothing on standard error."""
    wm, mode, changes = MONITOR_CASES[name]
    run.x("xrandr", "--addmode", "DUMMY1", "1280x1024")
    if isinstance(mode, list):
        run.x("xrandr", *mode)
        run.wait_for("the starting layout", lambda: len(fullscreen.monitors(run)) == 2)
    elif mode != "1280x1024":
        run.x("xrandr", "--output", "DUMMY0", "--mode", mode)
    if wm != "none":
        start_window_manager(run, wm)
    area = fullscreen.primary_area(run)
    run.start(arguments=["--fullscreen"])
    win = covering_window(run, area)
    run.focus(win)
    # The background panel on, the light markers off and the torus stopped: a still picture
    # whose lit extent measures where and how large it is shown.
    for key in ("b", "1", "2", "r"):
        run.press(key)
    box = lit_box(panel_shown(run, win, "start", EMULATED))
    rect = picture_rect(area[:2], EMULATED)
    print(f"[{run.name}] start: monitor {describe((0, 0, *area))}, picture rectangle {rect}, "
          f"lit (panel) rectangle {box}", flush=True)
    run.check(inside(box, rect), f"start: the picture lies in {rect} ({box})")
    reference = relative_to(box, rect)
    for step, (arguments, expected, *kept) in enumerate(changes, 1):
        run.x("xrandr", *arguments)
        run.wait_for(f"the primary monitor at {expected}",
                     lambda: fullscreen.primary_area(run) == expected)
        # A tiling manager keeps the window on its workspace's output (README says so).
        where = kept[0] if kept and wm in KEEP_WORKSPACE_OUTPUT else expected
        moved = covering_window(run, where)
        run.check(moved[0] == win[0], f"change {step}: the same window covers "
                  f"{describe((0, 0, *where))}")
        run.focus(moved)
        # Frames drawn since: the first may still have been drawn for the size before.
        run.frames(moved)
        label = f"change-{step}-{expected[0]}x{expected[1]}"
        shown = lit_box(panel_shown(run, moved, label, EMULATED))
        print(f"[{run.name}] change {step} (xrandr {' '.join(arguments)}): lit (panel) "
              f"rectangle {shown}", flush=True)
        fullscreen.check_scaled(run, moved, shown, reference, EMULATED, f"change {step}")
        win = moved
    ends_quietly(run, win)


def case_unscaled(run, wm):
    """A GL without framebuffer objects (Mesa told to be GL 2.1 without ARB_framebuffer_object):
    --fullscreen gives a plain 1024x768 window in the middle of the monitor, never in the window
    manager's fullscreen state; the monitor's mode changed, it is centred again at its size;
    Escape ends with 27, nothing on standard error."""
    run.env.update(MESA_GL_VERSION_OVERRIDE="2.1",
                   MESA_EXTENSION_OVERRIDE="-GL_ARB_framebuffer_object")
    if wm != "none":
        start_window_manager(run, wm)
    run.start(arguments=["--fullscreen"])
    for step, (width, height) in enumerate([(1280, 1024), (1920, 1080)]):
        if step:
            run.x("xrandr", "--output", "DUMMY0", "--mode", f"{width}x{height}")
        centred = (*EMULATED, (width - EMULATED[0]) // 2, (height - EMULATED[1]) // 2)
        win = viewer_window(run, lambda w: tuple(w[2:]) == centred)
        print(f"[{run.name}] monitor {width}x{height}: {describe(win)}", flush=True)
        state = run.x("xprop", "-id", win[0], "_NET_WM_STATE", check=False)
        run.check("FULLSCREEN" not in state,
                  f"monitor {width}x{height}: not asked to be fullscreen ({state.strip()})")
    run.focus(win)
    run.wait_for("the torus", lambda: e2e.shows_torus(run.shot(win, "unscaled")))
    ends_quietly(run, win)


def case_panning(run):
    """The monitor pans over a 1920x1536 area: the fullscreen window covers what the monitor
    shows (its mode, 1280x1024, where it is), and the picture is scaled into that, not into the
    panning area. Escape ends with 27, nothing on standard error."""
    run.x("xrandr", "--output", "DUMMY0", "--panning", "1920x1536")
    run.wait_for("the panning area", lambda: "current 1920 x 1536" in run.x("xrandr"))
    run.start(arguments=["--fullscreen"])
    win = covering_window(run, (*SCREEN, 0, 0))
    run.focus(win)
    for key in ("b", "1", "2", "r"):
        run.press(key)
    box = lit_box(panel_shown(run, win, "panning", EMULATED))
    rect = picture_rect(SCREEN, EMULATED)
    print(f"[{run.name}] panning 1920x1536 over a 1280x1024 mode: window {describe(win)}, "
          f"picture rectangle {rect}, lit (panel) rectangle {box}", flush=True)
    run.check(inside(box, rect) and abs(box[0] - (SCREEN[0] - box[2])) <= 4,
              f"the picture is scaled into {rect}, centred (panel {box})")
    ends_quietly(run, win)


def case_stale_check_window(run):
    """A window manager killed: its _NET_SUPPORTING_WM_CHECK stays on the root window, naming a
    window that is gone. The viewer starts fullscreen all the same, covers the screen, and
    Escape ends it with 27, nothing on standard error."""
    start_window_manager(run, "fluxbox")
    os.killpg(run.window_manager.pid, signal.SIGKILL)
    run.window_manager.wait()
    run.window_manager = None
    left = run.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
    named = re.search(r"window id # (0x[0-9a-f]+)", left)
    run.check(named is not None and
              run.x("xwininfo", "-id", named.group(1), check=False).strip() == "",
              f"the property names a window that is gone ({left.strip()})")
    run.start(arguments=["--fullscreen"])
    win = covering_window(run, (*SCREEN, 0, 0))
    run.focus(win)
    run.frames(win)
    ends_quietly(run, win)


def case_no_randr(run):
    """An X server without RandR: fullscreen covers the screen, and neither Xlib nor the program
    says anything on standard error."""
    run.start(arguments=["--fullscreen"])
    win = covering_window(run, (*SCREEN, 0, 0))
    run.focus(win)
    run.frames(win)
    ends_quietly(run, win)


def focused_window(run):
    """The window that has the keyboard focus, as a number; None when xdotool names none."""
    focus = run.x("xdotool", "getwindowfocus", check=False).strip()
    return int(focus) if focus.isdigit() else None


def viewer_focused(run, win):
    """Whether the keyboard focus is on the viewer's window."""
    return focused_window(run) == int(win[0], 16)


def case_manager_killed(run, wm, arguments):
    """The window manager killed with SIGKILL while the viewer runs, and none after it: the viewer
    gives its window the keyboard focus itself, keys act (B shows the background panel), a click
    gives it the focus again once it went elsewhere, and Escape ends it with 27, nothing on
    standard error."""
    start_window_manager(run, wm)
    run.start(arguments=arguments)
    covering = "--fullscreen" in arguments
    win = covering_window(run, (*SCREEN, 0, 0)) if covering else viewer_window(run)
    run.focus(win)
    run.frames(win)
    os.killpg(run.window_manager.pid, signal.SIGKILL)
    run.window_manager.wait()
    run.window_manager = None
    print(f"[{run.name}] {wm} killed", flush=True)
    # The client window is a child of the root window again, where the manager's frame was.
    win = viewer_window(run, lambda w: int(w[0], 16) == int(win[0], 16))
    run.wait_for("the keyboard focus on the viewer's window", lambda: viewer_focused(run, win))
    focus = focused_window(run)
    run.check(focus == int(win[0], 16),
              f"after {wm} died, the focus is on {focus} (the viewer's window {describe(win)})")
    run.press("b")
    emulated = EMULATED if covering else None
    box = lit_box(panel_shown(run, win, "after-the-manager", emulated))
    rect = picture_rect((win[2], win[3]), emulated) if covering else (0, 0, win[2], win[3])
    # The panel spans the picture from side to side above the torus.
    tenth = (rect[2] - rect[0]) // 10
    run.check(inside(box, rect) and box[0] <= rect[0] + tenth and box[2] >= rect[2] - tenth,
              f"B showed the background panel, lit {box} in the picture {rect} (the window "
              f"takes keys)")
    root = re.search(r"Window id: (0x[0-9a-f]+)", run.x("xwininfo", "-root")).group(1)
    run.x("xdotool", "windowfocus", root)
    run.wait_for("the focus elsewhere", lambda: not viewer_focused(run, win))
    run.pointer_over(win)
    run.x("xdotool", "click", "1")
    run.wait_for("the focus back on the viewer's window after a click",
                 lambda: viewer_focused(run, win))
    focus = focused_window(run)
    run.check(focus == int(win[0], 16),
              f"after a click the focus is on {focus} again (the viewer's window)")
    ends_quietly(run, win)


def case_span(run):
    """Two monitors, DUMMY0 (1280x1024, primary) and DUMMY1 (1024x768) right of it, under
    matchbox, which gives a fullscreen window the whole screen: the picture is scaled into the
    part of the window that lies on the primary monitor and centred there; the part on the other
    monitor is black. Escape ends with 27, nothing on standard error."""
    run.x("xrandr", "--addmode", "DUMMY1", "1024x768")
    run.x("xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0",
          "--output", "DUMMY0", "--primary")
    run.wait_for("two monitors", lambda: len(fullscreen.monitors(run)) == 2)
    start_window_manager(run, "matchbox")
    run.start(arguments=["--fullscreen"])
    win = viewer_window(run, lambda w: w[2] >= SCREEN[0] and w[3] >= SCREEN[1])
    print(f"[{run.name}] the covering window: {describe(win)}", flush=True)
    run.focus(win)
    for key in ("b", "1", "2", "r"):
        run.press(key)
    on_primary = (win[0], TITLE, *SCREEN, 0, 0)
    box = lit_box(panel_shown(run, on_primary, "span-primary", EMULATED))
    rect = picture_rect(SCREEN, EMULATED)
    print(f"[{run.name}] on the primary monitor: picture rectangle {rect}, lit (panel) {box}",
          flush=True)
    run.check(inside(box, rect) and abs(box[0] - (SCREEN[0] - box[2])) <= 4,
              f"the picture is scaled into {rect} of the primary monitor, centred (panel {box})")
    if win[2] > SCREEN[0]:
        rest = (win[0], TITLE, win[2] - SCREEN[0], win[3], SCREEN[0], 0)
        run.check(lit_box(run.shot(rest, "span-other")) is None,
                  f"the part on the other monitor ({describe(rest)}) is black")
    ends_quietly(run, win)


# name: (server, X server arguments, the case's function)
CASES = {}
for _name in WINDOW_MANAGERS:
    CASES[f"wm_{_name}"] = ("1280x1024", (), lambda run, n=_name: case_window_manager(run, n))
for _name in MONITOR_CASES:
    CASES[_name] = ("xorg", (), lambda run, n=_name: case_monitor(run, n))
for _wm in ("none", "openbox"):
    CASES[f"unscaled_{_wm}"] = ("xorg", (), lambda run, w=_wm: case_unscaled(run, w))
CASES["panning"] = ("xorg", (), case_panning)
CASES["stale_check_window"] = ("1280x1024", (), case_stale_check_window)
CASES["no_randr"] = ("1280x1024", ("-extension", "RANDR"), case_no_randr)
KILLED_CASES = {
    "killed_xfwm4": ("xfwm4", ["--fullscreen"]),
    "killed_xfwm4_window": ("xfwm4", ["--window"]),
    "killed_i3": ("i3", ["--fullscreen"]),
    "killed_openbox_window": ("openbox", ["--window"]),
}
for _name, (_wm, _arguments) in KILLED_CASES.items():
    CASES[_name] = ("1280x1024", (), lambda run, w=_wm, a=_arguments: case_manager_killed(run, w, a))
CASES["span_matchbox"] = ("xorg", (), case_span)


def main():
    args = e2e.case_arguments(CASES)
    screen, xvfb_args, function = CASES[args.case]
    run = Run(args, screen, "wm_" + args.case if not args.case.startswith("wm_") else args.case,
              xvfb_args=xvfb_args)
    close = run.close

    def close_all():
        # The window manager first, with every process it started, while its server is there.
        stop_window_manager(run)
        close()
    run.close = close_all
    return e2e.run_case(run, function)


if __name__ == "__main__":
    sys.exit(main())
