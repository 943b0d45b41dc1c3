#!/usr/bin/env python3
"""The rooms of src/platform/sdl/ and how they depend on each other, from the files' includes.

Usage: sdl_rooms.py [SDL_FOLDER]

A room is a header and the sources named after it (messages.h: messages.cpp and
messages_pump.cpp), or a source and those named after it (window.cpp, window_show.cpp). Room A depends
on room B when a file of A includes B's header. Prints the picture, one room a line with what it
depends on, and fails (exit 1) when the dependencies run in a circle, other than one between the
windows and the messages (Win32's own order of calls: a window is created with messages sent to
it, and a message can destroy the window), or when a file is longer than 400 lines.
"""
import os
import re
import sys

ALLOWED_CIRCLE = {"window", "messages"}
LONGEST_FILE = 400
INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/sdl/([A-Za-z0-9_]+)\.h"', re.M)


def room_of(stem, headers):
    """The shortest room name that the file's name is or starts with (followed by '_')."""
    for header in sorted(headers, key=len):
        if stem == header or stem.startswith(header + "_"):
            return header
    return stem


def circles(graph):
    """Tarjan's strongly connected components with more than one room."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(component)

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "platform", "sdl")
    names = sorted(n for n in os.listdir(folder) if n.endswith((".h", ".cpp")))
    if not names:
        print(f"no sources in {folder}", file=sys.stderr)
        return 2
    headers = {n[:-2] for n in names if n.endswith(".h")}
    # A room's name: a header's, or a source's that others are named after (window_show.cpp).
    stems = headers | {n[:-4] for n in names if n.endswith(".cpp")}
    graph, files, problems = {}, {}, []
    for name in names:
        stem = name.rsplit(".", 1)[0]
        room = room_of(stem, stems)
        with open(os.path.join(folder, name)) as source:
            text = source.read()
        lines = text.count("\n")
        files.setdefault(room, []).append(f"{name} {lines}")
        if lines > LONGEST_FILE:
            problems.append(f"{name} has {lines} lines, more than {LONGEST_FILE}")
        graph.setdefault(room, set())
        for included in INCLUDE.findall(text):
            if included not in headers:
                problems.append(f"{name} includes platform/sdl/{included}.h, which is not there")
            elif included != room:
                graph[room].add(included)
    for room in sorted(graph):
        needs = ", ".join(sorted(graph[room])) or "-"
        print(f"{room:12} ({', '.join(files[room])})  ->  {needs}")
    for circle in circles(graph):
        if circle != ALLOWED_CIRCLE:
            problems.append("a circle: " + " <-> ".join(sorted(circle)))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
