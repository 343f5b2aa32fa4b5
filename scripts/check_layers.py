#!/usr/bin/env python3
"""Fails when an engine source includes a header of an area its own area
does not use.

The areas and what each uses directly are one graph, declared once in
cmake/areas.cmake (ENGINE_AREA_GRAPH); the build links each area's library
to exactly those areas. This check holds the sources to the same graph:
an area may include its own headers and those of the areas it lists, and
nothing else; every area it lists must be included somewhere (a dependency
that is not used is not declared); the graph has no cycle, and its lines
run bottom to top (ORDER, the order the lifecycle table and
docs/ARCHITECTURE.md follow).

The headers at the top of an area's folder are its interface; those in a
subfolder (engine/<area>/<sub>/..., such as the OpenGL device in
engine/gfx/gl) are private to the area, and an include of one from another
area fails. Tests and benchmarks are held to the same rule: an area's own
tests (tests/<area>/) may include its private headers (they are white-box),
not another area's; the rest of tests/ and bench/ include interfaces only,
except the shared test support of an area (TEST_SUPPORT, such as
tests/gfx_support, which brings the device up on the recording GL table).
A deliberate exception is listed in EXCEPTIONS with its reason.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GRAPH_LINE = re.compile(r'^\s*"([a-z_]+):([a-z_ ]*)"\s*$')


def read_graph(root=ROOT):
    """The area graph of cmake/areas.cmake: {area: [areas it uses]}, in the
    order of its lines (bottom to top)."""
    graph = {}
    inside = False
    with open(os.path.join(root, "cmake", "areas.cmake"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("set(ENGINE_AREA_GRAPH"):
                inside = True
                continue
            if inside:
                if line.strip() == ")":
                    break
                m = GRAPH_LINE.match(line)
                if m:
                    graph[m.group(1)] = m.group(2).split()
    return graph


def reachable(graph, area):
    """Every area `area` uses, directly or through the areas it uses."""
    seen, todo = set(), list(graph.get(area, []))
    while todo:
        a = todo.pop()
        if a not in seen:
            seen.add(a)
            todo.extend(graph.get(a, []))
    return seen


def graph_faults(graph):
    """What is wrong with the graph itself: unknown areas, lines out of
    order (an area listed before the area it uses), cycles."""
    bad = []
    rank = {a: i for i, a in enumerate(graph)}
    for area, deps in graph.items():
        for d in deps:
            if d not in rank:
                bad.append(f"cmake/areas.cmake: {area} uses '{d}', which is no area of the graph")
            elif d == area or area in reachable(graph, d):
                bad.append(f"cmake/areas.cmake: {area} and {d} use each other (a cycle)")
            elif rank[d] > rank[area]:
                bad.append(f"cmake/areas.cmake: {area} uses {d}, whose line comes after it (list bottom to top)")
    return bad


GRAPH = read_graph()
ORDER = list(GRAPH)

# (including file, included header): deliberate includes outside the graph
# or of another area's private header, each with its reason. Keep this list
# empty where a hook, a public header or a move will do.
EXCEPTIONS = {
    # The mixer benchmarks measure the software mixer itself, under the
    # audio engine's interface (and the audio benchmark the Ogg layer's
    # decoding and mixing).
    ("bench/audio_bench.cpp", "engine/audio/ogg/ogg_audio.h"),
    ("bench/audio_bench.cpp", "engine/audio/ogg/ogg_channel.h"),
    ("bench/audio_bench.cpp", "engine/audio/mixer/al_functions.h"),
    ("bench/audio_bench.cpp", "engine/audio/mixer/alc_device.h"),
    ("bench/audio_bench.cpp", "engine/audio/mixer/alu.h"),
    ("bench/mixer_bench.cpp", "engine/audio/mixer/al_functions.h"),
    ("bench/mixer_bench.cpp", "engine/audio/mixer/alc_device.h"),
    ("bench/mixer_bench.cpp", "engine/audio/mixer/alu.h"),
} | {
    # The image index of an instance over a skeleton's animation: the test
    # makes the skeleton's records in memory with the skeletal runtime's own
    # makers, which no engine area outside spine has a use for.
    ("tests/instance/bounding_box_motion_test.cpp", "engine/spine/runtime/" + h)
    for h in ("animation.h", "bone_data.h", "extension.h", "skeleton_data.h")
}

# Folders of tests/ that are the shared test support of one area and may
# include its private headers: {folder under tests/: area}.
TEST_SUPPORT = {"gfx_support": "gfx"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([a-z_]+)/([^"]+)"')


def engine_includes(root, top):
    """Every include of an engine header in the files under root/top:
    (the folder's path parts relative to root, the including file relative
    to root, line number, included area, header path within that area)."""
    for dirpath, _, files in os.walk(os.path.join(root, top)):
        parts = os.path.relpath(dirpath, root).split(os.sep)
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".def")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        yield parts, rel, lineno, m.group(1), m.group(2)


def outside_area_faults(root, graph):
    """Includes of an area's private header from tests/ and bench/, other
    than from the area's own tests (tests/<area>/) or its shared test
    support (TEST_SUPPORT)."""
    bad = []
    for top in ("tests", "bench"):
        for parts, rel, lineno, target, inner in engine_includes(root, top):
            owner = None
            if top == "tests" and len(parts) > 1:
                owner = parts[1] if parts[1] in graph else TEST_SUPPORT.get(parts[1])
            if "/" not in inner or target == owner:
                continue
            header = f"engine/{target}/{inner}"
            if (rel, header) not in EXCEPTIONS:
                bad.append(f"{rel}:{lineno}: includes {header}, private to {target}")
    return bad


def main(root):
    graph = read_graph(root)
    bad = graph_faults(graph)
    bad += outside_area_faults(root, graph)
    used = {a: set() for a in graph}
    engine = os.path.join(root, "engine")
    for area in sorted(os.listdir(engine)):
        top = os.path.join(engine, area)
        if not os.path.isdir(top):
            continue
        if area not in graph:
            bad.append(f"engine/{area}: area missing from the graph in cmake/areas.cmake")
            continue
        for _, rel, lineno, target, inner in engine_includes(root, os.path.join("engine", area)):
            header = f"engine/{target}/{inner}"
            if target not in graph:
                bad.append(f"{rel}:{lineno}: includes {header} of unknown area '{target}'")
            elif target != area and target not in graph[area] and (rel, header) not in EXCEPTIONS:
                bad.append(f"{rel}:{lineno}: {area} includes {header}, but {target} is not among "
                           f"the areas {area} uses (cmake/areas.cmake)")
            else:
                used[area].add(target)
            if target != area and "/" in inner and (rel, header) not in EXCEPTIONS:
                bad.append(f"{rel}:{lineno}: {area} includes {header}, private to {target}")
            if "_stand_ins" in inner:
                bad.append(f"{rel}:{lineno}: includes the stand-in {header}")
    for area, deps in graph.items():
        if not os.path.isdir(os.path.join(engine, area)):
            bad.append(f"cmake/areas.cmake: area {area} has no folder engine/{area}")
            continue
        for d in deps:
            if d not in used[area]:
                bad.append(f"cmake/areas.cmake: {area} lists {d}, but no file of engine/{area} includes it")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} fault(s) against the area graph", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else ROOT))
