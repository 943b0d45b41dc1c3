"""What the end-to-end drivers of the viewer share: a private Xvfb server, X tools run on it,
the viewable top-level windows read from xwininfo, waiting for something to appear, and
screenshots turned into raw RGB to measure.

tests/e2e/e2e.py drives the Linux executable and tests/windows/smoke.py the Windows one under
Wine; each subclasses Session with how it starts the viewer and how it answers its boxes and
presses keys. Needs Xvfb, xwininfo, xdotool, xwd and ImageMagick (import, convert) on PATH; the
display with several modes needs Xorg's dummy driver and xrandr.
"""
import os
import re
import shutil
import struct
import subprocess
import time
import zlib

from xframes import screen_pixels


# The X server itself (Debian's path) and the configuration of the display with several modes.
XORG = "/usr/lib/xorg/Xorg"
XORG_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xorg-dummy.conf")


class Failure(Exception):
    """A step of a case could not be done; the case stops and counts as failed."""


# The exit status of a case whose premise did not hold on this run (CTest's SKIP_RETURN_CODE,
# set on every end-to-end test): neither passed nor failed.
SKIPPED = 77


class Skipped(Exception):
    """What the case needs in order to show anything did not hold on this run (frames slow
    enough, a key that came in time): the case stops and reports itself skipped, saying why."""


