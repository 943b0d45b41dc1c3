#!/usr/bin/env python3
"""End-to-end tests of fullscreen on Linux: an emulated display, its picture scaled onto the
primary monitor, and no monitor's mode ever changed. Each case runs on an X server of its own
(Xorg's dummy driver with its outputs and modes, Xvfb, or weston with XWayland) and drives the real
executable with real X key events.

Usage: fullscreen.py --exe PATH --data DIR --send-close PATH --shots DIR --version V CASE
The shared parts (the session, starting the viewer, answering boxes, pressing keys) are e2e.py's.
"""
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402  (tests/e2e/e2e.py)
from e2e import TITLE, Failure, Run  # noqa: E402

MONITOR = "1280x1024"
TOGGLED = (640, 480)
LIT = 12  # a channel above this is lit; the scene's background and the bars are black


# Layouts: the xrandr arguments that give it from the server's start (DUMMY0 alone at
# 1280x1024), and the primary output's name.
LAYOUTS = {
    "single": ([], "DUMMY0"),
    "wide": (["--output", "DUMMY0", "--mode", "1920x1080"], "DUMMY0"),
    # the dummy driver refuses rotation: a portrait monitor is a portrait mode (one that holds
    # 1024x768: a smaller one gets the fallback question)
    "portrait": (["--output", "DUMMY0", "--mode", "1080x1920"], "DUMMY0"),
    # two monitors, the primary on the right: the other one holds X's origin
    "right": (["--output", "DUMMY1", "--mode", MONITOR, "--pos", "0x0",
               "--output", "DUMMY0", "--mode", MONITOR, "--pos", "1280x0", "--primary"],
              "DUMMY0"),
    # two monitors, the primary on the left, at X's origin
    "left": (["--output", "DUMMY0", "--mode", MONITOR, "--pos", "0x0", "--primary",
              "--output", "DUMMY1", "--mode", MONITOR, "--pos", "1280x0"], "DUMMY0"),
}


def monitors(run):
    """The outputs that show a picture, as name -> (width, height, left, top)."""
    return {m.group(1): tuple(int(m.group(i)) for i in range(3, 7))
            for m in re.finditer(r"^(\S+) connected (primary )?(\d+)x(\d+)\+(\d+)\+(\d+)",
                                 run.x("xrandr"), re.M)}


def output_lines(run):
    """xrandr's lines of the connected outputs, for the log and the comparisons."""
    return [line for line in run.x("xrandr").splitlines() if " connected" in line]


def set_layout(run, name):
    """Sets the layout; returns xrandr's whole output once it shows it."""
    arguments, primary = LAYOUTS[name]
    if "DUMMY1" in arguments:
        run.x("xrandr", "--addmode", "DUMMY1", MONITOR)
    if arguments:
        run.x("xrandr", *arguments)
    wanted = 2 if "DUMMY1" in arguments else 1
    run.wait_for(f"the layout {name}", lambda: len(monitors(run)) == wanted and
                 re.search(rf"^{primary} connected primary", run.x("xrandr"), re.M))
    print(f"[{run.name}] layout {name}: {output_lines(run)}", flush=True)
    return run.x("xrandr")


def primary_area(run):
    """The primary monitor as (width, height, left, top)."""
    found = re.search(r"^\S+ connected primary (\d+)x(\d+)\+(\d+)\+(\d+)", run.x("xrandr"), re.M)
    if not found:
        raise Failure("xrandr names no primary monitor")
    return tuple(int(g) for g in found.groups())


def same_xrandr(run, before, when):
    """xrandr prints exactly what it printed before the program started."""
    now = run.x("xrandr")
    print(f"[{run.name}] xrandr {when}: {[l for l in now.splitlines() if ' connected' in l]}",
          flush=True)
    run.check(now == before, f"{when}: xrandr prints what it printed before")


def picture_rect(area, picture):
    """Where the rule puts a picture of that size on a monitor of that area: scaled by
    min(width ratio, height ratio), centred, as (left, top, right, bottom) on the monitor."""
    width, height = area
    scale = min(width / picture[0], height / picture[1])
    w, h = round(picture[0] * scale), round(picture[1] * scale)
    left, top = (width - w) // 2, (height - h) // 2
    return (left, top, left + w, top + h)


