#!/usr/bin/env python3
"""End-to-end tests of the viewer's keys on keyboards as people have them: a table of layouts
(with their options, one switched while the viewer runs, and symbols that a virtual keyboard puts
on keycodes that are not their usual ones) and, for each, keys pressed through XTEST and what
they do, seen in screenshots of a still scene (a key that acts changes it, a key that does
nothing leaves it as it was) and in the exit code (27 for Escape). A key acts by what it types
in the active layout: a Latin letter as that letter, a letter of another script as the Latin
letter of its place, punctuation as no letter at all. Each case runs on its own Xvfb server.

Usage: layouts.py --exe VIEWER --data DIR --send-close PATH --shots DIR --version V CASE
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402  (tests/e2e/e2e.py)
from e2e import FRAMES_SHOWN, TITLE, Run  # noqa: E402
from keyboard import Keyboard, keysym_name, set_layout  # noqa: E402  (tests/e2e/keyboard.py)
from xsession import differing_fraction  # noqa: E402

# Frames a key is held down for: a held command (W, Z, N, M, Page Up) acts once a frame.
HELD_FRAMES = 30

# What a row's key does: "acts" (the still picture changes), "nothing" (it stays the same),
# "ends" (the viewer ends with exit code 27, Escape's), "fullscreen" (F1: the window re-opens
# fullscreen, covering the screen).
# How the key is found: ("place", NAME), the physical key at that XKB place (AB07 is M's place
# on a US keyboard); ("typing", SYMBOL), the key that types the symbol in the active layout;
# ("remap", PLACE or "spare", SYMBOL), the symbol put on that keycode (a spare one has no
# symbol at all) as a virtual keyboard does, and that key pressed; ("group", N), no key: the
# layout switched to group N.
LAYOUTS = {
    # name: (layout, variant, options, rows)
    "us": ("us", "", "", [
        (("place", "AB07"), "acts"),     # M
        (("place", "AD02"), "acts"),     # W
        (("typing", "Prior"), "acts"),   # Page Up
        (("place", "AB08"), "nothing"),  # ,
        (("typing", "Escape"), "ends"),
    ]),
    # AZERTY: the comma is in M's place, M beside L, the digits are shifted.
    "fr": ("fr", "", "", [
        (("place", "AB07"), "nothing"),  # ,
        (("typing", "m"), "acts"),
        (("typing", "3"), "acts"),       # the key that types " and, shifted, 3: lighting
        (("typing", "w"), "acts"),
        (("place", "AD02"), "acts"),     # Z
        (("typing", "Escape"), "ends"),
    ]),
    # Dvorak: punctuation in W's, E's and Z's places.
    "dvorak": ("us", "dvorak", "", [
        (("place", "AD02"), "nothing"),  # ,
        (("place", "AD03"), "nothing"),  # .
        (("place", "AB01"), "nothing"),  # ;
        (("typing", "w"), "acts"),
        (("typing", "z"), "acts"),
        (("typing", "Escape"), "ends"),
    ]),
    # German: Z and Y swapped.
    "de": ("de", "", "", [
        (("typing", "w"), "acts"),
        (("place", "AD06"), "acts"),     # Z
        (("place", "AB01"), "nothing"),  # Y
        (("typing", "Escape"), "ends"),
    ]),
    # Russian: Cyrillic letters act as the Latin letters of their places.
    "ru": ("ru", "", "", [
        (("place", "AB07"), "acts"),     # ь, in M's place
        (("place", "AD02"), "acts"),     # ц, in W's place
        (("place", "AB09"), "nothing"),  # ю, in the period's place
        (("typing", "Escape"), "ends"),
    ]),
    # US and German, the German group locked while the viewer runs, then US again.
    "us_de_switched": ("us,de", "", "", [
        (("group", 1), None),
        (("typing", "w"), "acts"),
        (("place", "AD06"), "acts"),     # Z
        (("place", "AB01"), "nothing"),  # Y
        (("group", 0), None),
        (("place", "AD02"), "acts"),     # W, more turns again
        (("place", "AB01"), "acts"),     # Z
        (("place", "AD06"), "nothing"),  # Y
        (("typing", "Escape"), "ends"),
    ]),
    # Escape and Caps Lock swapped.
    "caps_swapescape": ("us", "", "caps:swapescape", [
        (("place", "ESC"), "nothing"),   # Caps Lock
        (("place", "CAPS"), "ends"),     # Escape
    ]),
    # Symbols on keycodes that are not theirs, as virtual keyboards put them (wtype puts every
    # symbol on Escape's keycode).
    "unusual_keycodes": ("us", "", "", [
        (("remap", "ESC", "m"), "acts"),
        (("remap", "spare", "w"), "acts"),
        (("remap", "spare", "Prior"), "acts"),
        (("remap", "ESC", "F1"), "fullscreen"),
        (("remap", "spare", "Escape"), "ends"),
    ]),
}


def find_key(keyboard, how):
    kind, *what = how
    if kind == "place":
        return keyboard.place(what[0])
    if kind == "typing":
        return keyboard.typing(what[0])
    code = keyboard.spare_keycode() if what[0] == "spare" else keyboard.place(what[0])
    keyboard.remap(code, what[1])
    return code


def press(run, win, how, frames=HELD_FRAMES):
    """Holds the key down while the viewer draws that many frames (one-shot commands act once:
    the server's auto-repeat is off), or taps it (frames 0); returns the keycode and what it
    typed, for the record."""
    with Keyboard(run.env["DISPLAY"]) as keyboard:
        code = find_key(keyboard, how)
    with Keyboard(run.env["DISPLAY"]) as keyboard:
        typed = keysym_name(keyboard.typed(code))
        keyboard.press(code)
        try:
            if frames:
                run.frames(win, frames)
        finally:
            keyboard.release(code)
    return code, typed


def still_picture(run, win, label):
    """A screenshot once the frames drawn since the last key show its effect."""
    run.frames(win, FRAMES_SHOWN)
    return run.shot(win, label)


def case_layout(run, name):
    """The layout set before the viewer starts (its window given the focus); R, 1 and 2 typed in
    that layout make a still picture, and Z, M and N a coarse strip; then each row's key, and
    what it does."""
    layout, variant, options, rows = LAYOUTS[name]
    set_layout(run.env, layout, variant, options)
    run.x("xset", "r", "off")
    run.start(arguments=("--window",))
    win = run.window(TITLE)
    run.focus(win)
    run.frames(win)
    # A coarse strip, so that W, M and Z held for a few frames change the picture plainly: 3
    # turns (the least there is; a row of Z comes after one of W) of about 11 steps.
    for symbol, frames in (("r", 2), ("1", 2), ("2", 2), ("z", 60), ("m", 110), ("n", 8)):
        press(run, win, ("typing", symbol), frames)
    base = still_picture(run, win, "still")
    again = still_picture(run, win, "still-again")
    run.check(differing_fraction(base, again) < 0.002, f"{name}: R, 1 and 2 give a still picture")
    for number, (how, effect) in enumerate(rows):
        if how[0] == "group":
            with Keyboard(run.env["DISPLAY"]) as keyboard:
                keyboard.lock_group(how[1])
            continue
        code, typed = press(run, win, how, 0 if effect in ("ends", "fullscreen") else HELD_FRAMES)
        what = f"{name}: {' '.join(how)} (keycode {code}, types {typed})"
        if effect == "ends":
            code = run.exit_code()
            run.check(code == 27, f"{what} ends the viewer with 27 (got {code})")
            return
        if effect == "fullscreen":
            full = run.wait_for("the fullscreen window", lambda: next(
                (w for w in run.windows() if w[1] == TITLE and w[2:] == (1280, 1024, 0, 0)),
                None))
            run.check(full is not None, f"{what} re-opens the window fullscreen")
            win = full
            run.focus(win)
            base = still_picture(run, win, f"row{number}-fullscreen")
            continue
        picture = still_picture(run, win, f"row{number}")
        changed = differing_fraction(base, picture)
        if effect == "acts":
            run.check(changed > 0.005, f"{what} acts ({changed:.4f} of the picture changed)")
        else:
            run.check(changed < 0.002, f"{what} does nothing ({changed:.4f} changed)")
        base = picture
    run.check(False, f"{name}: the table ends with a key that ends the viewer")


CASES = {f"layout_{name}": (lambda run, n=name: case_layout(run, n)) for name in LAYOUTS}


def main():
    args = e2e.case_arguments(CASES)
    run = Run(args, "1280x1024", args.case)
    return e2e.run_case(run, CASES[args.case])


if __name__ == "__main__":
    sys.exit(main())
