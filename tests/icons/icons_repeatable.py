#!/usr/bin/env python3
"""Runs the icon generator twice into fresh folders: both runs must give the same bytes, and the
files must be what the install rules and the Windows build take: square RGBA PNGs of 48, 64, 128
and 256 pixels, and an .ico of 16, 32, 48 and 256, each a torus on a transparent ground.

Usage: icons_repeatable.py MAKE_ICONS DATA_DIR WORK_DIR   (needs an X display)
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

PNG_SIDES = (48, 64, 128, 256)
ICO_SIDES = (16, 32, 48, 256)
NAMES = [f"torus-viewer-{side}.png" for side in PNG_SIDES] + ["torus-viewer.ico"]

failures = []


def check(condition, message):
    print(f"{'ok' if condition else 'FAILED'}: {message}", flush=True)
    if not condition:
        failures.append(message)


def png_rgba(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA, non-interlaced PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), f"not 8-bit RGBA: {header}"
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def looks_like_torus(name, width, height, rows):
    """Transparent corners and centre (the hole), an opaque ring between them, mostly blue."""
    alpha = lambda x, y: rows[y][x * 4 + 3]
    corners = [alpha(0, 0), alpha(width - 1, 0), alpha(0, height - 1), alpha(width - 1, height - 1)]
    check(corners == [0, 0, 0, 0], f"{name}: transparent corners")
    check(alpha(width // 2, height // 2) == 0, f"{name}: the hole in the middle is transparent")
    opaque = [(x, y) for y in range(height) for x in range(width) if alpha(x, y) == 255]
    check(0.3 < len(opaque) / (width * height) < 0.9, f"{name}: the torus covers {len(opaque)} pixels")
    blue = sum(1 for x, y in opaque if rows[y][x * 4 + 2] > rows[y][x * 4] + 20)
    check(blue > len(opaque) // 2, f"{name}: mostly blue, as the reflective torus is")


def check_files(folder):
    for side in PNG_SIDES:
        name = f"torus-viewer-{side}.png"
        width, height, rows = png_rgba(open(os.path.join(folder, name), "rb").read())
        check((width, height) == (side, side), f"{name} is {width}x{height}")
        looks_like_torus(name, width, height, rows)

    data = open(os.path.join(folder, "torus-viewer.ico"), "rb").read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    check((reserved, kind, count) == (0, 1, len(ICO_SIDES)), f"ico header {reserved} {kind} {count}")
    for i, side in enumerate(ICO_SIDES):
        w, h, _, _, planes, bits, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        check((w or 256, h or 256, bits) == (side, side, 32), f"ico entry {i}: {w or 256}x{h or 256}, {bits} bits")
        check(offset + size <= len(data), f"ico entry {i} lies inside the file")
        image = data[offset:offset + size]
        if side == 256:
            width, height, rows = png_rgba(image)
            check((width, height) == (256, 256), "ico 256 entry is a 256x256 PNG")
            looks_like_torus("ico 256", width, height, rows)
        else:
            header = struct.unpack("<IiiHH", image[:16])
            check(header == (40, side, 2 * side, 1, 32), f"ico {side} entry is a 32-bit DIB: {header}")


def main():
    tool, data, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    runs = [os.path.join(work, "first"), os.path.join(work, "second")]
    for folder in runs:
        os.makedirs(folder)
        subprocess.run([tool, "--data", data, "--out", folder], check=True)
        check(sorted(os.listdir(folder)) == sorted(NAMES), f"{folder} holds {sorted(os.listdir(folder))}")
    for name in NAMES:
        first = open(os.path.join(runs[0], name), "rb").read()
        second = open(os.path.join(runs[1], name), "rb").read()
        check(first == second, f"{name}: the second run gives the same {len(first)} bytes")
    check_files(runs[0])
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
