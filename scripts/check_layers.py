#!/usr/bin/env python3
"""Fails when an engine source includes a header of an area above its own.

The areas, bottom to top. An area may include its own headers and those of
any area below it; the runner on top wires everything. A deliberate
exception would be listed in EXCEPTIONS with its reason; there is none.
docs/ARCHITECTURE.md draws the same order.
"""
import os
import re
import sys

ORDER = [
    "foundation",  # memory, threads, clocks, consoles, files, streams, hashes, game image, languages
    "script",      # values, objects, collector, registries, errors, code
    "js",          # ECMAScript conversions and the object runtime
    "vm",          # the bytecode interpreter
    "data",        # ds containers, buffers, files, INI
    "net",         # async request list, HTTP, sockets, profiler, debug output
    "platform",    # X11 window, input, dialogs, gamepads, touch, OS queries
    "gfx",         # graphics device layer
    "assets",      # sprites, backgrounds, fonts, text
    "spine",       # skeletal animation
    "instance",    # objects, events, instances, collisions
    "room",        # rooms, layers, views, cameras
    "draw",        # drawing builtins
    "audio",       # audio engine and mixer
    "sim",         # paths, motion planning, particles, physics
    "services",    # extensions, store services, high scores, splash, debug overlay
    "builtins",    # library builtins and built-in variables
    "runner",      # process entry, load, start-up, main loop, game step
    "debugger",    # the remote debugger, installed into the hooks below it
]

# (including file, included header): deliberate upward includes, each with
# its reason. Keep this list empty where a hook or a move will do.
EXCEPTIONS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([a-z_]+)/([^"]+)"')


def main(root):
    rank = {a: i for i, a in enumerate(ORDER)}
    bad = []
    engine = os.path.join(root, "engine")
    for area in sorted(os.listdir(engine)):
        top = os.path.join(engine, area)
        if not os.path.isdir(top):
            continue
        if area not in rank:
            bad.append(f"engine/{area}: area missing from the layer order in {__file__}")
            continue
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".def")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        header = f"engine/{target}/{m.group(2)}"
                        if target not in rank:
                            bad.append(f"{rel}:{lineno}: includes {header} of unknown area '{target}'")
                        elif rank[target] > rank[area] and (rel, header) not in EXCEPTIONS:
                            bad.append(f"{rel}:{lineno}: {area} includes {header} from {target}, which lies above it")
                        if "_stand_ins" in m.group(2):
                            bad.append(f"{rel}:{lineno}: includes the stand-in {header}")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} include(s) break the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
