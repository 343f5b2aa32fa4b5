"""The road through the game's rooms, shard by shard, and what each room's
picture must show (see drive.py).

Steps here are game steps at 60 a second. The level select's buttons stand
on an isometric grid: column i, row j at (343 + 166 i, y0 + 166 j - 83 i),
y0 316 on side A and 276 on side B (game/levels/level_table.cpp).
"""

# Virtual key codes.
VK_ESCAPE, VK_CONTROL, VK_F3, VK_F4, VK_F8 = 27, 17, 114, 115, 119
VK_SPACE, VK_E, VK_NUMPAD_ADD = 32, 69, 107
VK_SHIFT, VK_F7 = 16, 118
VK_DIGIT = {n: 48 + n for n in range(10)}


def tile(column, row, side_b=False):
    return 343 + 166 * column, (276 if side_b else 316) + 166 * row - 83 * column


# Level buttons: room name -> (column, row, on side B).
TILES = {
    'Tutorial': (0, 0, False), 'MullerLyer': (1, 0, False), 'HermannGrid': (1, 1, False),
    'ColorContrast': (2, 1, False), 'Zollner': (2, 0, False), 'Ebbinghaus': (2, 2, False),
    'TLine': (3, 2, False), 'CheckerShadow': (3, 1, False), 'AnomalousMotion': (4, 2, False),
    'Ponzo': (4, 3, False), 'IllusoryContour': (3, 3, False),
    'Watercolor': (1, 0, True), 'Poggendorff': (1, 1, True), 'Cornsweet': (2, 0, True),
    'FlashLag': (2, 1, True), 'Jastrow': (2, 2, True), 'Ehrenstein': (3, 1, True),
    'Munker': (3, 2, True), 'CafeWall': (2, 3, True),
}
SIDE_TOGGLE = (0, 2)
# The two shuffle levels' buttons; the Ultimate Shuffle button stands 60
# pixels above its place on the grid.
SHUFFLE = tile(5, 3)
ULTIMATE_SHUFFLE = (tile(4, 4, True)[0], tile(4, 4, True)[1] - 60)

# The distraction flags, as the debug digit keys 1 to 5 switch them (flag k
# is what the puzzles read as difficulty k + 1).
FLAGS = range(1, 6)


def boot(plan, pictures=True):
    """The warning screen, the title screen (Escape), a click on to the level
    select (side A), with a picture of each when `pictures`. The debug keys
    work from the start: the game turns debug mode on when its command line
    holds "-game", which the runner adds."""
    if pictures:
        plan.shot('warning', after=60)
    plan.key(VK_ESCAPE)
    if pictures:
        plan.shot('title', after=90)
    else:
        plan.wait(70)
    plan.click(640, 700)
    if pictures:
        plan.shot('levelselect_a', after=100)
    else:
        plan.wait(100)


def to_side_b(plan, pictures=True):
    plan.click(*tile(*SIDE_TOGGLE))
    if pictures:
        plan.shot('levelselect_b', after=120)
    else:
        plan.wait(120)


def puzzle(plan, room, flags=FLAGS):
    """From the level select: into the room at its first difficulty (one
    picture), then each distraction flag on its own (one picture each: the
    digit key restarts the room; the previous flag goes off first with Ctrl
    held, which does not restart), then Escape back to the level select."""
    column, row, side_b = TILES[room]
    plan.click(*tile(column, row, side_b))
    plan.shot(f'{room}_base', after=45)
    previous = None
    for flag in flags:
        if previous is not None:
            plan.key(VK_DIGIT[previous], steps=2, with_keys=(VK_CONTROL,))
        plan.key(VK_DIGIT[flag], steps=2)
        plan.shot(f'{room}_flag{flag}', after=20)
        previous = flag
    plan.key(VK_ESCAPE, steps=2)
    plan.wait(100)


# The middles of the settings panel's sliders, as the open panel shows them
# (the zoom slider shows only where the window can grow, not here).
PANEL_SLIDERS = {'music': (585, 42), 'sfx': (585, 127), 'brightness': (585, 297), 'difficulty': (585, 382)}


def gif_replay(plan, room):
    """From the level select: into the room and Shift+F7, the GIF run of
    its puzzles, with a picture once the figures carry their number labels
    under the watermark logo."""
    column, row, side_b = TILES[room]
    plan.click(*tile(column, row, side_b))
    plan.wait(60)
    plan.key(VK_F7, with_keys=(VK_SHIFT,))
    plan.shot(f'{room}_replay', after=315)


def shard_menus(plan):
    """The level select's screens (settings, credits), the key map, side B
    and the end screen."""
    boot(plan)
    plan.click(70, 70)
    plan.shot('settings', after=60)
    for name, (x, y) in PANEL_SLIDERS.items():
        plan.point(x - 6, y - 3)
        plan.point(x, y)
        plan.shot(f'settings_{name}', after=30)
    plan.click(70, 70)
    plan.wait(40)
    plan.click(70, 430)
    plan.shot('credits', after=60)
    plan.key(VK_ESCAPE)
    plan.wait(40)
    plan.key(VK_F8)
    plan.shot('keymap', after=90)
    plan.key(VK_ESCAPE)
    plan.wait(150)
    to_side_b(plan)
    plan.key(VK_F8, with_keys=(VK_CONTROL,))
    plan.shot('endscreen', after=90)


