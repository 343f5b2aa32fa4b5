#!/usr/bin/env python3
"""Fails when an engine area's library links a symbol of an area it does
not use.

The include check (check_layers.py) sees headers only: a function declared
in a used area's header and defined in another area passes it. This check
reads the built libraries instead (build/engine/libengine_<area>.a): every
symbol an area's objects leave undefined must be defined by the area itself,
by an area it reaches through the area graph of cmake/areas.cmake, or by no
area at all (the C++ runtime, the system libraries). Anything else is a
stray link: the graph would need a cycle or an undeclared edge, so the
defining area should install a hook or provider instead, or the code move.

Usage: check_links.py [LIBRARY_FOLDER]   (default: build/engine)
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import GRAPH, ORDER, reachable  # noqa: E402  (the one area graph)

# nm -P symbol types of definitions; U, w and v are references.
UNDEFINED_TYPES = {"U", "w", "v"}


def parse_nm(text):
    """Reads `nm -P -g` output of one library: (defined, undefined) symbol
    sets, each undefined symbol mapped to the objects that need it."""
    defined = set()
    undefined = {}
    member = "?"
    for line in text.splitlines():
        line = line.rstrip()
        if not line:
            continue
        if line.endswith(":") and " " not in line.strip():
            # "lib.a[object.o]:" starts the next member.
            name = line[:-1]
            member = name[name.find("[") + 1:-1] if name.endswith("]") else name
            continue
        fields = line.split()
        if len(fields) < 2:
            continue
        symbol, kind = fields[0], fields[1]
        if kind in UNDEFINED_TYPES:
            undefined.setdefault(symbol, set()).add(member)
        else:
            defined.add(symbol)
    for symbol in defined:
        undefined.pop(symbol, None)
    return defined, undefined


def stray_links(graph, libraries):
    """libraries: area -> (defined, undefined) as parse_nm gives them.
    Returns one (area, symbol, objects, defining area) per symbol an area
    needs that only areas outside its reach through `graph` define."""
    definers = {}
    for area, (defined, _) in libraries.items():
        for symbol in defined:
            definers.setdefault(symbol, []).append(area)
    order = {a: i for i, a in enumerate(graph)}
    found = []
    for area in sorted(libraries, key=lambda a: order.get(a, len(order))):
        _, undefined = libraries[area]
        reach = reachable(graph, area)
        for symbol in sorted(undefined):
            where = definers.get(symbol)
            if not where:
                continue  # not the engine's: the runtime or a system library
            if any(a == area or a in reach for a in where):
                continue
            found.append((area, symbol, sorted(undefined[symbol]), min(where, key=lambda a: order.get(a, 0))))
    return found


def demangle(symbols):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True, check=True)
        names = out.stdout.splitlines()
        if len(names) == len(symbols):
            return names
    except (OSError, subprocess.CalledProcessError):
        pass
    return list(symbols)


def read_library(path, nm="nm"):
    out = subprocess.run([nm, "-P", "-g", path], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"{nm} failed on {path}: {out.stderr.strip()}")
    return parse_nm(out.stdout)


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "engine")
    nm = os.environ.get("NM", "nm")
    libraries = {}
    missing = []
    for area in ORDER:
        path = os.path.join(folder, f"libengine_{area}.a")
        if not os.path.exists(path):
            missing.append(path)
            continue
        libraries[area] = read_library(path, nm)
    if missing:
        for path in missing:
            print(f"{path}: library missing (build the engine first)")
        return 1
    found = stray_links(GRAPH, libraries)
    names = demangle([symbol for _, symbol, _, _ in found])
    for (area, _, objects, higher), name in zip(found, names):
        print(f"engine/{area} ({', '.join(objects)}) links {name}, defined in engine/{higher}, "
              f"which {area} does not use (cmake/areas.cmake)")
    if found:
        print(f"{len(found)} link(s) outside the area graph", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
