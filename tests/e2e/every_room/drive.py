#!/usr/bin/env python3
"""Every room of the shipped game, as drawn, checked at chosen pixels.

One shard is one run of the real runner on the packed game under its own
virtual X server, unpaced and with a fixed seed, its input played back from a
recording made here, step by step ("-playback"), so that the same step always
sees the same room in the same state. The runner saves the window of chosen
frames (RUNNER_TEST_SCREENSHOTS); each picture is checked against the facts
listed for its room (rooms.py) and copied, named after its room, into the
folder given, for a person to look through.

The check counts steps, not seconds: every picture is taken at its step
however slowly the machine runs. The one time limit is a guard against a
hung runner (EVERY_ROOM_GUARD_SECONDS, 1800 by default; CTest passes the
number it also builds its TIMEOUT from, tests/e2e/CMakeLists.txt).

usage: drive.py <runner> <gamepack> <gamedata dir> <temp base> <shard> [<picture folder>]
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GUARD_SECONDS = int(os.environ.get('EVERY_ROOM_GUARD_SECONDS') or 1800)
sys.path.insert(0, HERE)
import rooms  # noqa: E402

# The layout of one input record (engine/runner/input_record.h): the step
# state's fields from the last character to the mouse y, little-endian.
RECORD_SIZE = 5086
OFF_LAST_KEY = 4 + 1025 * 4
OFF_CURRENT_KEY = OFF_LAST_KEY + 4
OFF_KEY_HELD = OFF_CURRENT_KEY + 4
OFF_KEY_RELEASED = OFF_KEY_HELD + 256
OFF_KEY_PRESSED = OFF_KEY_RELEASED + 256
OFF_LAST_BUTTON = OFF_KEY_PRESSED + 256
OFF_CURRENT_BUTTON = OFF_LAST_BUTTON + 40
OFF_BUTTON_HELD = OFF_CURRENT_BUTTON + 40
OFF_BUTTON_RELEASED = OFF_BUTTON_HELD + 30
OFF_BUTTON_PRESSED = OFF_BUTTON_RELEASED + 30
OFF_MOUSE_X = RECORD_SIZE - 8
OFF_MOUSE_Y = RECORD_SIZE - 4


class Plan:
    """Input by step and the steps to take pictures of. Steps count from 1,
    as the runner counts its frames; step n plays record n."""

    def __init__(self):
        self.step = 1
        self.holds = []  # (first step, last step, key)
        self.buttons = []  # (first step, last step)
        self.mouse = [(1, 640, 360)]  # (from step, x, y)
        self.shots = []  # (step, name)

    def wait(self, steps):
        self.step += steps

    def key(self, code, steps=3, with_keys=()):
        """Holds `code` (and `with_keys`, from a step before to a step after)
        for `steps` steps, then waits as long again."""
        for k in with_keys:
            self.holds.append((self.step, self.step + steps + 1, k))
        self.holds.append((self.step + 1, self.step + steps, code))
        self.step += 2 * steps + 2

    def hold(self, code, steps):
        """Holds `code` from the next step for `steps` steps without moving
        on, so that pictures can be taken while it is held."""
        self.holds.append((self.step + 1, self.step + steps, code))

    def point(self, x, y, settle=4):
        self.mouse.append((self.step, x, y))
        self.step += settle

    def click(self, x, y):
        """Moves the pointer there (from a little aside, so the game takes
        the pointer for its input), then presses and releases the left
        button a few steps apart."""
        self.point(x - 6, y - 3)
        self.point(x, y)
        self.buttons.append((self.step, self.step + 3))
        self.step += 8

    def shot(self, name, after=0):
        self.step += after
        self.shots.append((self.step, name))
        self.step += 1

    def records(self):
        out = bytearray()
        held_before = set()
        button_before = False
        x = y = 0
        mouse = sorted(self.mouse)
        mi = 0
        last_key = 0
        for step in range(1, self.step + 1):
            rec = bytearray(RECORD_SIZE)
            held = {k for (a, b, k) in self.holds if a <= step <= b}
            for k in held:
                rec[OFF_KEY_HELD + k] = 1
            for k in held - held_before:
                rec[OFF_KEY_PRESSED + k] = 1
                last_key = k
            for k in held_before - held:
                rec[OFF_KEY_RELEASED + k] = 1
            struct.pack_into('<i', rec, OFF_LAST_KEY, last_key)
            struct.pack_into('<i', rec, OFF_CURRENT_KEY, max(held) if held else 0)
            button = any(a <= step <= b for (a, b) in self.buttons)
            if button:
                rec[OFF_BUTTON_HELD] = 1
                struct.pack_into('<i', rec, OFF_CURRENT_BUTTON, 1)
            if button and not button_before:
                rec[OFF_BUTTON_PRESSED] = 1
            if button_before and not button:
                rec[OFF_BUTTON_RELEASED] = 1
            struct.pack_into('<i', rec, OFF_LAST_BUTTON, 1 if (button or button_before) else 0)
            while mi < len(mouse) and mouse[mi][0] <= step:
                x, y = mouse[mi][1], mouse[mi][2]
                mi += 1
            struct.pack_into('<ii', rec, OFF_MOUSE_X, x, y)
            out += rec
            held_before, button_before = held, button
        return bytes(out)


def read_rgb(png):
    """The picture as (width, height, bytes of RGB rows)."""
    with open(png, 'rb') as f:
        w, h = struct.unpack('>II', f.read(24)[16:24])  # from the header chunk
    raw = subprocess.run(['convert', png, '-depth', '8', 'rgb:-'], check=True, capture_output=True).stdout
    return w, h, raw


def main():
    runner, gamepack, gamedata, base, shard = sys.argv[1:6]
    pictures = sys.argv[6] if len(sys.argv) > 6 else ''
    if shard not in rooms.SHARDS:
        print(f'FAIL: no shard named {shard}; shards: {" ".join(rooms.SHARDS)}')
        return 1
    base = os.path.abspath(base)
    os.makedirs(base, exist_ok=True)
    work = tempfile.mkdtemp(prefix=f'e2e_rooms_{shard}.', dir=base)
    try:
        return run(runner, gamepack, gamedata, work, shard, pictures)
    finally:
        if not os.environ.get('EVERY_ROOM_KEEP'):
            shutil.rmtree(work, ignore_errors=True)


def run(runner, gamepack, gamedata, work, shard, pictures):
    home = os.path.join(work, 'home')
    save = os.path.join(home, '.config', 'Quevora', 'user-default')
    os.makedirs(save)
    os.makedirs(os.path.join(work, 'assets'))
    os.makedirs(os.path.join(work, 'shots'))
    with open(os.path.join(HERE, 'save.ini')) as f:
        saved = rooms.save_for(shard, f.read())
    with open(os.path.join(save, 'save.ini'), 'w') as f:
        f.write(saved)
    try:
        os.link(runner, os.path.join(work, 'runner'))
    except OSError:
        shutil.copy(runner, os.path.join(work, 'runner'))
    if subprocess.run([gamepack, gamedata, os.path.join(work, 'assets', 'game.unx')],
                      stdout=subprocess.DEVNULL).returncode != 0:
        print('FAIL: gamepack')
        return 1

    plan = Plan()
    rooms.SHARDS[shard](plan)
    with open(os.path.join(work, 'input.rec'), 'wb') as f:
        f.write(plan.records())
    env = dict(os.environ, HOME=home, LIBGL_ALWAYS_SOFTWARE='1', RUNNER_TEST_SEED='7',
               RUNNER_TEST_NO_PACING='1', RUNNER_TEST_MAX_FRAMES=str(plan.step),
               RUNNER_TEST_DIALOG_ANSWER='1', RUNNER_TEST_SCREENSHOTS=os.path.join(work, 'shots'),
               RUNNER_TEST_SCREENSHOT_FRAMES=','.join(str(s) for s, _ in plan.shots))
    # The runner and its X server run in a session of their own, so that a
    # hung run is ended whole.
    with open(os.path.join(work, 'out'), 'wb') as out, open(os.path.join(work, 'err'), 'wb') as err:
        run = subprocess.Popen([os.path.join(HERE, '..', 'with_xvfb.sh'), './runner', '-playback', 'input.rec'],
                               cwd=work, env=env, stdout=out, stderr=err, start_new_session=True)
        try:
            rc = run.wait(timeout=GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            run.wait()
            rc = None
    log = open(os.path.join(work, 'out'), 'rb').read().decode('utf-8', 'replace')
    failures = []
    if rc is None:
        failures.append(f'the runner hung: still running after {GUARD_SECONDS} s '
                        f'({len(os.listdir(os.path.join(work, "shots")))} of {len(plan.shots)} pictures taken)')
    elif rc != 0:
        failures.append(f'the runner ended with {rc}')
    for line in log.splitlines():
        if 'ERROR' in line or line.startswith('Screenshot '):
            failures.append(f'the log says: {line}')

    if pictures:
        os.makedirs(pictures, exist_ok=True)
    for n, (step, name) in enumerate(plan.shots):
        png = os.path.join(work, 'shots', f'frame_{step}.png')
        if not os.path.exists(png):
            failures.append(f'{name}: no picture of step {step}')
            continue
        if pictures:
            shutil.copy(png, os.path.join(pictures, f'{shard}_{n:02d}_{name}.png'))
        picture = rooms.Picture(*read_rgb(png))
        for fact in rooms.FACTS.get(name, []):
            problem = fact(picture)
            if problem:
                failures.append(f'{name}: {problem}')

    road = ' '.join(line.split()[2] for line in log.splitlines() if line.startswith('STARTING ROOM: '))
    if rooms.ROADS.get(shard, '') not in road + ' ':
        failures.append(f'the road does not pass through {rooms.ROADS[shard].strip()}')
    if failures:
        print(f'FAIL: shard {shard}')
        for f in failures:
            print('  ' + f)
        print('road: ' + road)
        return 1
    print(f'PASS: shard {shard}, {len(plan.shots)} rooms, {plan.step} steps; road: {road}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