def shard_tutorial(plan):
    boot(plan, pictures=False)
    plan.click(*tile(*TILES['Tutorial'][:2]))
    plan.shot('tutorial', after=90)


def puzzles_shard(*names, replay=None):
    def fill(plan):
        boot(plan, pictures=False)
        if TILES[names[0]][2]:
            to_side_b(plan)
        for name in names:
            puzzle(plan, name)
        if replay:
            gif_replay(plan, replay)
    return fill


# Rounds of the checker puzzle played until the prompts between puzzles
# come (see shard_checker_win); more rounds than the seed needs do no harm.
CHECKER_ROUNDS = 2


def shard_checker_win(plan):
    """The checker-shadow puzzle won, round after round, until the prompts
    between puzzles come; continue leads to its next difficulty. The save
    starts the level one hit short of its first difficulty.

    Holding E in debug mode accuses the numbered squares one after another,
    8 steps apart, until the faker is found: at most 9 squares, so the win
    comes within 72 steps (each miss costs a point, so with misses the
    difficulty may take another round). E is also one of the Right keys,
    and the release of a direction or select key after the win leaves the
    won puzzle. Once the prompts
    are up, further rounds change nothing: the transition holds its cover
    and the prompts answer only the select and back keys or the pointer."""
    boot(plan, pictures=False)
    column, row, _ = TILES['CheckerShadow']
    plan.click(*tile(column, row))
    plan.wait(45)
    for n in range(CHECKER_ROUNDS):
        plan.hold(VK_E, 120)
        if n == 0:
            # The finish background has faded in (25 steps after the win).
            plan.shot('CheckerShadow_won', after=110)
            plan.wait(10)
        else:
            plan.wait(121)
        plan.wait(80)
    plan.shot('prompts')
    # Space (the select key) answers continue. (A click would first only
    # switch the game from keys to the pointer: that press is cleared.)
    plan.key(VK_SPACE)
    plan.shot('CheckerShadow_next', after=60)


def shard_shuffle(plan):
    """Shuffle from its button on side A: the save leaves only the checker
    level in its pool, so the run starts there, at stage 1 (difficulties 2
    and 3: the squares move over the scrolling background)."""
    boot(plan, pictures=False)
    plan.click(*SHUFFLE)
    plan.shot('Shuffle', after=90)


# Where the pointer rests in the Ultimate Shuffle stages.
ORB_POINTER = (400, 300)


def shard_ultimate(plan):
    """Ultimate Shuffle from its button on side B, then each later stage by
    the debug key numpad plus (the next difficulty; the room starts again
    with the stage's flags and distraction object). The pointer rests at
    ORB_POINTER, where the blocker orb of stage 2 follows it."""
    boot(plan, pictures=False)
    to_side_b(plan, pictures=False)
    plan.click(*ULTIMATE_SHUFFLE)
    plan.shot('UltimateShuffle_stage1', after=90)
    for stage in range(2, 7):
        plan.key(VK_NUMPAD_ADD, steps=2)
        plan.point(ORB_POINTER[0] - 6, ORB_POINTER[1] - 3)
        plan.point(*ORB_POINTER)
        plan.shot(f'UltimateShuffle_stage{stage}', after=60)


SHARDS = {
    'menus': shard_menus,
    'tutorial': shard_tutorial,
    'side_a1': puzzles_shard('CheckerShadow', 'ColorContrast', 'Ebbinghaus'),
    'side_a2': puzzles_shard('MullerLyer', 'HermannGrid', 'Zollner', replay='MullerLyer'),
    'side_a3': puzzles_shard('TLine', 'AnomalousMotion'),
    'side_a4': puzzles_shard('Ponzo', 'IllusoryContour'),
    'side_b1': puzzles_shard('Ehrenstein', 'Watercolor', 'Poggendorff'),
    'side_b2': puzzles_shard('Cornsweet', 'FlashLag', 'Jastrow'),
    'side_b3': puzzles_shard('Munker', 'CafeWall'),
    'checker_win': shard_checker_win,
    'shuffle': shard_shuffle,
    'ultimate': shard_ultimate,
}

# What a shard's save changes in save.ini (every level beaten, no points):
# section -> (Completed, Progress).
SAVE_CHANGES = {
    # One hit short of the checker level's first difficulty.
    'checker_win': {'CheckerShadow': (0, 24)},
    # Of the Shuffle pool only the checker level is open (never beaten, no
    # difficulty won); 57 difficulties stay beaten, enough for Shuffle.
    'shuffle': {room: (-2, 0) for room in ('MullerLyer', 'HermannGrid', 'Zollner', 'ColorContrast', 'Ebbinghaus',
                                           'TLine', 'IllusoryContour', 'AnomalousMotion', 'Ponzo')},
}

