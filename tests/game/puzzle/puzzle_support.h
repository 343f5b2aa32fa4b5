// Shared set-up of the puzzle-core tests: the game's start values of the
// globals the puzzle core reads (until the game controller makes them), a
// frame to read and write instance variables and to call scripts, and the
// checker-shadow room entered at a given seed, difficulty and score.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/game/harness/game_harness.h"

namespace puzzle_test {

inline double Num(const gs::Val& v) { return v.num().value(); }

// A frame outside any instance, for F.on(id), F.with(...) and F.script(...).
struct TestFrame {
    DVObjectBase* self = nullptr;
    DVObjectBase* other = nullptr;
    gs::Frame F{"puzzle_test", __LINE__, self, other};
};

// The ids of every instance of `object`, in instance_find order.
inline std::vector<int32_t> All(harness::GameHarness& h, int32_t object) { return h.All(object); }

// An instance variable of instance `id`, as a number.
template <typename Var>
double Get(int32_t id, Var var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}
template <typename Var>
void Set(int32_t id, Var var, double value) {
    TestFrame t;
    t.F.on(id).set(var, value);
}

struct Start {
    double points = 0;
    std::vector<int> flags = {0, 0, 0, 0, 0};
    double darkmode = 0;
    double debug = 0;
    double diffmultiplier = 1.25;
    double prevrandom = -1;
    double inputmethod = 0;  // 1: focus controls (a key press then switches nothing)
};

inline gs::Val Array(const std::vector<double>& values) {
    gs::Val a;
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = values[i];
    return a;
}

// The game controller's start values of the globals the puzzle core uses.
inline void SetStartGlobals(harness::GameHarness& h, const Start& s) {
    h.SetGlobal(v::points, s.points);
    h.SetGlobal(v::pointsperhit, 5);
    h.SetGlobal(v::pointspermiss, -1);
    h.SetGlobal(v::pointstowin, 25);
    h.SetGlobal(v::won, 0);
    h.SetGlobal(v::prevrandom, s.prevrandom);
    h.SetGlobal(v::shufflemode, 0);
    h.SetGlobal(v::shuffletype, -4);
    h.SetGlobal(v::endlessmode, 0);
    h.SetGlobal(v::level, 1);
    h.SetGlobal(v::blink, 0);
    h.SetGlobal(v::consecutivewins, 0);
    h.SetGlobal(v::infinitewins, 0);
    h.SetGlobal(v::difficultwins, 0);
    h.SetGlobal(v::diffmultiplier, s.diffmultiplier);
    h.SetGlobal(v::showids, 1);
    h.SetGlobal(v::temphideids, 0);
    h.SetGlobal(v::debug, s.debug);
    h.SetGlobal(v::darkmode, s.darkmode);
    h.SetGlobal(v::inputmethod, s.inputmethod);
    h.SetGlobal(v::cursorhover, 0);
    h.SetGlobal(v::set_cursor, 0);
    h.SetGlobal(v::fartmode, 0);
    std::vector<double> flags(s.flags.begin(), s.flags.end());
    h.SetGlobal(v::distractions, Array(flags));
    h.SetGlobal(v::progress, Array(std::vector<double>(25, 0)));
    h.SetGlobal(v::completed, Array(std::vector<double>(25, -2)));
}

// The checker-shadow room after its controller's first Step.
inline void EnterCheckerRoom(harness::GameHarness& h, const Start& s) {
    h.Step(1);
    SetStartGlobals(h, s);
    h.Goto(rm::CheckerShadow);
    h.Step(1);
}

// The squares in figure order.
inline std::vector<int32_t> Squares(harness::GameHarness& h) {
    std::vector<int32_t> out;
    const int n = h.Count(obj::o_checkergridsquare);
    for (int k = 0; k < n; ++k)
        out.push_back(h.Find(obj::o_checkergridsquare, k));
    return out;
}

// A fixture for the checker-shadow room: the game's window-sized room with
// the background layers the controller looks up.
inline gamepack::RoomDesc CheckerFixtureRoom() {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    const char* const names[] = {lay::Background, lay::Background_Moving, lay::Background_Radial,
                                 lay::Background_Finish, lay::Foreground_Blocker};
    int32_t id = 1000002, depth = 1000;
    for (const char* name : names) {
        gamepack::RoomLayerDesc layer;
        layer.name = name;
        layer.id = id++;
        layer.type = 1;
        layer.depth = depth;
        depth -= 100;
        room.layers.push_back(layer);
    }
    return room;
}

inline int32_t Controller(harness::GameHarness& h) {
    return h.Find(obj::o_checkercontrol, 0);
}

// What the last frames drew of one sprite's first image (a harness with
// recordGl): the triangles whose texture coordinates lie inside the sprite's
// place on its page and whose colour is not fully transparent, the screen
// area they span, their highest alpha, and the texels the page shows under
// them (sampled on a grid, as 0xRRGGBB). Nothing drawn: `triangles` 0.
struct DrawnSprite {
    int triangles = 0;
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    int alpha = 0;
    std::set<uint32_t> texels;
    // The screen bounds of each triangle (both triangles of an upright quad
    // span the quad).
    struct Rect {
        float left, top, right, bottom;
    };
    std::vector<Rect> rects;
    bool Covers(float x0, float y0, float x1, float y1) const {
        return triangles > 0 && left <= x0 && top <= y0 && right >= x1 && bottom >= y1;
    }
};

inline DrawnSprite Drawn(harness::GameHarness& h, int32_t sprite) {
    const gs::Val uvs = h.Call("sprite_get_uvs", {sprite, 0});
    const float u0 = static_cast<float>(Num(uvs[0])), v0 = static_cast<float>(Num(uvs[1]));
    const float u1 = static_cast<float>(Num(uvs[2])), v1 = static_cast<float>(Num(uvs[3]));
    const float e = 1e-4f;
    DrawnSprite out;
    const RecordingGL& gl = h.GL();
    for (const RecordedDraw& d : gl.draws) {
        // Sprites drawn into the application surface (the window only gets
        // the surface itself, whose coordinates span its whole texture).
        if (d.mode != 4 /* GL_TRIANGLES */ || d.texture == 0 || d.framebuffer == 0) continue;
        auto page = gl.textures.find(d.texture);
        for (size_t t = 0; t + 3 <= d.vertices.size(); t += 3) {
            bool inside = true;
            int alpha = 0;
            float tu0 = 1e9f, tv0 = 1e9f, tu1 = -1e9f, tv1 = -1e9f;
            for (size_t k = t; k < t + 3; ++k) {
                const RecordedVertex& v = d.vertices[k];
                inside = inside && v.u >= u0 - e && v.u <= u1 + e && v.v >= v0 - e && v.v <= v1 + e;
                alpha = std::max(alpha, v.Alpha());
                tu0 = std::min(tu0, v.u), tv0 = std::min(tv0, v.v), tu1 = std::max(tu1, v.u), tv1 = std::max(tv1, v.v);
            }
            if (!inside || alpha == 0) continue;
            ++out.triangles;
            out.alpha = std::max(out.alpha, alpha);
            DrawnSprite::Rect r{1e9f, 1e9f, -1e9f, -1e9f};
            for (size_t k = t; k < t + 3; ++k) {
                const RecordedVertex& v = d.vertices[k];
                r.left = std::min(r.left, v.x), r.right = std::max(r.right, v.x);
                r.top = std::min(r.top, v.y), r.bottom = std::max(r.bottom, v.y);
            }
            out.rects.push_back(r);
            out.left = std::min(out.left, r.left), out.right = std::max(out.right, r.right);
            out.top = std::min(out.top, r.top), out.bottom = std::max(out.bottom, r.bottom);
            if (page == gl.textures.end() || page->second.pixels.empty()) continue;
            const RecordedTexture& tex = page->second;
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx) {
                    const float u = tu0 + (tu1 - tu0) * (gx + 0.5f) / 8, v = tv0 + (tv1 - tv0) * (gy + 0.5f) / 8;
                    const int px = std::clamp(static_cast<int>(u * tex.width), 0, tex.width - 1);
                    const int py = std::clamp(static_cast<int>(v * tex.height), 0, tex.height - 1);
                    const size_t at = (static_cast<size_t>(py) * tex.width + px) * 4;
                    if (at + 3 >= tex.pixels.size() || tex.pixels[at + 3] == 0) continue;
                    out.texels.insert(static_cast<uint32_t>(tex.pixels[at] << 16 | tex.pixels[at + 1] << 8 |
                                                            tex.pixels[at + 2]));
                }
        }
    }
    return out;
}

}  // namespace puzzle_test
