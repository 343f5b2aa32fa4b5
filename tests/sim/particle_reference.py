#!/usr/bin/env python3
"""Works out the particle table that tests/sim/particle_update_test.cpp
checks, from the rules of particle creation and of one system step written
out again here, independently of the engine's code: the shared WELL512
generator, random values between limits, colours, the life pass with death
and step spawns, compaction and motion. Single precision is emulated by
rounding every float result through struct.

Run it and paste its output into the test's table when the scenario
changes.
"""
import math
import struct

MASK32 = 0xFFFFFFFF


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Well512:
    def __init__(self, seed):
        x = seed & MASK32
        self.s = []
        for _ in range(16):
            x = (x * 214013 + 2531011) & MASK32
            signed = x - (1 << 32) if x & 0x80000000 else x
            x = (signed >> 16) & 0x7FFFFFFF
            self.s.append(x)
        self.i = 0

    def next(self):
        s, i = self.s, self.i
        a = s[i]
        c = s[(i + 13) & 15]
        b = (a ^ c ^ (a << 16) ^ (c << 15)) & MASK32
        c = s[(i + 9) & 15]
        c ^= c >> 11
        a = (b ^ c) & MASK32
        s[i] = a
        d = (a ^ ((a << 5) & 0xDA442D24)) & MASK32
        i = (i + 15) & 15
        self.i = i
        a = s[i]
        s[i] = (a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28)) & MASK32
        return s[i]

    def real(self, x=1.0):
        r = self.next() * (1.0 / 4294967296.0)
        return r if x == 1.0 else r * x

    def int(self, n):
        return self.next() % abs(n)


G = Well512(42)


def between(a, b):
    d = f32(b - a)
    if not d > 0:
        return a
    return f32(a + d * G.real())


def trunc(v):
    return int(math.trunc(v))


# Type A: life 3..6, speed 1..3, direction 0..180, red 0..255, green 100,
# blue 50..150, alphas 1 -> 0, death 2 of B, step -2 of B.
# Type B: life 2, speed 0, colour 0x00FF00.
TYPES = {
    "A": dict(life=(3, 6), speed=(1.0, 3.0), dir=(0.0, 180.0), rgb=((0, 255), (100, 100), (50, 150)),
              alpha=(1.0, 0.5, 0.0), death=(2, "B"), step=(-2, "B")),
    "B": dict(life=(2, 2), speed=(0.0, 0.0), dir=(0.0, 0.0), colour=0x00FF00, alpha=(1.0, 1.0, 1.0),
              death=(0, None), step=(0, None)),
}


def make(kind, x, y):
    t = TYPES[kind]
    p = dict(kind=kind, alive=True, x=f32(x), y=f32(y), age=0)
    p["speed"] = between(*t["speed"])
    p["dir"] = between(*t["dir"])
    # orientation 0..0: no draw
    p["life"] = trunc(between(f32(t["life"][0]), f32(t["life"][1])))
    if "rgb" in t:
        r = trunc(between(*map(float, t["rgb"][0])))
        g = trunc(between(*map(float, t["rgb"][1])))
        b = trunc(between(*map(float, t["rgb"][2])))
        p["colour"] = (r & 255) | (g & 255) << 8 | (b & 255) << 16
    else:
        p["colour"] = t["colour"]
    p["alpha"] = t["alpha"][0]
    # size 1..1: no draw; no random start frame
    p["random"] = G.int(100000)
    return p


def one_in(n):
    return int(abs(n) * G.real()) == 0


def step(ps):
    i = 0
    while i < len(ps):
        p = ps[i]
        t = TYPES[p["kind"]]
        p["age"] += 1
        if p["age"] >= p["life"]:
            p["alive"] = False
            n, kind = t["death"]
            if n > 0:
                ps.extend(make(kind, p["x"], p["y"]) for _ in range(n))
            elif n < 0 and one_in(n):
                ps.append(make(kind, p["x"], p["y"]))
        n, kind = t["step"]
        if p["alive"] and n != 0:
            if n < 0:
                if one_in(n):
                    ps.append(make(kind, p["x"], p["y"]))
            else:
                ps.extend(make(kind, p["x"], p["y"]) for _ in range(n))
        i += 1
    ps[:] = [p for p in ps if p["alive"]]
    for p in ps:
        rad = f32(f32(p["dir"] * f32(3.1415927)) / 180.0)
        p["x"] = f32(p["x"] + f32(f32(math.cos(rad)) * p["speed"]))
        p["y"] = f32(p["y"] - f32(f32(math.sin(rad)) * p["speed"]))
        a = TYPES[p["kind"]]["alpha"]
        t = 1.0 if p["life"] < 1 else f32(f32(2.0 * p["age"]) / p["life"])
        p["alpha"] = f32((1 - t) * a[0] + t * a[1]) if t < 1 else f32((2 - t) * a[1] + (t - 1) * a[2])


ps = [make("A", 100.0, 50.0) for _ in range(3)]
for n in range(1, 5):
    step(ps)
    print(f"// after step {n}: {len(ps)} particles")
    for p in ps:
        print(f'{{{n}, \'{p["kind"]}\', {p["x"]:.4f}f, {p["y"]:.4f}f, 0x{p["colour"]:06X}u, {p["alpha"]:.4f}f}},')
print(f"// next draw {G.next()}")