def lit_box(picture):
    """The smallest rectangle (left, top, right, bottom) holding every lit pixel, or None."""
    width, height, data = picture
    stride = width * 3
    top = bottom = None
    left, right = width, -1
    for y in range(height):
        row = data[y * stride:(y + 1) * stride]
        if max(row) <= LIT:
            continue
        if top is None:
            top = y
        bottom = y
        for x in range(0, left):
            if max(row[3 * x:3 * x + 3]) > LIT:
                left = x
                break
        for x in range(width - 1, right, -1):
            if max(row[3 * x:3 * x + 3]) > LIT:
                right = x
                break
    return None if top is None else (left, top, right + 1, bottom + 1)


def panel_shown(run, win, label, emulated=None):
    """Waits for a screenshot of the window that shows the background panel (the panel is a
    fixed rectangle of the view: its extent measures the picture); returns it. The panel is
    seen in a band across the picture's top part, above the torus (inside the rectangle the
    rule gives for an emulated display of that size, the whole window otherwise)."""
    left, top, right, bottom = (picture_rect((win[2], win[3]), emulated) if emulated
                                else (0, 0, win[2], win[3]))
    band = (left + (right - left) // 3, top + (bottom - top) * 15 // 100,
            left + 2 * (right - left) // 3, top + (bottom - top) * 15 // 100 + 8)

    def shot():
        picture = run.shot(win, label)
        return picture if e2e.lit_fraction(picture, band) > 0.9 else None
    # The first screenshot once the keys pressed before have been drawn.
    run.frames(win, e2e.FRAMES_SHOWN)
    return run.wait_for(f"the background panel in {label}", shot)


def ends_quietly(run, win):
    """Escape over the window ends the viewer with 27 and nothing on standard error."""
    run.focus(win)
    run.press("Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")
    errors = [line for line in run.stderr().splitlines() if line.strip()]
    run.check(not errors, f"nothing on standard error ({errors[:3]})")


def check_scaled(run, win, box, reference, emulated, label):
    """The picture on the monitor (win, the window covering it): the panel's extent `box`,
    measured there, is the windowed one's (`reference`, relative to the window) scaled into the
    rectangle the rule gives, and everything outside that rectangle is black."""
    area = (win[2], win[3])
    rect = picture_rect(area, emulated)
    rw, rh = rect[2] - rect[0], rect[3] - rect[1]
    expected = (rect[0] + reference[0] * rw, rect[1] + reference[1] * rh,
                rect[0] + reference[2] * rw, rect[1] + reference[3] * rh)
    tolerance = max(4.0, 0.012 * rw)
    print(f"[{run.name}] {label}: monitor {area[0]}x{area[1]}, picture rectangle {rect}, "
          f"panel measured {box}, expected {tuple(round(v) for v in expected)}", flush=True)
    run.check(box is not None and all(abs(b - e) <= tolerance for b, e in zip(box, expected)),
              f"{label}: the picture is scaled by {rw / emulated[0]:.3f} and centred "
              f"(panel {box}, expected {tuple(round(v) for v in expected)})")
    run.check(box is not None and box[0] >= rect[0] - 1 and box[1] >= rect[1] - 1 and
              box[2] <= rect[2] + 1 and box[3] <= rect[3] + 1,
              f"{label}: black outside the picture rectangle {rect}")


def covering_window(run, area, other_than=None):
    """Waits for the viewer's window covering the monitor's area (width, height, left, top)."""
    def find():
        for w in (run.windows() if run.window_manager is None else [titled(run)]):
            if w and w[1] == TITLE and tuple(w[2:]) == tuple(area) and w[0] != other_than:
                return w
        return None
    try:
        return run.wait_for(f"the window covering {area[0]}x{area[1]}+{area[2]}+{area[3]}", find)
    except Failure as error:
        seen = ", ".join(f'"{w[1]}" {w[2]}x{w[3]}+{w[4]}+{w[5]}' for w in run.windows())
        raise Failure(f"{error}; windows: {seen or 'none'}; {output_lines(run)}")


def titled(run):
    """The viewer's client window as a window manager frames it, or None."""
    found = run.x("xdotool", "search", "--onlyvisible", "--name",
                  "^" + re.escape(TITLE) + "$", check=False).split()
    for wid in found:
        info = run.x("xwininfo", "-id", wid, check=False)
        try:
            field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
            return (hex(int(wid)), TITLE, field("Width"), field("Height"),
                    field("Absolute upper-left X"), field("Absolute upper-left Y"))
        except AttributeError:
            continue
    return None


def toggled_window(run):
    def find():
        shown = run.windows() if run.window_manager is None else [titled(run)]
        return next((w for w in shown if w and w[1] == TITLE and (w[2], w[3]) == TOGGLED), None)
    return run.wait_for("the 640x480 window", find)


def relative_box(box, size):
    return (box[0] / size[0], box[1] / size[1], box[2] / size[0], box[3] / size[1])


# Ways out: each returns the exit status the program must end with (negative: that signal).
def escape_way(run, win):
    run.focus(win)
    run.press("Escape")
    return 27


def close_way(run, win):
    run.x(run.args.send_close, win[0])
    return 0


def sigkill_way(run, win):
    os.killpg(run.viewer.pid, signal.SIGKILL)
    return -signal.SIGKILL


def xkill_way(run, win):
    run.x("xkill", "-id", win[0])
    return 1


def windowclose_way(run, win):
    run.window_destroyed_outside = True
    run.x("xdotool", "windowclose", win[0])
    return 0


WAYS = {"escape": escape_way, "close": close_way, "sigkill": sigkill_way, "xkill": xkill_way,
        "windowclose": windowclose_way}

# name: (layout, way out, whether openbox runs, whether the start question is answered Yes
#        rather than given --fullscreen)
LAYOUT_CASES = {
    "single_escape": ("single", "escape", False, True),
    "wide_close": ("wide", "close", False, False),
    "portrait_sigkill": ("portrait", "sigkill", False, False),
    "right_xkill": ("right", "xkill", False, False),
    "left_windowclose_openbox": ("left", "windowclose", True, False),
}


def start_fullscreen(run, question):
    if question:
        run.start()
        run.answer("Start FullScreen?", "Return")
    else:
        run.start(arguments=["--fullscreen"])


def case_layout(run, name):
    """Yes, F1, F1 and the way out: xrandr prints the same before, during and after; the window
    covers the primary monitor; the picture is the window's, scaled and centred, bars black."""
    layout, way, _, question = LAYOUT_CASES[name]
    before = set_layout(run, layout)
    area = primary_area(run)
    start_fullscreen(run, question)
    win = covering_window(run, area)
    same_xrandr(run, before, "fullscreen at 1024x768")
    run.focus(win)
    for key in ("b", "1", "2"):  # the panel behind the torus; the light markers off
        run.press(key)
    full_box = lit_box(panel_shown(run, win, "fullscreen-1024x768", (1024, 768)))
    run.press("F1")
    small = toggled_window(run)
    same_xrandr(run, before, "F1, a 640x480 window")
    run.focus(small)
    reference = relative_box(lit_box(panel_shown(run, small, "window-640x480")), TOGGLED)
    print(f"[{run.name}] the panel in the 640x480 window, relative: "
          f"{tuple(round(v, 4) for v in reference)}", flush=True)
    check_scaled(run, win, full_box, reference, (1024, 768), "fullscreen at 1024x768")
    run.press("F1")
    again = covering_window(run, area, other_than=small[0])
    same_xrandr(run, before, "F1 again, fullscreen at 640x480")
    run.focus(again)
    toggled_box = lit_box(panel_shown(run, again, "fullscreen-640x480", TOGGLED))
    check_scaled(run, again, toggled_box, reference, TOGGLED, "fullscreen at 640x480")
    expected = WAYS[way](run, again)
    code = run.exit_code()
    run.check(code == expected, f"{way}: the program ended with status {expected} (got {code})")
    same_xrandr(run, before, f"after {way}")
    if expected in (0, 27):
        errors = [line for line in run.stderr().splitlines() if line.strip()]
        run.check(not errors, f"nothing on standard error ({errors[:3]})")


# The person changes the layout while the program is fullscreen. name: the xrandr arguments,
# from the "right" layout (primary DUMMY0 at +1280+0, DUMMY1 at +0+0).
CHANGES = {
    # undocking: the other monitor off, the primary moved to the origin
    "undock": ["--output", "DUMMY1", "--off", "--output", "DUMMY0", "--pos", "0x0"],
    # the monitors swapped places
    "moved": ["--output", "DUMMY0", "--pos", "0x0", "--output", "DUMMY1", "--pos", "1280x0"],
}


def case_changed(run, name):
    """The layout changed while fullscreen: the window follows the primary monitor, Escape ends
    the program normally, and every monitor stays as the person left it."""
    set_layout(run, "right")
    start_fullscreen(run, False)
    win = covering_window(run, primary_area(run))
    run.x("xrandr", *CHANGES[name])
    run.wait_for("the person's layout", lambda: monitors(run).get("DUMMY0", (0, 0, -1))[2] == 0)
    left = run.x("xrandr")
    print(f"[{run.name}] the person's layout: {output_lines(run)}", flush=True)
    moved = covering_window(run, primary_area(run))
    run.check(moved[0] == win[0], "the same window now covers the primary monitor where it is")
    run.focus(moved)
    run.press("b")
    area = (moved[2], moved[3])
    rect = picture_rect(area, (1024, 768))
    box = lit_box(panel_shown(run, moved, "after-the-change", (1024, 768)))
    print(f"[{run.name}] after the change: monitor {area[0]}x{area[1]}, picture rectangle {rect}, "
          f"panel measured {box}", flush=True)
    run.check(box[0] >= rect[0] - 1 and box[1] >= rect[1] - 1 and box[2] <= rect[2] + 1 and
              box[3] <= rect[3] + 1, f"the picture lies in {rect}, black around it ({box})")
    run.press("Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")
    same_xrandr(run, left, "after Escape (as the person left it)")
    errors = [line for line in run.stderr().splitlines() if line.strip()]
    run.check(not errors, f"nothing on standard error ({errors[:3]})")


def start_second(run, label):
    with open(os.path.join(run.shots, f"stderr-{label}.txt"), "wb") as err:
        return subprocess.Popen([run.args.exe, "--fullscreen"], cwd=run.workdir, env=run.env,
                                stdout=subprocess.DEVNULL, stderr=err, process_group=0)


def case_two_copies(run):
    """Two copies, each fullscreen on the primary monitor, F1 in either, ended in either order,
    then both killed: xrandr never prints anything else."""
    before = set_layout(run, "right")
    area = primary_area(run)
    rounds = (("escape", "escape", "a-first"), ("escape", "escape", "b-first"),
              ("sigkill", "sigkill", "killed"))
    for a_way, b_way, order in rounds:
        run.start(arguments=["--fullscreen"])
        a = run.viewer
        a_win = covering_window(run, area)
        b = start_second(run, order)
        try:
            run.viewer = b
            b_win = covering_window(run, area, other_than=a_win[0])
            same_xrandr(run, before, f"{order}: both fullscreen")
            run.focus(b_win)
            run.press("F1")
            b_small = toggled_window(run)
            run.viewer = a
            run.focus(a_win)
            run.press("F1")
            a_small = run.wait_for("A's 640x480 window", lambda: next(
                (w for w in run.windows()
                 if w[1] == TITLE and (w[2], w[3]) == TOGGLED and w[0] != b_small[0]), None))
            run.viewer = b
            run.focus(b_small)
            run.press("F1")
            b_win = covering_window(run, area)
            same_xrandr(run, before, f"{order}: F1 in each")
            # A is in a 640x480 window now, B fullscreen again.
            copies = [(a, a_small, a_way), (b, b_win, b_way)]
            if order == "b-first":
                copies.reverse()
            for viewer, win, way in copies:
                run.viewer = viewer
                if way == "sigkill":
                    os.killpg(viewer.pid, signal.SIGKILL)
                    viewer.wait(e2e.TIMEOUT)
                else:
                    run.focus(win)
                    run.press("Escape")
                    code = run.exit_code()
                    run.check(code == 27, f"{order}: Escape ends a copy with 27 (got {code})")
                same_xrandr(run, before, f"{order}: a copy ended")
        finally:
            for viewer in (a, b):
                if viewer.poll() is None:
                    viewer.kill()
                    viewer.wait()
        run.viewer = None


def case_destroyed(run, name):
    """Another client destroys the window (xdotool windowclose) with openbox running, three
    times: each time a close, exit code 0, nothing on standard error, within the deadline."""
    arguments = ["--fullscreen"] if name == "fullscreen_destroyed_openbox" else ["--window"]
    for attempt in range(3):
        run.start(arguments=arguments)
        win = run.wait_for("the viewer's window", lambda: titled(run))
        # Destroyed after a number of frames chosen from the case's seed (printed at its start):
        # at varying points of the loop, and the same points again when replayed.
        frames = random.randint(1, 8)
        print(f"[{run.name}] try {attempt}: the window destroyed after {frames} frames",
              flush=True)
        run.frames(win, frames)
        run.window_destroyed_outside = True
        run.x("xdotool", "windowclose", win[0])
        try:
            code = run.viewer.wait(run.timeout)
        except subprocess.TimeoutExpired:
            code = None
            run.stop_viewer()
        run.check(code == 0, f"try {attempt}: ends as closed, with exit code 0 (got {code})")
        errors = e2e.without_lost_window_errors(
            line for line in run.stderr().splitlines() if line.strip())
        run.check(not errors, f"try {attempt}: nothing on standard error ({errors[:3]})")


def case_no_framebuffer_objects(run):
    """A GL without framebuffer objects (Mesa told to be GL 2.1 without ARB_framebuffer_object):
    nothing can be scaled, so the window is the emulated 1024x768 in the middle of the 1280x1024
    screen, showing the torus; Escape ends with 27."""
    run.env.update(MESA_GL_VERSION_OVERRIDE="2.1",
                   MESA_EXTENSION_OVERRIDE="-GL_ARB_framebuffer_object")
    run.start(arguments=["--fullscreen"])
    win = run.wait_for("a 1024x768 window in the middle", lambda: next(
        (w for w in run.windows() if w[1] == TITLE and w[2:] == (1024, 768, 128, 128)), None))
    run.focus(win)
    run.wait_for("the torus", lambda: e2e.shows_torus(run.shot(win, "unscaled")))
    run.press("Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")


# weston with XWayland: the compositor gives the fullscreen window the whole output.
WESTON_OUTPUT = (1280, 1024)


def lit_centre(picture, box=None):
    """The mean position of the lit pixels inside box (the whole picture by default), relative
    to the box, and the share of the box they cover."""
    w = picture[0]
    x0, y0, x1, y1 = box or (0, 0, picture[0], picture[1])
    data = picture[2]
    count = sx = sy = 0
    for y in range(y0, y1, 2):
        row = y * w * 3
        for x in range(x0, x1, 2):
            i = row + x * 3
            if max(data[i], data[i + 1], data[i + 2]) > 12:
                count += 1
                sx += x - x0
                sy += y - y0
    cells = max(1, ((x1 - x0) // 2) * ((y1 - y0) // 2))
    if count == 0:
        return None, 0.0
    return (sx / count, sy / count), count / cells


def check_centred(run, picture, box, what):
    """The torus is drawn in the middle of the box (x0, y0, x1, y1) of the output's picture: its
    lit pixels centre there, within 6 % of the box's size (the tumbling torus and the orbiting
    markers pull a little; a 1024x768 viewport at the bottom-left of a 1280x1024 window is off
    by 10 % and 12 %)."""
    centre, share = lit_centre(picture, box)
    width, height = box[2] - box[0], box[3] - box[1]
    run.check(centre is not None and abs(centre[0] - width / 2) < 0.06 * width and
              abs(centre[1] - height / 2) < 0.06 * height,
              f"{what}: the picture's centre {tuple(round(c) for c in centre or ())} is the middle "
              f"of the {width}x{height} area")
    # The torus in a 1024x768 viewport at the bottom-left of a larger window is that centre's
    # shift; a picture scaled into the whole area also covers more of it.
    run.check(share > 0.05, f"{what}: the torus covers {share:.0%} of the area")


def viewer_x_window(run, size=None, other_than=None):
    """The viewer's X window (weston frames it: found by its name, as xdotool finds windows),
    as windows() gives them; of that size when one is given."""
    pattern = "^" + re.escape(TITLE) + "$"

    def find():
        found = run.x("xdotool", "search", "--onlyvisible", "--name", pattern, check=False)
        for wid in found.split():
            info = run.x("xwininfo", "-id", wid, check=False)
            field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
            try:
                win = (hex(int(wid)), TITLE, field("Width"), field("Height"),
                       field("Absolute upper-left X"), field("Absolute upper-left Y"))
            except AttributeError:  # gone meanwhile
                continue
            if (size is None or (win[2], win[3]) == size) and win[0] != other_than:
                return win
        return None
    return run.wait_for(f"the viewer's window{f' of {size[0]}x{size[1]}' if size else ''}", find)


def press_window(run, win, key):
    """A key held over the window, sent to it (weston's headless backend has no seat). The
    window may be gone before the release (F1 and Escape act on the press). What follows waits
    for the effect (a window of another size, a picture, the exit)."""
    run.x("xdotool", "keydown", "--window", win[0], key)
    time.sleep(0.25)
    run.x("xdotool", "keyup", "--window", win[0], key, check=False)


def case_weston_fullscreen(run):
    """Fullscreen under weston: the window has the whole output and the picture fills it,
    centred; F1 twice (640x480 fullscreen) again; Escape ends with 27."""
    run.start(arguments=["--fullscreen"])
    win = viewer_x_window(run, WESTON_OUTPUT)
    whole = (0, 0, *WESTON_OUTPUT)
    run.wait_for("the picture", lambda: lit_centre(run.output_shot("wait"), whole)[1] > 0.05)
    check_centred(run, run.output_shot("fullscreen"), whole, "fullscreen")
    press_window(run, win, "F1")
    small = viewer_x_window(run, TOGGLED)
    press_window(run, small, "F1")
    again = viewer_x_window(run, WESTON_OUTPUT, other_than=small[0])
    run.wait_for("the picture", lambda: lit_centre(run.output_shot("wait"), whole)[1] > 0.05)
    check_centred(run, run.output_shot("toggled-fullscreen"), whole, "F1 twice (640x480)")
    press_window(run, again, "Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")


def case_weston_windowed(run):
    """A window under weston: its client area is 1024x768 and the picture is centred in it."""
    run.start(arguments=["--window"])
    viewer_x_window(run, (1024, 768))
    run.wait_for("the picture", lambda: lit_centre(run.output_shot("wait"))[1] > 0.02)
    win = viewer_x_window(run, (1024, 768))
    left, top = win[4], win[5]
    picture = run.output_shot("windowed")
    check_centred(run, picture, (left, top, left + win[2], top + win[3]), "windowed")
    press_window(run, win, "Escape")
    code = run.exit_code()
    run.check(code == 27, f"Escape ends with exit code 27 (got {code})")


# name: (server, whether openbox runs, the case's function)
CASES = {}
for _name, (_layout, _way, _openbox, _question) in LAYOUT_CASES.items():
    CASES[_name] = ("xorg", _openbox, lambda run, n=_name: case_layout(run, n))
for _name in CHANGES:
    CASES[_name] = ("xorg", False, lambda run, n=_name: case_changed(run, n))
CASES["two_copies"] = ("xorg", False, case_two_copies)
for _name in ("fullscreen_destroyed_openbox", "windowed_destroyed_openbox"):
    CASES[_name] = ("1280x1024", True, lambda run, n=_name: case_destroyed(run, n))
CASES["no_framebuffer_objects"] = ("1280x1024", False, case_no_framebuffer_objects)
CASES["weston_fullscreen"] = ("weston:1280x1024", False, case_weston_fullscreen)
CASES["weston_windowed"] = ("weston:1280x1024", False, case_weston_windowed)


# The picture path: a multisampled window, and the primary monitor's mode changed while
# fullscreen without a window manager (started 1:1, then larger and smaller; started larger,
# then 1:1). -----------------------------------------------------------------------------------

def case_multisampled(run):
    """A window with a multisampled framebuffer (SDL told to use a multisampled GLX visual, as a
    driver that forces antialiasing gives every window): the fullscreen picture is shown,
    scaled and centred, as in single_escape, with no GL error in any frame."""
    found = run.x(run.args.msaa_visual).split()
    run.check(len(found) == 2 and int(found[1]) > 1, f"a multisampled visual: {found}")
    run.env["SDL_VIDEO_X11_WINDOW_VISUALID"] = found[0]
    print(f"[{run.name}] visual {found[0]}, {found[1]} samples", flush=True)
    case_layout(run, "multisampled")


LAYOUT_CASES["multisampled"] = ("single", "escape", False, False)

# name: the primary's mode when the program starts, then the modes it is given in turn
MODE_CHANGES = {
    "one_to_one_then_larger_and_smaller": ("1024x768", ["1920x1080", "640x480"]),
    "larger_then_one_to_one": ("1280x1024", ["1024x768", "1080x1920"]),
}


def case_mode_changes(run, name):
    """--fullscreen, then, for each mode the primary monitor is given, the window covers it and
    the picture is the one first shown, scaled into the rectangle the rule gives for the new
    monitor, black around it. The panel's extent in the first picture, relative to its
    rectangle, is the reference. Escape ends with 27."""
    start, modes = MODE_CHANGES[name]
    run.x("xrandr", "--output", "DUMMY0", "--mode", start)
    run.wait_for(f"the mode {start}", lambda: primary_area(run)[:2] == tuple(
        int(v) for v in start.split("x")))
    run.start(arguments=["--fullscreen"])
    win = covering_window(run, primary_area(run))
    run.focus(win)
    for key in ("b", "1", "2"):  # the panel behind the torus; the light markers off
        run.press(key)
    run.frames(win)
    box = lit_box(panel_shown(run, win, f"fullscreen-{start}", (1024, 768)))
    rect = picture_rect((win[2], win[3]), (1024, 768))
    print(f"[{run.name}] started on {start}: picture rectangle {rect}, panel measured {box}",
          flush=True)
    size = (rect[2] - rect[0], rect[3] - rect[1])
    reference = relative_box((box[0] - rect[0], box[1] - rect[1], box[2] - rect[0],
                              box[3] - rect[1]), size)
    for mode in modes:
        run.x("xrandr", "--output", "DUMMY0", "--mode", mode)
        wanted = tuple(int(v) for v in mode.split("x"))
        run.wait_for(f"the mode {mode}", lambda: primary_area(run)[:2] == wanted)
        moved = covering_window(run, primary_area(run))
        run.check(moved[0] == win[0], f"{mode}: the same window covers the monitor")
        # Frames drawn since: the window's contents until the next frame are the last one's.
        run.frames(moved)
        box = lit_box(panel_shown(run, moved, f"fullscreen-{mode}", (1024, 768)))
        check_scaled(run, moved, box, reference, (1024, 768), f"then {mode}")
        win = moved
    ends_quietly(run, win)


CASES["multisampled"] = ("xorg", False, case_multisampled)
for _name in MODE_CHANGES:
    CASES[_name] = ("xorg", False, lambda run, n=_name: case_mode_changes(run, n))


def main():
    args = e2e.case_arguments(CASES)
    screen, openbox, function = CASES[args.case]
    run = Run(args, screen, "display_" + args.case, window_manager=openbox)
    return e2e.run_case(run, function)


if __name__ == "__main__":
    sys.exit(main())
