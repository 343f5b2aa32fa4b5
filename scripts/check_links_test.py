#!/usr/bin/env python3
"""Tests of check_links.py on made-up nm output: a link to an area outside
the linking area's reach fails the check; links to used areas, within an
area and to the system libraries pass."""
import contextlib
import io
import os
import stat
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402

# nm -P -g output of three made-up area libraries, with the graph GRAPH.
# "instance" needs Room_Global, which only "room" (an area that uses it)
# defines: the deliberate stray link. Everything else is fine: its own
# symbols, "script"'s (which it uses), an inline function defined weakly
# both in a used area and elsewhere, and strlen.
FAKE_NM = {
    "script": """\
        libengine_script.a[value.cpp.o]:
        _Z10Value_Makev T 0 10
        _Z6Inlinev W 0 4
        strlen U
        """,
    "instance": """\
        libengine_instance.a[walk.cpp.o]:
        Room_Global U
        _Z10Value_Makev U
        _Z6Inlinev U
        _Z9Walk_Nextv U
        strlen U
        libengine_instance.a[next.cpp.o]:
        _Z9Walk_Nextv T 20 8
        """,
    "room": """\
        libengine_room.a[room.cpp.o]:
        Room_Global B 0 8
        _Z6Inlinev W 0 4
        _Z9Walk_Nextv U
        """,
}


class ParseTest(unittest.TestCase):
    def test_definitions_references_and_members(self):
        defined, undefined = check_links.parse_nm(textwrap.dedent(FAKE_NM["instance"]))
        self.assertEqual(defined, {"_Z9Walk_Nextv"})
        # A symbol the library defines itself is no outside need.
        self.assertEqual(set(undefined), {"Room_Global", "_Z10Value_Makev", "_Z6Inlinev", "strlen"})
        self.assertEqual(undefined["Room_Global"], {"walk.cpp.o"})


GRAPH = {"script": [], "instance": ["script"], "room": ["instance"]}


class StrayLinksTest(unittest.TestCase):
    def libraries(self, nm_texts):
        return {area: check_links.parse_nm(textwrap.dedent(text)) for area, text in nm_texts.items()}

    def test_only_the_stray_link_is_found(self):
        found = check_links.stray_links(GRAPH, self.libraries(FAKE_NM))
        self.assertEqual(found, [("instance", "Room_Global", ["walk.cpp.o"], "room")])

    def test_links_to_used_areas_pass(self):
        texts = dict(FAKE_NM)
        texts["instance"] = texts["instance"].replace("Room_Global U", "")
        self.assertEqual(check_links.stray_links(GRAPH, self.libraries(texts)), [])

    def test_reach_goes_through_the_graph(self):
        # room reaches script through instance; an area beside the others
        # reaches none of them.
        texts = dict(FAKE_NM)
        texts["instance"] = texts["instance"].replace("Room_Global U", "")
        texts["room"] += "_Z10Value_Makev U\n"
        graph = dict(GRAPH, audio=[])
        texts["audio"] = "libengine_audio.a[mix.cpp.o]:\n_Z10Value_Makev U\n"
        found = check_links.stray_links(graph, self.libraries(texts))
        self.assertEqual(found, [("audio", "_Z10Value_Makev", ["mix.cpp.o"], "script")])

    def test_the_graph_decides(self):
        # With instance using room, room's use of instance's symbol is the
        # stray one.
        graph = {"script": [], "room": ["script"], "instance": ["script", "room"]}
        found = check_links.stray_links(graph, self.libraries(FAKE_NM))
        self.assertEqual(found, [("room", "_Z9Walk_Nextv", ["room.cpp.o"], "instance")])


class MainTest(unittest.TestCase):
    """The whole check over library files, with a fake nm in place of the real one."""

    def run_main(self, nm_texts):
        with tempfile.TemporaryDirectory() as folder:
            fake_nm = os.path.join(folder, "fake_nm")
            # The fake nm prints <area>.txt for libengine_<area>.a.
            with open(fake_nm, "w") as f:
                f.write('#!/bin/sh\nfor last; do :; done\na=${last##*/libengine_}\n')
                f.write(f'cat "{folder}/${{a%.a}}.txt" 2>/dev/null\nexit 0\n')
            for area, text in nm_texts.items():
                with open(os.path.join(folder, f"{area}.txt"), "w") as f:
                    f.write(textwrap.dedent(text))
            os.chmod(fake_nm, os.stat(fake_nm).st_mode | stat.S_IXUSR)
            for area in check_links.ORDER:
                open(os.path.join(folder, f"libengine_{area}.a"), "w").close()
            out, err = io.StringIO(), io.StringIO()
            saved = os.environ.get("NM")
            os.environ["NM"] = fake_nm
            try:
                with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                    rc = check_links.main(["check_links.py", folder])
            finally:
                if saved is None:
                    del os.environ["NM"]
                else:
                    os.environ["NM"] = saved
            return rc, out.getvalue()

    def test_an_upward_link_fails_the_check(self):
        rc, out = self.run_main(FAKE_NM)
        self.assertEqual(rc, 1)
        self.assertIn("engine/instance (walk.cpp.o) links Room_Global, defined in engine/room, which instance does not use", out)

    def test_clean_libraries_pass(self):
        texts = dict(FAKE_NM)
        texts["instance"] = texts["instance"].replace("Room_Global U", "")
        rc, out = self.run_main(texts)
        self.assertEqual((rc, out), (0, ""))

    def test_a_missing_library_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(check_links.main(["check_links.py", folder]), 1)
            self.assertIn("library missing", out.getvalue())


if __name__ == "__main__":
    unittest.main()
