#!/usr/bin/env python3
"""Tests of the level-tile and bridge rules of rooms.py on made-up pictures
of the level select: line work on a line-work tile must stand out from the
tile's face by a contrast ratio of 3:1; a tile that fills its face with a
picture of its own keeps the looser rule of a clear luma step; a bridge
must lie in the gap it crosses and across no tile's picture."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rooms  # noqa: E402

CUBES = (40, 60, 90)
FACE = (0xE0, 0xE0, 0xE0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def level_select(side_b, line_colour, face=FACE):
    """A 1280 x 720 picture of the cubes with a face behind every tile of the
    side, crossed by two upright lines 4 pixels wide; `line_colour` maps a
    room to the colour of its lines."""
    w, h = 1280, 720
    rgb = bytearray(bytes(CUBES) * (w * h))
    for room, (column, row, on_b) in rooms.TILES.items():
        if on_b != side_b:
            continue
        x, y = rooms.tile(column, row, side_b)
        for py in range(y - 50, y + 35):
            for px in range(x - 40, x + 40):
                lines = px in range(x - 12, x - 8) or px in range(x + 8, x + 12)
                i = (py * w + px) * 3
                rgb[i:i + 3] = bytes(line_colour(room) if lines else face)
    return rooms.Picture(w, h, bytes(rgb))


class ContrastTest(unittest.TestCase):
    def test_ratios(self):
        # (colour, colour, ratio): the extremes, the old failure (white
        # hatches on the light face) and a mid grey that reads on both.
        for a, b, want in ((BLACK, WHITE, 21.0), (WHITE, WHITE, 1.0), (WHITE, FACE, 1.32),
                           (BLACK, FACE, 15.91), (WHITE, (0x76, 0x76, 0x76), 4.54)):
            with self.subTest(a=a, b=b):
                self.assertAlmostEqual(rooms.contrast(a, b), want, places=2)
                self.assertAlmostEqual(rooms.contrast(b, a), want, places=2)


class LevelTilesTest(unittest.TestCase):
    def test_dark_line_work_passes(self):
        for side_b in (False, True):
            with self.subTest(side_b=side_b):
                self.assertIsNone(rooms.level_tiles(side_b)(level_select(side_b, lambda room: BLACK)))

    def test_faint_line_work_on_a_line_tile_fails(self):
        # White on the light face differs by far more than 10 in luma, but
        # its contrast is only 1.3:1.
        picture = level_select(False, lambda room: WHITE if room == 'Zollner' else BLACK)
        problem = rooms.level_tiles(False)(picture)
        self.assertIsNotNone(problem)
        self.assertIn('Zollner', problem)
        self.assertIn('1.32:1', problem)
        self.assertNotIn('MullerLyer', problem)

    def test_every_faint_tile_is_named(self):
        faint = {'Zollner', 'Ebbinghaus', 'Ponzo'}
        problem = rooms.level_tiles(False)(level_select(False, lambda room: WHITE if room in faint else BLACK))
        for room in faint:
            self.assertIn(room, problem)

    def test_tiles_of_their_own_picture_keep_the_luma_step(self):
        # Near-equal greys on the checker-shadow and colour tiles pass with a
        # luma step over 10 and fail without one.
        own = {'CheckerShadow', 'ColorContrast'}
        for grey, passes in (((0xC8, 0xC8, 0xC8), True), ((0xDA, 0xDA, 0xDA), False)):
            with self.subTest(grey=grey):
                problem = rooms.level_tiles(False)(level_select(False, lambda room: grey if room in own else BLACK))
                if passes:
                    self.assertIsNone(problem)
                else:
                    self.assertIn('CheckerShadow', problem)
                    self.assertIn('ColorContrast', problem)

    def test_a_missing_tile_is_named(self):
        problem = rooms.level_tiles(False)(level_select(False, lambda room: BLACK, face=CUBES))
        self.assertIn('no tile face at the Tutorial slot', problem)


def with_bridges(side_b, bars=()):
    """The level select of `side_b` with every tile's face and the bridges
    of an all-beaten save drawn in the gaps between the cubes, plus `bars`:
    (x0, y0, x1, y1) boxes of the bridges' colour drawn over everything."""
    w, h = 1280, 720
    rgb = bytearray(bytes(CUBES) * (w * h))

    def put(x, y, colour):
        if 0 <= x < w and 0 <= y < h:
            rgb[(y * w + x) * 3:(y * w + x) * 3 + 3] = bytes(colour)

    cells = rooms.grid_cells(side_b)
    for (column, row) in cells:
        cx, cy = rooms.tile_centre(column, row, side_b)
        for y in range(cy - 66, cy + 67):
            for x in range(cx - 60, cx + 61):
                if abs(y - cy) <= 66 - abs(x - cx) / 2:
                    put(x, y, FACE)
    for (column, row), room in cells.items():
        if room == 'SideToggle':
            continue
        x, y = rooms.tile(column, row, side_b)
        if (column + 1, row + 1) in cells:  # a slab 10 high from (63, 31) to (103, 51)
            for dx in range(63, 104):
                for dy in range(-5, 5):
                    put(x + dx, y + dx // 2 + dy, rooms.BRIDGE_COLOUR)
        if (column + 1, row) in cells:
            for dx in range(63, 104):
                for dy in range(-5, 5):
                    put(x + dx, y - dx // 2 + dy, rooms.BRIDGE_COLOUR)
        if (column, row + 1) in cells:
            for dy in range(69, 98):
                for dx in range(-5, 5):
                    put(x + dx, y + dy, rooms.BRIDGE_COLOUR)
    for x0, y0, x1, y1 in bars:
        for y in range(y0, y1):
            for x in range(x0, x1):
                put(x, y, rooms.BRIDGE_COLOUR)
    return rooms.Picture(w, h, bytes(rgb))


class BridgesTest(unittest.TestCase):
    def test_bridges_in_the_gaps_pass(self):
        for side_b in (False, True):
            with self.subTest(side_b=side_b):
                self.assertIsNone(rooms.bridges_clear_of_tiles(side_b)(with_bridges(side_b)))

    def test_a_bar_across_a_tile_is_named(self):
        # The old upper-right bar of the T-line tile, 80 x 12 from (96, -54)
        # off its cube, lies across the anomalous-motion tile's lower left.
        x, y = rooms.tile(*rooms.TILES['TLine'][:2])
        problem = rooms.bridges_clear_of_tiles(False)(with_bridges(False, [(x + 96, y - 54, x + 176, y - 42)]))
        self.assertIsNotNone(problem)
        self.assertIn('across the AnomalousMotion tile', problem)
        self.assertNotIn('across the TLine tile', problem)

    def test_a_missing_bridge_is_named(self):
        x, y = rooms.tile(*rooms.TILES['Cornsweet'][:2], True)
        picture = with_bridges(True)
        rgb = bytearray(picture.rgb)
        for py in range(y + 60, y + 100):  # the bridge down to FlashLag, covered by the cubes' colour
            for px in range(x - 8, x + 8):
                rgb[(py * 1280 + px) * 3:(py * 1280 + px) * 3 + 3] = bytes(CUBES)
        problem = rooms.bridges_clear_of_tiles(True)(rooms.Picture(1280, 720, bytes(rgb)))
        self.assertEqual(problem, f'no bridge down of the Cornsweet tile: ({x}, {y + 92}) is {CUBES}')


def panel(frame, lit=()):
    """A black 1280 x 720 picture with a one-pixel grey outline from (x0, y0)
    to (x1, y1) (rows and columns outside the window left out) and white
    pixels at `lit`."""
    w, h = 1280, 720
    rgb = bytearray(w * h * 3)
    x0, y0, x1, y1 = frame

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            rgb[(y * w + x) * 3:(y * w + x) * 3 + 3] = bytes(c)
    for x in range(x0, x1 + 1):
        put(x, y0, (128, 128, 128))
        put(x, y1, (128, 128, 128))
    for y in range(y0, y1 + 1):
        put(x0, y, (128, 128, 128))
        put(x1, y, (128, 128, 128))
    for x, y in lit:
        put(x, y, WHITE)
    return rooms.Picture(w, h, bytes(rgb))


class SliderFrameTest(unittest.TestCase):
    def test_frames(self):
        # (frame, lit pixels, a word of the expected problem or None): a
        # frame round its slider, one reaching above the window, one
        # crossing a picture beside it, a missing frame.
        for frame, lit, want in (((280, 6, 880, 96), (), None),
                                 ((20, -235, 880, 60), (), 'does not close'),
                                 ((200, 40, 1060, 335), [(1062, 130)], 'crosses something'),
                                 ((280, 6, 600, 96), (), 'no slider frame')):
            with self.subTest(frame=frame):
                problem = rooms.slider_frame(panel(frame, lit))
                if want is None:
                    self.assertIsNone(problem)
                else:
                    self.assertIn(want, problem)


if __name__ == '__main__':
    unittest.main()