class Session:
    """One case: an Xvfb server of its own, the viewer process (started by the subclass into
    self.viewer) and the screenshots taken of it, kept in SHOTS/NAME.

    timeout is how long, in seconds, to wait for any one thing to appear; poll is the pause
    between two looks. env adds variables to the environment the X tools and the viewer get;
    xvfb_args are more arguments for the server (e.g. "-extension", "GLX" to go without GLX).
    server "xorg" starts Xorg with the dummy video driver instead (tests/xorg-dummy.conf): a
    display with several modes, desktop at 1280x1024 (screen is then not used); server
    "weston" starts weston on its headless backend with XWayland, screen giving the output's
    size, and the viewer and the X tools talk to XWayland.
    """

    def __init__(self, name, shots, screen, timeout, poll, env=None, xvfb_args=(),
                 server="xvfb"):
        self.name = name
        self.timeout = timeout
        self.poll = poll
        self.failures = []
        self.shot_count = 0
        self.shots = os.path.join(shots, name)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        print(f"[{name}] screenshots in {self.shots}", flush=True)
        self.wayland = None
        if server == "xorg":
            number = self.start_xorg()
        elif server == "weston":
            number = self.start_weston(screen)
        else:
            number = self.start_xvfb(screen, xvfb_args)
        self.env = dict(os.environ, DISPLAY=f":{number}", LIBGL_ALWAYS_SOFTWARE="1",
                        **(env or {}))
        self.viewer = None

    def start_xvfb(self, screen, xvfb_args):
        # The server picks a free display number itself and writes it to the pipe once it
        # listens: no guessing of numbers, no race with other servers on the machine.
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-noreset",
             "-nolisten", "tcp", *xvfb_args], pass_fds=[write_fd], stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        return number

    def start_xorg(self):
        """Xorg with the dummy driver; fails with the server's own words when it cannot start.
        The server binary is called directly: Debian's /usr/bin/Xorg hands over to the
        set-user-id wrapper (xserver-xorg-legacy) when that is installed, and the wrapper
        refuses users who are not on a console."""
        binary = XORG if os.access(XORG, os.X_OK) else shutil.which("Xorg")
        if binary is None:
            raise Failure("Xorg is not installed (scripts/install-deps test installs "
                          "xserver-xorg-core and xserver-xorg-video-dummy)")
        log = os.path.join(self.shots, "xorg.log")
        read_fd, write_fd = os.pipe()
        with open(os.path.join(self.shots, "xorg-stderr.txt"), "wb") as stderr:
            self.xvfb = subprocess.Popen(
                [binary, "-config", XORG_CONFIG, "-displayfd", str(write_fd), "-noreset",
                 "-nolisten", "tcp", "-logfile", log], pass_fds=[write_fd], stderr=stderr,
                stdin=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.xvfb.wait()
            with open(os.path.join(self.shots, "xorg-stderr.txt"), errors="replace") as err:
                said = err.read()
            # What the server gives as its reason, without its markers and its advice.
            fatal = re.search(r"Fatal server error:(.*?)Please consult", said, re.S)
            reason = " ".join((fatal.group(1) if fatal else said).replace("(EE)", " ").split())
            # and the errors its log names first (a missing driver module, for example)
            try:
                with open(log, errors="replace") as text:
                    errors = [line.split("(EE)", 1)[1].strip() for line in text
                              if "] (EE)" in line and "dbus" not in line]
                reason += "; " + "; ".join(e for e in errors[:3] if e)
            except OSError:
                pass
            who = "root" if os.getuid() == 0 else f"user {os.getuid()}, not root"
            raise Failure(f"Xorg with the dummy driver did not start (as {who}; its log: {log}; "
                          f"exit status {self.xvfb.returncode}): {reason[-300:]}")
        return number

    def start_weston(self, screen):
        """weston on its headless backend with XWayland, the output of the screen's size (e.g.
        "1280x1024"); --debug lets weston-screenshooter take the output. Returns XWayland's display
        number, which weston names in its log once it listens for X clients."""
        if shutil.which("weston") is None:
            raise Failure("weston is not installed (scripts/install-deps test installs weston and "
                          "xwayland)")
        width, height = screen.split("x")[:2]
        self.runtime = os.path.join(self.shots, "runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.wayland = f"wayland-{os.getpid()}"
        log = os.path.join(self.shots, "weston.log")
        self.xvfb = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland", "--debug",
             "--idle-time=0", f"--socket={self.wayland}", f"--width={width}",
             f"--height={height}", f"--log={log}"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            try:
                with open(log, errors="replace") as text:
                    found = re.search(r"xserver listening on display :(\d+)", text.read())
            except OSError:
                found = None
            if found:
                return found.group(1)
            if self.xvfb.poll() is not None:
                break
            time.sleep(self.poll)
        raise Failure(f"weston with XWayland did not start (its log: {log})")

    def output_shot(self, label):
        """A screenshot of weston's whole output (weston-screenshooter), kept as NN-LABEL.png;
        returns (width, height, rgb bytes) as shot() does."""
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.shot_count:02d}-{label}.png")
        folder = os.path.join(self.shots, "screenshooter")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        subprocess.run(["weston-screenshooter"], cwd=folder, check=True, capture_output=True,
                       env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime,
                                WAYLAND_DISPLAY=self.wayland))
        taken = [name for name in os.listdir(folder) if name.endswith(".png")]
        if not taken:
            raise Failure("weston-screenshooter saved no picture")
        shutil.move(os.path.join(folder, taken[0]), path)
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                             check=True).stdout
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        return (int(m.group(1)), int(m.group(2)), ppm[m.end():])

    def stop_viewer(self):
        """Kills the viewer if it still runs (a case that failed half-way leaves it running)."""
        if self.viewer and self.viewer.poll() is None:
            self.viewer.kill()
            self.viewer.wait()

    def stop_display(self):
        self.xvfb.terminate()
        self.xvfb.wait()

    def close(self):
        self.stop_viewer()
        self.stop_display()

    # X helpers -----------------------------------------------------------------------------

    def x(self, *command, check=True):
        """Runs an X tool on this session's display and returns its output; unless check is
        False, a tool that fails makes the step fail."""
        result = subprocess.run(list(command), env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self):
        """Viewable named top-level windows as (id, name, width, height, left, top). Without a
        window manager these are the program's own windows, without frames; Wine too maps a
        window's client area as the X window then."""
        found = []
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) "(.*)": ', line)
            if not m:
                continue
            info = self.x("xwininfo", "-id", m.group(1), check=False)
            if "IsViewable" not in info:
                continue
            found.append((m.group(1), m.group(2),
                          int(re.search(r"Width: (\d+)", info).group(1)),
                          int(re.search(r"Height: (\d+)", info).group(1)),
                          int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1)),
                          int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))))
        return found

    def wait_for(self, what, predicate, timeout=None):
        """Looks at predicate() until it gives something true, and returns that. Fails after
        the timeout, or early when the viewer has ended (one last look first, as the thing may
        have come just before the end)."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            if self.viewer and self.viewer.poll() is not None:
                value = predicate()
                if value:
                    return value
                raise Failure(f"the viewer ended (code {self.viewer.returncode}) "
                              f"while waiting for {what}")
            time.sleep(self.poll)
        raise Failure(f"timed out waiting for {what}")

    def window(self, name, other_than=None):
        """Waits for a viewable window of that name (other than the window id other_than);
        when none comes, the failure lists the windows that are there."""
        def find():
            for w in self.windows():
                if w[1] == name and w[0] != other_than:
                    return w
            return None
        try:
            return self.wait_for(f'a window named "{name}"', find)
        except Failure as error:
            seen = ", ".join(f'"{w[1]}" {w[2]}x{w[3]}' for w in self.windows()) or "none"
            raise Failure(f"{error}; windows on the screen: {seen}")

    def mode(self):
        """The display's mode as (width, height) of the connected output's CRTC, and the
        screen's size, as xrandr reads them."""
        text = self.x("xrandr")
        screen = re.search(r"current (\d+) x (\d+)", text)
        crtc = re.search(r"^\S+ connected (?:primary )?(\d+)x(\d+)\+", text, re.M)
        if not screen or not crtc:
            raise Failure(f"xrandr shows no current mode: {text[:200]}")
        return (int(crtc.group(1)), int(crtc.group(2))), (int(screen.group(1)),
                                                          int(screen.group(2)))

    def set_mode(self, size):
        """Sets the connected output's mode with xrandr, as a person would."""
        output = re.search(r"^(\S+) connected", self.x("xrandr"), re.M).group(1)
        self.x("xrandr", "--output", output, "--mode", f"{size[0]}x{size[1]}")

    def wait_for_mode(self, size, timeout=None):
        """Waits until the output shows a mode of that size; returns when it did (monotonic)."""
        self.wait_for(f"the display at {size[0]}x{size[1]}", lambda: self.mode()[0] == size,
                      timeout)
        return time.monotonic()

    def pointer_over(self, win):
        """The pointer to the middle of the window: without a window manager, a window takes
        keys only with the pointer over it (or the focus given to it)."""
        _, _, width, height, left, top = win
        x, y = left + width // 2, top + height // 2
        # --sync waits for the pointer to move, which it does not when it is there already
        # (xdotool then gives up only after many seconds).
        if self.x("xdotool", "getmouselocation").split()[:2] == [f"x:{x}", f"y:{y}"]:
            return
        self.x("xdotool", "mousemove", "--sync", str(x), str(y))

    def exit_code(self, timeout=None):
        """The viewer's exit code, once it has ended; fails if it does not end in time."""
        try:
            return self.viewer.wait(timeout or self.timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the viewer did not end")

    # Pictures ------------------------------------------------------------------------------

    def shot(self, win, label):
        """A screenshot of the window, kept as NN-LABEL.png; returns (width, height, rgb bytes)
        with 8 bits a channel, whatever the depth of the screen."""
        _, _, width, height, left, top = win
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.shot_count:02d}-{label}.png")
        # The screen's pixels in the window's rectangle, read from the server here when they
        # are 8 bits a channel (a 24-bit screen); else as xwd dumps the whole screen; else
        # through ImageMagick.
        picture = screen_pixels(self.env["DISPLAY"], left, top, width, height)
        if not picture:
            try:
                dump = subprocess.run(["xwd", "-silent", "-root"], env=self.env,
                                      capture_output=True)
                picture = dump.returncode == 0 and xwd_rgb(dump.stdout, left, top, width, height)
            except OSError:  # no xwd (x11-apps)
                picture = None
        if picture:
            write_png(path, *picture)
            return picture
        self.x("import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
               "+repage", path)
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                             check=True).stdout
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        return (int(m.group(1)), int(m.group(2)), ppm[m.end():])

    def check(self, condition, message):
        """Prints the check as ok or FAILED and remembers a failed one; the case goes on."""
        print(f"[{self.name}] {'ok' if condition else 'FAILED'}: {message}", flush=True)
        if not condition:
            self.failures.append(message)


