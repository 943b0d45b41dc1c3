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


def _each_event(connection, event, deadline, poll):
    """Reads the connection's events one at a time into `event`, yielding True after each; once
    none is left, yields False (the caller looks whether it has seen enough) and waits up to
    `poll` seconds for more. Ends at the deadline (time.monotonic())."""
    descriptor = _xlib.XConnectionNumber(connection)
    while True:
        while _xlib.XPending(connection):
            _xlib.XNextEvent(connection, ctypes.byref(event))
            yield True
        yield False
        now = time.monotonic()
        if now >= deadline:
            return
        select.select([descriptor], [], [], min(poll, deadline - now))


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
        # The damage object reports the whole window once as it is made: no frame, dropped.
        while _xlib.XPending(connection):
            _xlib.XNextEvent(connection, ctypes.byref(event))
        notify = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_DamageNotify)).contents
        damaged = 0
        size = None
        for got in _each_event(connection, event, started + timeout, poll):
            if got:
                if notify.type == event_base.value:
                    size = notify.geometry.width * notify.geometry.height
                    damaged += notify.area.width * notify.area.height
            elif size and damaged >= count * size:
                return time.monotonic() - started
            elif not alive():
                break
        frames = damaged / size if size else 0
        raise Unseen(f"{frames:.1f} of {count} frames came in "
                     f"{time.monotonic() - started:.1f} s")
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
        for got in _each_event(connection, event, time.monotonic() + timeout, poll):
            if got:
                if key.type in (KEY_PRESS, KEY_RELEASE):
                    events.append((key.type, key.time))
            elif enough(events):
                break
        return events
    finally:
        _xlib.XCloseDisplay(connection)


class _ClientMessage(ctypes.Structure):
    """XClientMessageEvent (X11/Xlib.h), its data as five longs."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


_CLIENT_MESSAGE = 33  # X event type
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.c_void_p]
_pings = [0]


def ping(display, window, timeout, alive=lambda: True, poll=0.05):
    """Asks the program behind the X window whether it still responds, as a window manager does
    (a _NET_WM_PING client message; SDL names the protocol on its windows and answers it while it
    reads its events), and waits for its answer on the root window. The program reads its
    events in the order the server sent them: its answer shows that it has read every event the
    server sent it before the ping. Returns the seconds it took; raises Unseen after timeout
    seconds, or once alive() is false and no answer came."""
    window, connection = _open(display, window)
    try:
        root = _xlib.XDefaultRootWindow(connection)
        protocols = _xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        net_wm_ping = _xlib.XInternAtom(connection, b"_NET_WM_PING", 0)
        # The answer is sent to the root window for its substructure's listeners.
        _xlib.XSelectInput(connection, root, _SUBSTRUCTURE_NOTIFY_MASK)
        _xlib.XSync(connection, 0)
        _pings[0] += 1
        token = (os.getpid() * 1000 + _pings[0]) & 0x7fffffff  # in place of a server time
        event = _XEvent()
        message = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_ClientMessage)).contents
        message.type = _CLIENT_MESSAGE
        message.window = window
        message.message_type = protocols
        message.format = 32
        message.data[:] = [net_wm_ping, token, window, 0, 0]
        started = time.monotonic()
        _xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
        _xlib.XSync(connection, 0)
        for got in _each_event(connection, event, started + timeout, poll):
            if got:
                if (message.type == _CLIENT_MESSAGE and message.window == root and
                        message.message_type == protocols and message.data[0] == net_wm_ping
                        and message.data[1] == token):
                    return time.monotonic() - started
            elif not alive():
                break
        raise Unseen(f"no answer to a ping of the window in {time.monotonic() - started:.1f} s")
    finally:
        _xlib.XCloseDisplay(connection)


class _Image(ctypes.Structure):
    """The start of XImage (X11/Xlib.h), up to its colour masks."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


_Z_PIXMAP = 2
_ALL_PLANES = 0xffffffffffffffff
_xlib.XGetImage.restype = ctypes.POINTER(_Image)
_xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_xlib.XDestroyImage.argtypes = [ctypes.POINTER(_Image)]


def screen_pixels(display, left, top, width, height):
    """The pixels of the screen (the root window's contents, as a screenshot shows them) in the
    rectangle, as (width, height, rgb bytes) with 8 bits a channel; None unless the screen has
    32-bit pixels of 8 bits a channel and the rectangle lies on it. One request of this
    process's own: no tool to start, and only the rectangle travels."""
    connection = _xlib.XOpenDisplay(display.encode())
    if not connection:
        return None
    try:
        root = _xlib.XDefaultRootWindow(connection)
        pointer = _xlib.XGetImage(connection, root, left, top, width, height, _ALL_PLANES,
                                  _Z_PIXMAP)
        if not pointer:
            return None
        try:
            image = pointer.contents
            masks = (image.red_mask, image.green_mask, image.blue_mask)
            if (image.bits_per_pixel != 32 or image.width != width or image.height != height or
                    any(m not in (0xff, 0xff00, 0xff0000, 0xff000000) for m in masks)):
                return None
            stride = image.bytes_per_line
            raw = ctypes.string_at(image.data, stride * height)
            if stride != width * 4:
                raw = b"".join(raw[y * stride:y * stride + width * 4] for y in range(height))
            rgb = bytearray(width * height * 3)
            for channel, mask in enumerate(masks):
                index = (mask.bit_length() - 8) // 8
                if image.byte_order == 1:  # MSBFirst
                    index = 3 - index
                rgb[channel::3] = raw[index::4]
            return (width, height, bytes(rgb))
        finally:
            _xlib.XDestroyImage(pointer)
    finally:
        _xlib.XCloseDisplay(connection)


if __name__ == "__main__":
    try:
        wait_frames(os.environ["DISPLAY"], sys.argv[1], int(sys.argv[2]), 60.0)
    except Unseen as why:
        sys.exit(f"xframes: waiting for {sys.argv[2]} frames of {sys.argv[1]}: {why}")
