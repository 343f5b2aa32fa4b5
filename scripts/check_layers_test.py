#!/usr/bin/env python3
"""Tests of check_layers.py on a made-up tree: the area graph of
cmake/areas.cmake decides which includes pass, a listed area that nothing
includes fails, a header in a subfolder of an area is private to it (also
for tests and benchmarks: only the area's own tests, tests/<area>/, may
include it), and the graph itself may hold no cycle and must list its areas
bottom to top."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def make_tree(folder, graph_lines, files):
    os.makedirs(os.path.join(folder, "cmake"))
    with open(os.path.join(folder, "cmake", "areas.cmake"), "w") as f:
        f.write("set(ENGINE_AREA_GRAPH\n")
        for line in graph_lines:
            f.write(f'  "{line}"\n')
        f.write(")\n")
    for path, text in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


# script at the bottom, instance uses it, audio stands beside instance.
GRAPH = ["script:", "instance: script", "audio: script"]
CLEAN = {
    "engine/script/value.h": "#pragma once\n",
    "engine/script/core/table.h": "#pragma once\n",
    "engine/script/value.cpp": '#include "engine/script/core/table.h"\n',
    "engine/instance/walk.cpp": '#include "engine/instance/walk.h"\n#include "engine/script/value.h"\n'
                                '#include "engine/instance/grid/cell.h"\n',
    "engine/instance/grid/cell.h": '#include "engine/instance/grid/detail/row.h"\n',
    "engine/instance/grid/detail/row.h": "#pragma once\n",
    "engine/instance/walk.h": "#pragma once\n",
    "engine/audio/mix.cpp": '#include "engine/script/value.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def run_check(self, graph_lines, files):
        with tempfile.TemporaryDirectory() as folder:
            make_tree(folder, graph_lines, files)
            out, err = io.StringIO(), io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                rc = check_layers.main(folder)
            return rc, out.getvalue()

    def test_the_graph_decides_every_include(self):
        cases = [
            ("a clean tree", {}, 0, ""),
            ("an area beside another", {"engine/audio/mix.cpp": '#include "engine/instance/walk.h"\n'
                                        '#include "engine/script/value.h"\n'},
             1, "audio includes engine/instance/walk.h, but instance is not among the areas audio uses"),
            ("an area below its user", {"engine/script/value.cpp": '#include "engine/instance/walk.h"\n'},
             1, "script includes engine/instance/walk.h, but instance is not among the areas script uses"),
            ("an unknown area", {"engine/script/value.cpp": '#include "engine/video/clip.h"\n'},
             1, "of unknown area 'video'"),
            ("a folder outside the graph", {"engine/video/clip.cpp": ""}, 1,
             "engine/video: area missing from the graph"),
            ("a listed area never included", {"engine/audio/mix.cpp": ""}, 1,
             "audio lists script, but no file of engine/audio includes it"),
            ("another area's private header", {"engine/audio/mix.cpp": '#include "engine/script/value.h"\n'
                                               '#include "engine/script/core/table.h"\n'},
             1, "audio includes engine/script/core/table.h, private to script"),
            ("a private header deeper down", {"engine/instance/walk.h": '#include "engine/script/core/x/y.h"\n'},
             1, "instance includes engine/script/core/x/y.h, private to script"),
        ]
        for what, change, rc, text in cases:
            with self.subTest(what):
                got_rc, out = self.run_check(GRAPH, dict(CLEAN, **change))
                self.assertEqual(got_rc, rc, out)
                self.assertIn(text, out)

    def test_tests_and_benchmarks_outside_the_area_folders_include_interfaces_only(self):
        graph = GRAPH + ["gfx: script"]
        clean = dict(CLEAN, **{"engine/gfx/device.cpp": '#include "engine/script/value.h"\n',
                               "engine/gfx/gl/table.h": "#pragma once\n"})
        cases = [
            ("an area's own tests", {"tests/script/value_test.cpp": '#include "engine/script/core/table.h"\n'},
             0, ""),
            ("another area's tests", {"tests/instance/walk_test.cpp": '#include "engine/script/core/table.h"\n'},
             1, "tests/instance/walk_test.cpp:1: includes engine/script/core/table.h, private to script"),
            ("gfx's shared test support", {"tests/gfx_support/device.h": '#include "engine/gfx/gl/table.h"\n'},
             0, ""),
            ("an interface from anywhere", {"bench/walk_bench.cpp": '#include "engine/instance/walk.h"\n'}, 0, ""),
            ("a benchmark", {"bench/walk_bench.cpp": '#include "engine/gfx/gl/table.h"\n'},
             1, "bench/walk_bench.cpp:1: includes engine/gfx/gl/table.h, private to gfx"),
            ("shared test code", {"tests/fixture.h": '#include "engine/script/core/table.h"\n'},
             1, "tests/fixture.h:1: includes engine/script/core/table.h, private to script"),
            ("an end-to-end test", {"tests/e2e/run_test.cpp": '#include "engine/gfx/gl/table.h"\n'},
             1, "private to gfx"),
            ("gfx's test support, another area", {"tests/gfx_support/device.h":
                                                  '#include "engine/script/core/table.h"\n'},
             1, "tests/gfx_support/device.h:1: includes engine/script/core/table.h, private to script"),
        ]
        for what, change, rc, text in cases:
            with self.subTest(what):
                got_rc, out = self.run_check(graph, dict(clean, **change))
                self.assertEqual(got_rc, rc, out)
                self.assertIn(text, out)

    def test_the_graph_itself(self):
        cases = [
            ("a cycle", ["script: instance", "instance: script"], "use each other (a cycle)"),
            ("a line out of order", ["instance: script", "script:"], "whose line comes after it"),
            ("an unknown area", ["script: video"], "uses 'video', which is no area of the graph"),
        ]
        for what, lines, text in cases:
            with self.subTest(what):
                faults = check_layers.graph_faults(self.parse(lines))
                self.assertTrue(any(text in f for f in faults), faults)
        self.assertEqual(check_layers.graph_faults(self.parse(GRAPH)), [])

    def test_reach_follows_the_graph(self):
        graph = self.parse(["script:", "instance: script", "room: instance", "audio: script"])
        self.assertEqual(check_layers.reachable(graph, "room"), {"instance", "script"})
        self.assertEqual(check_layers.reachable(graph, "audio"), {"script"})
        self.assertEqual(check_layers.reachable(graph, "script"), set())

    def parse(self, lines):
        with tempfile.TemporaryDirectory() as folder:
            make_tree(folder, lines, {})
            return check_layers.read_graph(folder)

    def test_the_real_graph_reads(self):
        self.assertEqual(check_layers.ORDER[0], "foundation")
        self.assertEqual(check_layers.graph_faults(check_layers.GRAPH), [])


if __name__ == "__main__":
    unittest.main()
