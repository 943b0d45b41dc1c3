#!/usr/bin/env python3
"""How long the start question takes to appear: from the viewer's start to its GTK box mapped
on the screen, over several runs, each on a fresh Xvfb server.

Usage: question_box_start.py VIEWER [RUNS]   (run it from a folder holding the pictures)
The box is looked for as tools find windows (`xdotool search --onlyvisible --name`) every 10 ms;
each run is then ended with SIGKILL. Prints each time and the median, in milliseconds.
"""
import os
import statistics
import subprocess
import sys
import time

QUESTION = "^Start FullScreen\\?$"


def one_run(viewer, display):
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1")
    started = time.monotonic()
    process = subprocess.Popen([viewer], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        while time.monotonic() < started + 60:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", QUESTION],
                                   env=env, capture_output=True, text=True).stdout.split()
            if found:
                return (time.monotonic() - started) * 1000
            time.sleep(0.01)
        raise SystemExit("no box within 60 s")
    finally:
        os.killpg(process.pid, 9)
        process.wait()


def main():
    viewer = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    times = []
    for number in range(runs):
        display = f":{200 + os.getpid() % 500}"
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-noreset",
                                   "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            socket = f"/tmp/.X11-unix/X{display[1:]}"
            deadline = time.monotonic() + 10
            while not os.path.exists(socket) and time.monotonic() < deadline:
                time.sleep(0.02)
            times.append(one_run(viewer, display))
        finally:
            server.terminate()
            server.wait()
        print(f"run {number + 1}: {times[-1]:.0f} ms", flush=True)
    print(f"median {statistics.median(times):.0f} ms, min {min(times):.0f}, "
          f"max {max(times):.0f} ({runs} runs)")


if __name__ == "__main__":
    main()