# The rooms a shard's road must pass through in this order (the room names
# of the log's "STARTING ROOM" lines, joined by spaces).
ROADS = {
    'checker_win': 'LevelSelect CheckerShadow CheckerShadow',
    'shuffle': 'LevelSelect Shuffle CheckerShadow',
    'ultimate': 'LevelSelect UltimateShuffle ',
}


def save_for(shard, text):
    """The text of save.ini with the shard's changes."""
    changes = SAVE_CHANGES.get(shard, {})
    out, section = [], None
    for line in text.splitlines():
        if line.startswith('['):
            section = line.strip('[]')
        elif section in changes and line.startswith('Completed='):
            line = f'Completed="{changes[section][0]}"'
        elif section in changes and line.startswith('Progress='):
            line = f'Progress="{changes[section][1]}"'
        out.append(line)
    return '\n'.join(out) + '\n'


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def row(self, y, x0=0, x1=None):
        return [self.at(x, y) for x in range(x0, self.width if x1 is None else x1)]

    def box(self, x0, y0, x1, y1, step=1):
        return [self.at(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)]


def luma(c):
    return (299 * c[0] + 587 * c[1] + 114 * c[2]) // 1000


def switches(pixels, low, high):
    """How often a run of pixels goes from darker than `low` to lighter than
    `high` or back (pixels in between keep the side they are on)."""
    side, count = None, 0
    for c in pixels:
        v = luma(c)
        now = 'dark' if v < low else 'light' if v > high else side
        if side is not None and now != side:
            count += 1
        side = now
    return count


def most_common(pixels):
    counts = {}
    for c in pixels:
        counts[c] = counts.get(c, 0) + 1
    colour, n = max(counts.items(), key=lambda kv: kv[1])
    return colour, n / len(pixels)


# The board of a puzzle room: the room without the progress track at its
# right edge.
BOARD = (0, 0, 1180, 720)


def drawn(p):
    """Not one flat colour: the most common colour covers at most 99.5% of
    the window, and the window holds at least 8 colours."""
    pixels = p.box(0, 0, p.width, p.height, step=4)
    colour, share = most_common(pixels)
    if share > 0.995 or len(set(pixels)) < 8:
        return f'looks blank: {colour} covers {share:.0%}, {len(set(pixels))} colours'
    return None


def stripes_across(rows, low, high, least):
    """Each of `rows` crosses at least `least` dark-light edges (darker than
    `low`, lighter than `high`) over the board."""
    def fact(p):
        for y in rows:
            n = switches(p.row(y, BOARD[0], BOARD[2]), low, high)
            if n < least:
                return f'row {y} crosses {n} stripe edges, expected at least {least}'
        return None
    return fact


def share_of_board(test, least, what):
    def fact(p):
        pixels = p.box(*BOARD, step=6)
        share = sum(1 for c in pixels if test(c)) / len(pixels)
        if share < least:
            return f'{what}: {share:.1%} of the board, expected at least {least:.0%}'
        return None
    return fact


def rings_between_rows(present):
    """The Ehrenstein room's Orbison rings (light arcs on the dark ground) in
    the band between the two rows of figures, where nothing else is drawn;
    absent when `present` is false."""
    def fact(p):
        pixels = p.box(0, 300, BOARD[2], 420, step=2)
        share = sum(1 for c in pixels if luma(c) > 100) / len(pixels)
        if present and share < 0.02:
            return f'no rings between the rows: {share:.1%} light pixels'
        if not present and share > 0.001:
            return f'rings between the rows without their flag: {share:.1%} light pixels'
        return None
    return fact


# The tiles whose preview is line work drawn on the tiles' shared face: the
# size, line and contour puzzles. The others (checker shadow and Cornsweet
# among them, whose previews are near-equal greys on purpose) fill their face
# with a picture of their own.
LINE_WORK_TILES = ('MullerLyer', 'Ebbinghaus', 'TLine', 'Ponzo', 'Jastrow',
                   'Zollner', 'Poggendorff', 'CafeWall', 'IllusoryContour', 'Ehrenstein')


