"""The road through the game's rooms, shard by shard, and what each room's
picture must show (see drive.py).

Steps here are game steps at 60 a second. The level select's buttons stand
on an isometric grid: column i, row j at (343 + 166 i, y0 + 166 j - 83 i),
y0 316 on side A and 276 on side B (game/levels/level_table.cpp).
"""

# Virtual key codes.
VK_ESCAPE, VK_CONTROL, VK_F3, VK_F4, VK_F8 = 27, 17, 114, 115, 119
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


def to_side_b(plan):
    plan.click(*tile(*SIDE_TOGGLE))
    plan.shot('levelselect_b', after=120)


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


def shard_menus(plan):
    """The level select's screens (settings, credits), the key map, side B
    and the end screen."""
    boot(plan)
    plan.click(70, 70)
    plan.shot('settings', after=60)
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


def puzzles_shard(*names):
    def fill(plan):
        boot(plan, pictures=False)
        if TILES[names[0]][2]:
            to_side_b(plan)
        for name in names:
            puzzle(plan, name)
    return fill


SHARDS = {
    'menus': shard_menus,
    'tutorial': shard_tutorial,
    'side_a1': puzzles_shard('CheckerShadow', 'ColorContrast', 'Ebbinghaus'),
    'side_a2': puzzles_shard('MullerLyer', 'HermannGrid', 'Zollner'),
    'side_a3': puzzles_shard('TLine', 'AnomalousMotion'),
    'side_a4': puzzles_shard('Ponzo', 'IllusoryContour'),
    'side_b1': puzzles_shard('Ehrenstein', 'Watercolor', 'Poggendorff'),
    'side_b2': puzzles_shard('Cornsweet', 'FlashLag', 'Jastrow'),
    'side_b3': puzzles_shard('Munker', 'CafeWall'),
}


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


def level_tiles(side_b, leave_out=()):
    """Every level's tile is drawn: around its place the most common colour
    is the tile's face, not the window's most common colour (the cubes
    behind the grid), and at least 3% of it is line work clearly lighter or
    darker than that face."""
    def fact(p):
        cubes, _ = most_common(p.box(0, 0, p.width, p.height, step=4))
        for room, (column, row, on_b) in TILES.items():
            if on_b != side_b or room in leave_out:
                continue
            x, y = tile(column, row, side_b)
            pixels = p.box(x - 30, y - 40, x + 30, y + 25)
            face, _ = most_common(pixels)
            if face == cubes:
                return f'no tile face at the {room} slot ({x}, {y}): mostly {face}'
            lines = sum(1 for c in pixels if abs(luma(c) - luma(face)) > 10) / len(pixels)
            if lines < 0.03:
                return f'the {room} tile ({x}, {y}) has no line work on its face {face}: {lines:.1%}'
        return None
    return fact


def colour_at(x, y, test, what):
    def fact(p):
        c = p.at(x, y)
        return None if test(c) else f'({x}, {y}) is {c}, expected {what}'
    return fact


FACTS = {
    # The warning: the yellow triangle and black text on white.
    'warning': [drawn, colour_at(265, 625, lambda c: c[0] > 200 and c[1] > 150 and c[2] < 80, 'warning yellow'),
                colour_at(20, 20, lambda c: min(c) > 240, 'white')],
    # The title: the dark band across the middle over the puzzle behind.
    'title': [drawn, colour_at(40, 360, lambda c: max(c) < 48, 'the dark title band')],
    # The checker-shadow tile is left out until it is built.
    'levelselect_a': [drawn, level_tiles(False, leave_out=('CheckerShadow',))],
    'levelselect_b': [drawn, level_tiles(True)],
    'settings': [drawn],
    'credits': [drawn],
    'keymap': [drawn],
    'endscreen': [drawn],
    'tutorial': [drawn],
    # Checker shadow: flag 2 scrolls the grey diagonal stripes behind the
    # squares, flag 3 shows the dark radial background, flag 4 lays the
    # vertical blocker stripes over everything.
    'CheckerShadow_flag2': [stripes_across((20, 360, 700), 120, 136, 20)],
    'CheckerShadow_flag3': [share_of_board(lambda c: luma(c) < 200, 0.4, 'radial background')],
    'CheckerShadow_flag4': [stripes_across((20, 360, 700), 110, 180, 16)],
    # Ehrenstein: the rings come with flags 3 and 4 only.
    'Ehrenstein_base': [rings_between_rows(False)],
    'Ehrenstein_flag3': [rings_between_rows(True)],
    'Ehrenstein_flag4': [rings_between_rows(True)],
    'Ehrenstein_flag5': [rings_between_rows(False)],
}

# Every puzzle picture is drawn.
for _room in TILES:
    for _name in [f'{_room}_base'] + [f'{_room}_flag{f}' for f in FLAGS]:
        FACTS.setdefault(_name, []).insert(0, drawn)