def differing_fraction(a, b):
    """Share of the pixels that differ between two screenshots (summed channel difference
    above 24); 1.0 when their sizes differ."""
    if a[0] != b[0] or a[1] != b[1]:
        return 1.0
    da, db = a[2], b[2]
    stride = a[0] * 3
    count = 0
    for start in range(0, len(da), stride):
        ra, rb = da[start:start + stride], db[start:start + stride]
        if ra == rb:
            continue
        count += sum(1 for r, g, b_, r2, g2, b2 in zip(ra[0::3], ra[1::3], ra[2::3],
                                                        rb[0::3], rb[1::3], rb[2::3])
                     if abs(r - r2) + abs(g - g2) + abs(b_ - b2) > 24)
    return count / (a[0] * a[1])


def xwd_rgb(dump, left, top, width, height):
    """The part of an xwd dump (X's window dump format) at left, top of that size as (width,
    height, rgb bytes); None unless the dump holds 32-bit pixels with 8 bits a channel and the
    part lies on it (the caller then asks ImageMagick)."""
    if len(dump) < 100:
        return None
    for order in (">", "<"):  # xwd writes its header in the byte order of the machine
        fields = struct.unpack(order + "25I", dump[:100])
        if fields[1] == 7:  # the format's version
            break
    else:
        return None
    (header_size, _, _, _, screen_width, screen_height, _, byte_order, _, _, _,
     bits_per_pixel, bytes_per_line, _, red, green, blue, _, _, colours) = fields[:20]
    masks = (red, green, blue)
    if (bits_per_pixel != 32 or any(m not in (0xff, 0xff00, 0xff0000, 0xff000000) for m in masks)
            or left < 0 or top < 0 or left + width > screen_width
            or top + height > screen_height):
        return None
    start = header_size + 12 * colours
    rows = b"".join(dump[start + y * bytes_per_line + left * 4:
                         start + y * bytes_per_line + (left + width) * 4]
                    for y in range(top, top + height))
    if len(rows) != width * height * 4:
        return None
    rgb = bytearray(width * height * 3)
    for channel, mask in enumerate(masks):
        index = (mask.bit_length() - 8) // 8
        if byte_order == 1:  # MSBFirst
            index = 3 - index
        rgb[channel::3] = rows[index::4]
    return (width, height, bytes(rgb))


def write_png(path, width, height, rgb):
    """Writes 8-bit RGB pixels as a PNG file."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    stride = width * 3
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))