def relative_luminance(c):
    """The relative luminance of an sRGB colour, 0 (black) to 1 (white)."""
    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in c[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """The contrast ratio of two colours, 1 (the same) to 21 (black and white)."""
    la, lb = relative_luminance(a), relative_luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def level_tiles(side_b, leave_out=()):
    """Every level's tile is drawn: around its place the most common colour
    is the tile's face, not the window's most common colour (the cubes
    behind the grid), and at least 3% of it is line work: on a line-work
    tile pixels of a contrast ratio of at least 3:1 to the face, on the
    others pixels clearly lighter or darker than the face. Names every tile
    that falls short."""
    def fact(p):
        cubes, _ = most_common(p.box(0, 0, p.width, p.height, step=4))
        problems = []
        for room, (column, row, on_b) in TILES.items():
            if on_b != side_b or room in leave_out:
                continue
            x, y = tile(column, row, side_b)
            pixels = p.box(x - 30, y - 40, x + 30, y + 25)
            face, _ = most_common(pixels)
            if face == cubes:
                problems.append(f'no tile face at the {room} slot ({x}, {y}): mostly {face}')
            elif room in LINE_WORK_TILES:
                ratios = {c: contrast(c, face) for c in set(pixels)}
                lines = sum(1 for c in pixels if ratios[c] >= 3) / len(pixels)
                if lines < 0.03:
                    problems.append(f'the {room} tile ({x}, {y}) has no line work of 3:1 contrast on its face {face}: '
                                    f'{lines:.1%} of it, the best ratio {max(ratios.values()):.2f}:1')
            else:
                lines = sum(1 for c in pixels if abs(luma(c) - luma(face)) > 10) / len(pixels)
                if lines < 0.03:
                    problems.append(f'the {room} tile ({x}, {y}) has no line work on its face {face}: {lines:.1%}')
        return '; '.join(problems) or None
    return fact


# The bridges between the cubes: a slab of this slate grey on top (its darker
# side below it), drawn above the tiles; no tile's picture uses it.
BRIDGE_COLOUR = (0x6E, 0x74, 0x80)


def grid_cells(side_b):
    """The cells of a side's grid that hold a tile, as (column, row) -> the
    room or button; the Ultimate Shuffle button's picture stands 60 pixels
    above its cell."""
    cells = {(c, r): room for room, (c, r, on_b) in TILES.items() if on_b == side_b}
    cells[SIDE_TOGGLE] = 'SideToggle'
    cells[(4, 4) if side_b else (5, 3)] = 'UltimateShuffle' if side_b else 'Shuffle'
    return cells


def tile_centre(column, row, side_b):
    x, y = tile(column, row, side_b)
    return (x, y - 60) if side_b and (column, row) == (4, 4) else (x, y)


def bridges_clear_of_tiles(side_b):
    """No bridge lies across a tile's picture: inside every tile's picture
    (the tile's hexagon, 121 x 132, less 2 pixels) no 5 x 5 block is all of
    the bridges' colour (anti-aliased edges in the pictures make no such
    block). And the bridges are drawn: with every level beaten, each one
    that leads from a level to an occupied neighbour shows its colour in the
    middle of the gap it crosses (lower right, upper right, below the
    difficulty circles)."""
    def bridge_colour(c):
        return all(abs(a - b) <= 3 for a, b in zip(c, BRIDGE_COLOUR))

    def fact(p):
        cells = grid_cells(side_b)
        problems = []
        for (column, row), room in cells.items():
            cx, cy = tile_centre(column, row, side_b)
            solid = 0
            for y in range(cy - 64, cy + 65):
                for x in range(cx - 58, cx + 59):
                    if abs(y - cy) > 64 - abs(x - cx) / 2 or not 2 <= x < p.width - 2 or not 2 <= y < p.height - 2:
                        continue
                    if bridge_colour(p.at(x, y)) and all(bridge_colour(c) for c in p.box(x - 2, y - 2, x + 3, y + 3)):
                        solid += 1
            if solid:
                problems.append(f'a bridge across the {room} tile ({cx}, {cy}): {solid} pixels of solid bridge colour')
        for (column, row), room in cells.items():
            if room == 'SideToggle':  # a button, not a level of the save
                continue
            x, y = tile(column, row, side_b)
            for (dc, dr), (dx, dy), way in (((1, 1), (83, 41), 'lower right'), ((1, 0), (83, -42), 'upper right'),
                                            ((0, 1), (0, 92), 'down')):
                if (column + dc, row + dr) not in cells or not 0 <= y + dy < p.height:
                    continue
                seen = p.at(x + dx, y + dy)
                if not bridge_colour(seen):
                    problems.append(f'no bridge {way} of the {room} tile: ({x + dx}, {y + dy}) is {seen}')
        return '; '.join(problems) or None
    return fact


# The Hermann brightness test picture on the open settings panel (184 x 186,
# grey bars 24 wide across its middle).
HERMANN_TEST = (980, 40, 1164, 226)


def hermann_test_whole(p):
    x0, y0, x1, y1 = HERMANN_TEST
    for x, y in ((x0 + 4, y0 + 4), (x1 - 5, y0 + 4), (x0 + 4, y1 - 5), (x1 - 5, y1 - 5)):
        if max(p.at(x, y)) > 24:
            return f'Hermann test corner ({x}, {y}) is {p.at(x, y)}, expected black'
    for x, y in ((x0 + 40, y0 + 93), (x0 + 92, y0 + 20), (x0 + 92, y1 - 20), (x1 - 40, y0 + 93)):
        if not 96 <= luma(p.at(x, y)) <= 160:
            return f'Hermann test bar ({x}, {y}) is {p.at(x, y)}, expected grey'
    return None


def colour_at(x, y, test, what):
    def fact(p):
        c = p.at(x, y)
        return None if test(c) else f'({x}, {y}) is {c}, expected {what}'
    return fact


def finish_background(present):
    """The checker-shadow room's finish background: a checker of 64-pixel
    cells in two greys (luma 96 and 160), each covering a good part of the
    board; `present` false: neither grey covers more than a trace."""
    def fact(p):
        pixels = p.box(*BOARD, step=6)
        grey = [luma(c) for c in pixels if max(c) - min(c) < 8]
        dark = sum(1 for v in grey if abs(v - 96) <= 10) / len(pixels)
        light = sum(1 for v in grey if abs(v - 160) <= 10) / len(pixels)
        if present and min(dark, light) < 0.25:
            return f'no finish background: its greys cover {dark:.1%} and {light:.1%} of the board'
        if not present and max(dark, light) > 0.05:
            return f'a finish background before the win: its greys cover {dark:.1%} and {light:.1%} of the board'
        return None
    return fact


def track(count, stage):
    """The difficulty track at the right edge: `count` circles 50 pixels
    apart, centred on the window's middle; those of the stages before
    `stage` filled grey, the current one (its points pie, empty) and the
    later ones black, and no circle a step beyond either end."""
    def fact(p):
        x, top = 1240, 360 - (count - 1) * 25
        for i in range(count):
            y = top + 50 * i
            if i < stage - 1:
                c = p.at(x, y)
                if not (110 <= luma(c) <= 150 and max(c) - min(c) < 12):
                    return f'track circle {i + 1} ({x}, {y}) is {c}, expected the grey of a beaten stage'
            elif luma(p.at(x, y - 10)) > 16:
                return f'track circle {i + 1} ({x}, {y - 10}) is {p.at(x, y - 10)}, expected dark'
        for y in (top - 50, top + 50 * count):
            if luma(p.at(x, y)) <= 16:
                return f'a track circle too many at ({x}, {y}): {p.at(x, y)}'
        return None
    return fact


def ring_blue(c):
    return c[2] > 150 and c[2] > c[0] + 70 and c[2] > c[1] + 40


def moving_rings(present):
    """The Ultimate Shuffle's two blue moving rings (ring 78 in radius, 12
    thick): together at least half a percent of the board, or, when
    `present` is false, no more than a trace of their blue."""
    def fact(p):
        pixels = p.box(*BOARD, step=3)
        share = sum(1 for c in pixels if ring_blue(c)) / len(pixels)
        if present and share < 0.005:
            return f'no moving rings: their blue covers {share:.2%} of the board'
        if not present and share > 0.0005:
            return f'moving rings where none belong: their blue covers {share:.2%} of the board'
        return None
    return fact


def blocker_orb(x, y):
    """The blocker orb on the pointer at (x, y): a black disc of radius 95
    with a white rim out to 100, centred 5 pixels right of and below it."""
    import math
    cx, cy = x + 5, y + 5

    def fact(p):
        dark = rim = 0
        for k in range(16):
            a = 2 * math.pi * k / 16
            if luma(p.at(round(cx + 60 * math.cos(a)), round(cy + 60 * math.sin(a)))) < 20:
                dark += 1
            ray = [p.at(round(cx + r * math.cos(a)), round(cy + r * math.sin(a))) for r in (96, 97, 98, 99)]
            if max(luma(c) for c in ray) > 200:
                rim += 1
        if dark < 14 or rim < 14:
            return f'no blocker orb at ({cx}, {cy}): {dark} of 16 points dark inside, {rim} of 16 on a white rim'
        return None
    return fact


def flashlight(p):
    """The flashlight: the ground (the board's most common colour) is dimmed
    and covers most of the board, and the light shows a patch of it up to
    more than half as bright again (a lit ground the dark overlay leaves
    out)."""
    pixels = p.box(*BOARD, step=4)
    ground, share = most_common(pixels)
    g = luma(ground)
    lit = sum(1 for c in pixels if g + 12 <= luma(c) <= 2.5 * g + 12 and max(c) - min(c) < 12) / len(pixels)
    if share < 0.4 or lit < 0.005:
        return f'no flashlight: the ground {ground} covers {share:.0%}, a lit patch of it {lit:.2%} of the board'
    return None


def bars(period, width):
    """The jail bars: vertical bars `width` wide every `period` pixels, dark
    over the whole height of the board: such columns repeat a period on and
    not half a period on."""
    def fact(p):
        columns = [all(luma(p.at(x, y)) < 50 for y in range(8, 712, 16)) for x in range(BOARD[2])]
        dark = [x for x in range(BOARD[2] - period) if columns[x]]
        share = len(dark) / BOARD[2]
        repeated = sum(1 for x in dark if columns[x + period]) / max(1, len(dark))
        halfway = sum(1 for x in dark if columns[x + period // 2]) / max(1, len(dark))
        expected = width / period
        if not (0.6 * expected <= share <= 1.6 * expected) or repeated < 0.6 or halfway > 0.2:
            return (f'no bars every {period} pixels: {share:.0%} of the columns dark top to bottom, '
                    f'{repeated:.0%} of them again {period} on, {halfway:.0%} {period // 2} on')
        return None
    return fact


# The anomalous-motion room's circles: 11 columns, 108 pixels apart from x
# 56, in 5 rows 116 apart from y 128 (gamedata/rooms/AnomalousMotion.json).
ANOMALOUS_CIRCLES = [(56 + 108 * c, 128 + 116 * r) for r in range(5) for c in range(11)]

# The two luminance orders of a peripheral-drift ring, as ranks from darkest
# (0) to lightest (3) in turn along it: black, dark, white, light, or the
# same backwards; any starting point.
DRIFT_ORDERS = {tuple((0, 1, 3, 2)[(i + k) % 4] for i in range(4)) for k in range(4)} | \
    {tuple((0, 2, 3, 1)[(i + k) % 4] for i in range(4)) for k in range(4)}


def drift_cycles(p, cx, cy, radius):
    """How many times in a row the circle of `radius` about (cx, cy) passes
    through four clearly different luminance levels in a peripheral-drift
    order (black, dark, white, light, again and again, either way round),
    each level at the same brightness as in the turn before (within a few
    steps of luma, or a fifth of the turn's range under a dimming overlay).
    Flat stretches shorter than three pixels (edges) do not count."""
    import math
    n = 720
    values, last = [], None
    for k in range(n):
        a = 2 * math.pi * k / n
        x, y = math.floor(cx + radius * math.cos(a)), math.floor(cy + radius * math.sin(a))
        if not (0 <= x < p.width and 0 <= y < p.height):
            return 0
        if (x, y) != last:
            values.append(luma(p.at(x, y)))
        last = (x, y)
    # Start at the sharpest edge, so that no flat stretch wraps round.
    start = max(range(len(values)), key=lambda k: abs(values[k] - values[k - 1]))
    values = values[start:] + values[:start]
    # Flat stretches: at least 3 pixels in a row within 12 steps of luma
    # (the blended pixel of an edge between black and light grey has the
    # luma of dark grey, but it is only one or two pixels long).
    tolerance, least_run = 12, 3
    levels, run = [], [values[0]]
    for v in values[1:] + [None]:
        if v is not None and max(run + [v]) - min(run + [v]) <= tolerance:
            run.append(v)
            continue
        if len(run) >= least_run:
            mean = sum(run) / len(run)
            if levels and abs(levels[-1] - mean) <= tolerance:
                levels[-1] = (levels[-1] + mean) / 2
            else:
                levels.append(mean)
        run = [v]
    best = 0
    for offset in range(4):
        streak, before = 0, None
        for k in range(offset, len(levels) - 3, 4):
            turn = levels[k:k + 4]
            ranks = tuple(sorted(range(4), key=lambda i: turn[i]).index(i) for i in range(4))
            ordered = sorted(turn)
            if ranks not in DRIFT_ORDERS or min(b - a for a, b in zip(ordered, ordered[1:])) < 16:
                streak, before = 0, None
                continue
            spread = ordered[-1] - ordered[0]
            again = before is not None and ranks == before[0] and \
                all(abs(a - b) <= max(12, spread / 5) for a, b in zip(turn, before[1]))
            streak = streak + 1 if again else 1
            before = (ranks, turn)
            best = max(best, streak)
    return best


def peripheral_drift(radius, turns, share):
    """The anomalous-motion circles are peripheral-drift pictures: on the
    circle of `radius` about a circle's centre (found once for the whole
    grid, which may have bobbed up or down), at least `turns` turns of the
    drift order; so on at least `share` of the circles wholly on the board.
    Plain rings, two-tone or colour-only patterns never meet it."""
    def fact(p):
        centres = [(x, y) for x, y in ANOMALOUS_CIRCLES if x + radius < BOARD[2]]
        # The grid's shift: among the shifts at which the most of three of
        # its circles show the turns (first every 4 pixels, then each pixel
        # near the best: a circle a few pixels off its centre still shows
        # them), the middle one.
        references = [centres[len(centres) // 2], centres[len(centres) // 3], centres[2 * len(centres) // 3]]

        def score(dy):
            counts = [drift_cycles(p, x, y + dy, radius) for x, y in references]
            return sum(1 for c in counts if c >= turns), sum(min(c, turns) for c in counts)

        coarse = {dy: score(dy) for dy in range(-80, 81, 4)}
        near = max(coarse, key=lambda dy: (coarse[dy], -abs(dy)))
        scores = {dy: coarse.get(dy) or score(dy) for dy in range(near - 6, near + 7)}
        top = max(scores.values())
        if top[0] == 0:
            most = max(drift_cycles(p, x, y + near, radius) for x, y in references)
            return (f'no peripheral-drift circle: round a circle at most {most} turn(s) of black, dark, white, '
                    f'light, expected {turns}')
        best = [dy for dy in sorted(scores) if scores[dy] == top]
        shift = best[len(best) // 2]
        counts = [drift_cycles(p, x, y + shift, radius) for x, y in centres]
        good = sum(1 for c in counts if c >= turns)
        if good < share * len(centres):
            return (f'{good} of {len(centres)} circles (moved {shift} pixels down) show {turns} turns of black, '
                    f'dark, white, light, expected {share:.0%}; turns: {counts}')
        return None
    return fact


def white_line_near(x0, x1, y0, y1):
    """Every row from y0 to y1 holds a white pixel between x0 and x1 (a
    vertical edge of a frame)."""
    def fact(p):
        for y in range(y0, y1):
            if not any(min(c) > 200 for c in p.row(y, x0, x1)):
                return f'no white frame edge between x {x0} and {x1} in row {y}'
        return None
    return fact


def frame_grey(c):
    """The grey of a slider's focus frame on the black backdrop."""
    return max(c) - min(c) < 12 and 110 <= luma(c) <= 150


def grey_run(pixels):
    """The longest run of frame grey in a row of pixels, as (start, end)."""
    best, start = (0, -1), None
    for i, c in enumerate(pixels + [(0, 0, 0)]):
        if frame_grey(c):
            start = i if start is None else start
        elif start is not None:
            if i - start > best[1] - best[0] + 1:
                best = (start, i - 1)
            start = None
    return best


def slider_frame(p):
    """The hovered slider's focus frame is a whole rectangle inside the
    window that crosses nothing: its top and bottom edges (grey rows of at
    least 500 pixels, longer than any slider's track) start and end at the
    same columns, its sides join them, and two pixels outside it all round,
    still inside the window, lies only the black backdrop."""
    rows = []
    for y in range(p.height):
        x0, x1 = grey_run(p.row(y))
        if x1 - x0 + 1 >= 500:
            rows.append((y, x0, x1))
    if not rows:
        return 'no slider frame: no grey edge of 500 pixels or more'
    top, bottom = rows[0], rows[-1]
    if bottom[0] - top[0] < 20 or abs(top[1] - bottom[1]) > 2 or abs(top[2] - bottom[2]) > 2:
        return (f'the slider frame does not close inside the window: its grey edges are the rows '
                f'{[r[0] for r in rows]}, from x {top[1]} to {top[2]}')
    y0, y1, x0, x1 = top[0], bottom[0], top[1], top[2]
    for x in (x0, x1):
        side = sum(1 for y in range(y0, y1 + 1) if frame_grey(p.at(x, y)))
        if side < 0.9 * (y1 - y0 + 1):
            return f'the slider frame ({x0}, {y0}) to ({x1}, {y1}) has no side at x {x}'
    if x0 < 2 or y0 < 2 or x1 > p.width - 3 or y1 > p.height - 3:
        return f'the slider frame ({x0}, {y0}) to ({x1}, {y1}) touches the edge of the window'
    ring = [(x, y) for x in range(x0 - 2, x1 + 3) for y in (y0 - 2, y1 + 2)] + \
        [(x, y) for y in range(y0 - 2, y1 + 3) for x in (x0 - 2, x1 + 2)]
    lit = [(x, y) for x, y in ring if max(p.at(x, y)) > 40]
    if lit:
        x, y = lit[0]
        return (f'the slider frame ({x0}, {y0}) to ({x1}, {y1}) crosses something: {len(lit)} pixels lit '
                f'just outside it, the first ({x}, {y}) {p.at(x, y)}')
    return None


def watermark_above_labels(p):
    """The GIF run's watermark (the half-size logo at (135, 655), white at
    0.7 over the dark room: light grey) ends above the figures' number
    labels, whose glyphs start at y = 678: no row from 675 down holds a run
    of the logo's grey across it (a label's anti-aliased edge holds a few
    such pixels, a line of the logo's letters dozens), and a row above the
    labels does (the logo is there)."""
    def grey(c):
        return 140 <= luma(c) <= 215 and max(c) - min(c) < 24

    def count(y):
        return sum(1 for c in p.row(y, 10, 270) if grey(c))
    low = [(y, n) for y in range(675, 700) if (n := count(y)) >= 20]
    if low:
        y, n = low[0]
        return f'the watermark reaches the labels: {n} of its grey pixels in row {y} (x 10 to 270)'
    if max(count(y) for y in range(625, 675)) < 20:
        return 'no watermark above the labels'
    return None


def dark_box(x0, y0, x1, y1, what):
    """Nothing drawn in the box: every pixel of it near black."""
    def fact(p):
        lit = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if max(p.at(x, y)) > 40]
        if lit:
            x, y = lit[0]
            return f'{what}: {len(lit)} pixels lit in ({x0}, {y0}) to ({x1}, {y1}), the first ({x}, {y}) {p.at(x, y)}'
        return None
    return fact


FACTS = {
    # The warning: the yellow triangle and black text on white.
    'warning': [drawn, colour_at(265, 625, lambda c: c[0] > 200 and c[1] > 150 and c[2] < 80, 'warning yellow'),
                colour_at(20, 20, lambda c: min(c) > 240, 'white')],
    # The title: the dark band across the middle over the puzzle behind.
    'title': [drawn, colour_at(40, 360, lambda c: max(c) < 48, 'the dark title band')],
    'levelselect_a': [drawn, level_tiles(False), bridges_clear_of_tiles(False)],
    'levelselect_b': [drawn, level_tiles(True), bridges_clear_of_tiles(True)],
    # The settings panel on its black backdrop; the Hermann brightness test
    # picture is seen whole (black corners, grey bars), apart from the
    # labelled white disc below it.
    'settings': [drawn, colour_at(20, 700, lambda c: max(c) < 16, 'the black backdrop'),
                 hermann_test_whole, colour_at(1080, 340, lambda c: min(c) > 240, 'the white disc'),
                 # Nothing runs past the right edge (the largest Ebbinghaus
                 # preview), and the colour squares end above the toggle row.
                 dark_box(1272, 440, 1280, 680, 'the right edge of the panel'),
                 dark_box(80, 641, 720, 644, 'between the colour squares and the toggle row')],
    # Each slider of the panel, hovered, shows its frame round itself.
    **{f'settings_{name}': [slider_frame] for name in PANEL_SLIDERS},
    'credits': [drawn],
    # The GIF run of the Müller-Lyer puzzles: the watermark clear of the
    # figures' number labels.
    'MullerLyer_replay': [drawn, watermark_above_labels],
    'keymap': [drawn],
    'endscreen': [drawn],
    'tutorial': [drawn],
    # Checker shadow: flag 2 scrolls the grey diagonal stripes behind the
    # squares, flag 3 shows the dark radial background, flag 4 lays the
    # vertical blocker stripes over everything.
    'CheckerShadow_flag2': [stripes_across((20, 360, 700), 120, 136, 20)],
    'CheckerShadow_flag3': [share_of_board(lambda c: luma(c) < 200, 0.4, 'radial background')],
    'CheckerShadow_flag4': [stripes_across((20, 360, 700), 110, 180, 16)],
    # The finish background is hidden until the win, fades in after it and
    # is gone again in the next difficulty.
    'CheckerShadow_base': [finish_background(False)],
    'CheckerShadow_won': [finish_background(True), stripes_across((20, 700), 112, 144, 14)],
    'CheckerShadow_next': [drawn, finish_background(False), track(5, 2)],
    # Between two difficulties: the cover black, the two answers in their
    # white frames (take a break left of continue) with their icons, the
    # difficulty slider's bar above them.
    'prompts': [colour_at(20, 700, lambda c: max(c) < 16, 'the black cover'),
                colour_at(1260, 20, lambda c: max(c) < 16, 'the black cover'),
                white_line_near(872, 889, 260, 320), white_line_near(992, 1009, 260, 320),
                white_line_near(702, 719, 260, 320), white_line_near(822, 839, 260, 320),
                colour_at(912, 290, lambda c: c[1] > c[0] + 40 and c[1] > c[2] + 40, 'the green continue icon'),
                colour_at(745, 290, lambda c: c[0] > 120 and c[0] > c[2] + 60, 'the brown take-a-break icon'),
                colour_at(520, 80, lambda c: 90 <= luma(c) <= 170, 'the grey slider bar'),
                # The emblem on the cover stays clear of the frames' lower edges.
                dark_box(700, 357, 1010, 363, 'the emblem under the prompt frames')],
    # Shuffle, stage 1, in the checker room: the scrolling background of
    # difficulty 3, and the track of the shuffle's five stages.
    'Shuffle': [drawn, stripes_across((20, 360, 700), 120, 136, 20), track(5, 1)],
    # Ultimate Shuffle: six stages on the track, and the distraction object
    # of each stage: the moving rings, the blocker orb on the pointer, the
    # flashlight, the jail bars (stage 5's switches flags on a timer and
    # stage 6 has none).
    'UltimateShuffle_stage1': [drawn, track(6, 1), moving_rings(True)],
    'UltimateShuffle_stage2': [drawn, track(6, 2), moving_rings(False), blocker_orb(*ORB_POINTER)],
    'UltimateShuffle_stage3': [drawn, track(6, 3), moving_rings(False), flashlight],
    'UltimateShuffle_stage4': [drawn, track(6, 4), moving_rings(False), bars(40, 12)],
    'UltimateShuffle_stage5': [drawn, track(6, 5), moving_rings(False)],
    'UltimateShuffle_stage6': [drawn, track(6, 6), moving_rings(False)],
    # Ehrenstein: the rings come with flags 3 and 4 only.
    'Ehrenstein_base': [rings_between_rows(False)],
    'Ehrenstein_flag3': [rings_between_rows(True)],
    'Ehrenstein_flag4': [rings_between_rows(True)],
    'Ehrenstein_flag5': [rings_between_rows(False)],
}

# Anomalous motion: the circles are peripheral-drift pictures under every
# flag (turned, in their second look, bobbed, under the flashlight).
for _name in ['AnomalousMotion_base'] + [f'AnomalousMotion_flag{f}' for f in FLAGS]:
    FACTS[_name] = [peripheral_drift(42.5, 8, 0.9)]

# Every puzzle picture is drawn.
for _room in TILES:
    for _name in [f'{_room}_base'] + [f'{_room}_flag{f}' for f in FLAGS]:
        FACTS.setdefault(_name, []).insert(0, drawn)
