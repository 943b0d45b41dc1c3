"""Counting the frames a program presents into an X window, through the X Damage extension.

Every frame a GL program swaps on Xvfb or Xorg (Mesa's software path puts the back buffer into
the window) damages the whole window, a still picture as much as a moving one. A test that must
see a few frames drawn (after a key press, after the window appeared, between two screenshots it
compares) waits for that much damage instead of sleeping for a guessed time: on a slow or busy
machine it waits longer, on a quick one it does not wait for nothing.

Uses libX11 and libXdamage through ctypes (both come with Mesa's GL libraries). From a shell:
`python3 xframes.py WINDOW COUNT` waits for COUNT frames of the window on $DISPLAY, up to a
minute; its exit status is 0 once they came, 1 otherwise (and it says why).
"""
import ctypes
import os
import select
import sys
import time


class _Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class _DamageNotify(ctypes.Structure):
    """XDamageNotifyEvent (X11/extensions/Xdamage.h)."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("area", _Rectangle), ("geometry", _Rectangle)]


_XEvent = ctypes.c_long * 24  # the size of Xlib's XEvent union
_REPORT_RAW_RECTANGLES = 0  # XDamageReportRawRectangles: one event per damaged rectangle

_xlib = ctypes.CDLL("libX11.so.6")
_xdamage = ctypes.CDLL("libXdamage.so.1")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XPending.argtypes = [ctypes.c_void_p]
_xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
_xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int)]
_xdamage.XDamageCreate.restype = ctypes.c_ulong
_xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

# A window that is destroyed while it is watched gives X errors (BadWindow, BadDamage), which
# Xlib's default handler answers by ending this process: they are noted and ignored instead.
_errors = []
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda display, event: _errors.append(1) or 0)
_xlib.XSetErrorHandler(_ERROR_HANDLER)


class Unseen(Exception):
    """The frames did not come (or the display has no Damage extension)."""


def _open(display, window):
    """The window's id as an int (given as one or as a "0x..." string), and a connection of
    this script's own to the display (":N")."""
    if isinstance(window, str):
        window = int(window, 16)
    connection = _xlib.XOpenDisplay(display.encode())
    if not connection:
        raise Unseen(f"cannot connect to the display {display}")
    return window, connection


def wait_frames(display, window, count, timeout, alive=lambda: True, poll=0.05):
    """Waits until `count` whole frames have been presented into the X window (an id, as an int
    or a "0x..." string) on the display (":N"), counting from this call: damage adding up to
    `count` times the window's area. Returns the seconds it took. Raises Unseen after timeout
    seconds, or once alive() is false (the program ended) and the frames still lack."""
    window, connection = _open(display, window)
    try:
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not _xdamage.XDamageQueryExtension(connection, ctypes.byref(event_base),
                                              ctypes.byref(error_base)):
            raise Unseen(f"the display {display} has no Damage extension")
        started = time.monotonic()
        _xdamage.XDamageCreate(connection, window, _REPORT_RAW_RECTANGLES)
        _xlib.XSync(connection, 0)
        event = _XEvent()
        notify = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_DamageNotify)).contents
        damaged = 0
        size = None
        deadline = started + timeout
        while True:
            while _xlib.XPending(connection):
                _xlib.XNextEvent(connection, ctypes.byref(event))
                if notify.type != event_base.value:
                    continue
                size = notify.geometry.width * notify.geometry.height
                damaged += notify.area.width * notify.area.height
            if size and damaged >= count * size:
                return time.monotonic() - started
            now = time.monotonic()
            if now >= deadline or not alive():
                frames = damaged / size if size else 0
                raise Unseen(f"{frames:.1f} of {count} frames came in "
                             f"{now - started:.1f} s")
            select.select([_xlib.XConnectionNumber(connection)], [], [],
                          min(poll, deadline - now))
    finally:
        _xlib.XCloseDisplay(connection)


class _KeyEvent(ctypes.Structure):
    """The start of XKeyEvent (X11/Xlib.h), up to the server's time stamp."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong)]


KEY_PRESS, KEY_RELEASE = 2, 3  # X event types
_KEY_MASKS = (1 << 0) | (1 << 1)  # KeyPressMask | KeyReleaseMask
_xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]


def key_events(display, window, action, enough, timeout, poll=0.05):
    """The key events the X window gets while action() runs and after it, as (type, server time
    in ms), listening from before action() starts (the selection is in force once the server
    confirmed it). Ends as soon as enough(events) is true, or after timeout seconds."""
    window, connection = _open(display, window)
    try:
        _xlib.XSelectInput(connection, window, _KEY_MASKS)
        _xlib.XSync(connection, 0)
        action()
        event = _XEvent()
        key = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_KeyEvent)).contents
        events = []
        deadline = time.monotonic() + timeout
        while True:
            while _xlib.XPending(connection):
                _xlib.XNextEvent(connection, ctypes.byref(event))
                if key.type in (KEY_PRESS, KEY_RELEASE):
                    events.append((key.type, key.time))
            now = time.monotonic()
            if enough(events) or now >= deadline:
                return events
            select.select([_xlib.XConnectionNumber(connection)], [], [],
                          min(poll, deadline - now))
    finally:
        _xlib.XCloseDisplay(connection)


if __name__ == "__main__":
    try:
        wait_frames(os.environ["DISPLAY"], sys.argv[1], int(sys.argv[2]), 60.0)
    except Unseen as why:
        sys.exit(f"xframes: waiting for {sys.argv[2]} frames of {sys.argv[1]}: {why}")
