"""The keyboard of a test X server as people have theirs: a layout with its options set
(setxkbmap), the layout switched while programs run (XkbLockGroup, as a desktop's layout switch
does), a physical key pressed by its place (XTEST, the key named as XKB names places: AD06 is
the sixth key of the row above the home row, Y on a US keyboard), the key that types a symbol in
the layout that is active, and a symbol put on a keycode that is not its usual one, as virtual
keyboards do (XChangeKeyboardMapping).

Uses libX11 and libXtst through ctypes (both come with the X libraries the tests already use), and
setxkbmap (x11-xkb-utils) and xkbcomp. From a shell, for trying a layout by hand:
`python3 keyboard.py typing y` prints the keycode that types y on $DISPLAY now.
"""
import ctypes
import re
import subprocess
import sys

_xlib = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XStringToKeysym.restype = ctypes.c_ulong
_xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
_xlib.XKeysymToString.restype = ctypes.c_char_p
_xlib.XKeysymToString.argtypes = [ctypes.c_ulong]
_xlib.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
_xlib.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
_xlib.XkbLookupKeySym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_uint,
                                  ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_ulong)]
_xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
_xlib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                   ctypes.POINTER(ctypes.c_int)]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

_USE_CORE_KEYBOARD = 0x100  # XkbUseCoreKbd
_SHIFT = 1  # ShiftMask
# The letters as a US keyboard has them, by the place's row and first column.
_US_ROWS = {"AD": "qwertyuiop", "AC": "asdfghjkl", "AB": "zxcvbnm"}


def set_layout(env, layout, variant="", options=""):
    """Gives the server of env's DISPLAY this layout (several separated by commas: groups), its
    variant and its options, as a desktop's keyboard settings do."""
    command = ["setxkbmap", "-layout", layout, "-variant", variant, "-option", ""]
    if options:
        command += ["-option", options]
    subprocess.run(command, env=env, check=True, capture_output=True)


def keysym(name):
    """The keysym of a name as X spells it ("y", "Escape", "F1", "Prior", "comma")."""
    value = _xlib.XStringToKeysym(name.encode())
    if value == 0:
        raise ValueError(f"no keysym named {name}")
    return value


def keysym_name(value):
    name = _xlib.XKeysymToString(value)
    return name.decode() if name else hex(value)


def us_place(letter):
    """The place of a letter on a US keyboard ("y": "AD06")."""
    for row, letters in _US_ROWS.items():
        if letter in letters:
            return f"{row}{letters.index(letter) + 1:02d}"
    raise ValueError(f"{letter} is no letter of a US keyboard")


class Keyboard:
    """One connection to the X server of `display`, opened for a few steps (with Keyboard(...)
    as keyboard:); what it reads of the keymap is read when it opens, so a step that follows a
    change of the keymap opens a new one."""

    def __init__(self, display):
        self.display_name = display
        self.dpy = _xlib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        _xlib.XCloseDisplay(self.dpy)

    def group(self):
        """The active group (layout) of the keyboard, from 0."""
        state = (ctypes.c_ubyte * 32)()  # XkbStateRec, whose first field is the group
        _xlib.XkbGetState(self.dpy, _USE_CORE_KEYBOARD, state)
        return state[0]

    def lock_group(self, group):
        """Switches to another group, as a desktop's layout switch does."""
        _xlib.XkbLockGroup(self.dpy, _USE_CORE_KEYBOARD, group)
        _xlib.XSync(self.dpy, 0)

    def keycodes(self):
        low, high = ctypes.c_int(), ctypes.c_int()
        _xlib.XDisplayKeycodes(self.dpy, ctypes.byref(low), ctypes.byref(high))
        return range(low.value, high.value + 1)

    def typed(self, keycode, shifted=False):
        """The keysym the key types in the active group (Shift held or not), 0 for none."""
        modifiers = (self.group() << 13) | (_SHIFT if shifted else 0)
        unused = ctypes.c_uint()
        found = ctypes.c_ulong()
        if not _xlib.XkbLookupKeySym(self.dpy, keycode, modifiers, ctypes.byref(unused),
                                     ctypes.byref(found)):
            return 0
        return found.value

    def place(self, name):
        """The keycode of the key at an XKB place ("AD06", "ESC", "CAPS", "FK01"), aliases
        followed, from the server's keymap as xkbcomp prints it."""
        text = subprocess.run(["xkbcomp", "-xkb", self.display_name, "-"], check=True,
                              capture_output=True, text=True).stdout
        codes = dict(re.findall(r"<(\w+)>\s*=\s*(\d+);", text))
        aliases = dict(re.findall(r"alias\s*<(\w+)>\s*=\s*<(\w+)>;", text))
        name = aliases.get(name, name)
        if name not in codes:
            raise ValueError(f"no key at {name}")
        return int(codes[name])

    def typing(self, name):
        """The keycode of the key that types the symbol in the active group, unshifted first,
        then shifted (the digits of a French keyboard); for a letter that no key types (a
        Cyrillic layout), the key at the letter's place on a US keyboard, which a person finds
        by its Latin label. None when no key types it."""
        wanted = keysym(name)
        for shifted in (False, True):
            for code in self.keycodes():
                if self.typed(code, shifted) == wanted:
                    return code
        if len(name) == 1 and name.isalpha():
            return self.place(us_place(name.lower()))
        return None

    def spare_keycode(self):
        """The highest keycode that types nothing in any group or level: where a virtual
        keyboard puts a symbol that the layout does not have."""
        for code in reversed(self.keycodes()):
            if all(self.typed(code, shifted) == 0 for shifted in (False, True)):
                return code
        raise RuntimeError("no keycode is free")

    def remap(self, keycode, name):
        """Puts the symbol on the keycode, in every group and level, as a virtual keyboard
        does (or as xmodmap would)."""
        symbols = (ctypes.c_ulong * 1)(keysym(name))
        _xlib.XChangeKeyboardMapping(self.dpy, keycode, 1, symbols, 1)
        _xlib.XSync(self.dpy, 0)

    def press(self, keycode):
        _xtst.XTestFakeKeyEvent(self.dpy, keycode, 1, 0)
        _xlib.XSync(self.dpy, 0)

    def release(self, keycode):
        _xtst.XTestFakeKeyEvent(self.dpy, keycode, 0, 0)
        _xlib.XSync(self.dpy, 0)


if __name__ == "__main__":
    import os
    with Keyboard(os.environ["DISPLAY"]) as keyboard:
        if sys.argv[1:2] == ["typing"]:
            print(keyboard.typing(sys.argv[2]))
        elif sys.argv[1:2] == ["place"]:
            print(keyboard.place(sys.argv[2]))
        else:
            sys.exit(__doc__)
