// Each collision test of an instance against a brute-force geometric
// reference over randomized cases. The engine works in whole pixels (boxes
// rounded to integers, rotated boxes moved by half a pixel), so a case counts
// only when the reference gives the same answer with the instance's shape
// grown and shrunk by a margin; the rest lie too near an edge to decide.
#include <algorithm>
#include <array>
#include <optional>
#include <cstdio>
#include <string>
#include <cmath>
#include <random>

#include "engine/instance/bounding_box.h"
#include "engine/instance/collision/instance_collision.h"
#include "engine/instance/collision/rotated_box.h"
#include "tests/instance/instance_fixture.h"

namespace instance_collision_shapes_test {

namespace {

using namespace inst_test;

struct Pt {
    double x, y;
};
using Quad = std::array<Pt, 4>;

double Cross(Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InConvex(const Quad& q, Pt p) {
    bool neg = false, pos = false;
    for (int i = 0; i < 4; ++i) {
        const double c = Cross(q[i], q[(i + 1) % 4], p);
        neg = neg || c < 0;
        pos = pos || c > 0;
    }
    return !(neg && pos);
}

bool SegmentsCross(Pt a, Pt b, Pt c, Pt d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool QuadsMeet(const Quad& p, const Quad& q) {
    if (InConvex(q, p[0]) || InConvex(p, q[0])) return true;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (SegmentsCross(p[i], p[(i + 1) % 4], q[j], q[(j + 1) % 4])) return true;
    return false;
}

bool SegmentMeets(const Quad& q, Pt a, Pt b) {
    if (InConvex(q, a) || InConvex(q, b)) return true;
    for (int i = 0; i < 4; ++i)
        if (SegmentsCross(a, b, q[i], q[(i + 1) % 4])) return true;
    return false;
}

// The ellipse with centre c and radii r against a convex quadrilateral, in
// the space where the ellipse is the unit circle.
bool EllipseMeets(const Quad& q, Pt c, double rx, double ry) {
    Quad u;
    for (int i = 0; i < 4; ++i) u[i] = {(q[i].x - c.x) / rx, (q[i].y - c.y) / ry};
    if (InConvex(u, {0, 0})) return true;
    for (int i = 0; i < 4; ++i) {
        const Pt a = u[i], b = u[(i + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? -(a.x * dx + a.y * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double px = a.x + t * dx, py = a.y + t * dy;
        if (px * px + py * py <= 1.0) return true;
    }
    return false;
}

Quad Rect(double x1, double y1, double x2, double y2) {
    return {Pt{std::min(x1, x2), std::min(y1, y2)}, Pt{std::max(x1, x2), std::min(y1, y2)},
            Pt{std::max(x1, x2), std::max(y1, y2)}, Pt{std::min(x1, x2), std::max(y1, y2)}};
}

// What the instance covers: its frame rotated about its position, grown by
// `margin` pixels on every side (none when shrunk below nothing); the
// axis-aligned cover of that for sprites that collide by their box, unless
// `asFrame`.
std::optional<Quad> ShapeOf(const CInstance* inst, double margin, bool asFrame = false) {
    const CSprite* s = Sprite_Data(inst->MaskSprite());
    double l = (s->bboxLeft - s->xOrigin) * static_cast<double>(inst->imageXScale);
    double r = (s->bboxRight + 1 - s->xOrigin) * static_cast<double>(inst->imageXScale);
    double t = (s->bboxTop - s->yOrigin) * static_cast<double>(inst->imageYScale);
    double b = (s->bboxBottom + 1 - s->yOrigin) * static_cast<double>(inst->imageYScale);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    l -= margin;
    t -= margin;
    r += margin;
    b += margin;
    if (l >= r || t >= b) return std::nullopt;
    const double a = inst->imageAngle * 3.14159265358979 / 180.0;
    const double c = std::cos(a), sn = std::sin(a);
    Quad q;
    const Pt local[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (int i = 0; i < 4; ++i) {
        q[i] = {inst->x + local[i].x * c + local[i].y * sn, inst->y - local[i].x * sn + local[i].y * c};
    }
    if (s->rotatedRect || asFrame) return q;
    double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const Pt& p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX, maxY);
}

constexpr double kMargin = 2.5;

class CollisionShapesTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        AddObject(0);
        rng_.seed(2024);
    }
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // An instance of a fresh random sprite, box or rotated kind.
    CInstance* RandomInstance(bool rotatedKind) {
        const int w = Int(2, 40), h = Int(2, 40);
        const int32_t sprite = AddSprite(w, h, Int(0, w), Int(0, h), 1, false, rotatedKind);
        CInstance* i = Make(0, static_cast<float>(Uniform(40, 160)), static_cast<float>(Uniform(40, 160)));
        i->SetSpriteIndex(sprite);
        i->SetImageXScale(static_cast<float>(Uniform(0.5, 2.0) * (Int(0, 3) == 0 ? -1 : 1)));
        i->SetImageYScale(static_cast<float>(Uniform(0.5, 2.0) * (Int(0, 3) == 0 ? -1 : 1)));
        i->SetImageAngle(Int(0, 2) == 0 ? 0.0f : static_cast<float>(Uniform(0, 360)));
        return i;
    }

    // Runs `cases` random cases: decide(margin) is the reference with the
    // instance's shape grown by margin; actual() the engine's answer.
    template <typename Make, typename Decide, typename Actual>
    void Compare(const char* what, int cases, Make make, Decide decide, Actual actual) {
        int decided = 0, hits = 0;
        for (int n = 0; n < cases; ++n) {
            make();
            const bool grown = decide(kMargin), shrunk = decide(-kMargin);
            if (grown != shrunk) continue;
            ++decided;
            hits += grown ? 1 : 0;
            ASSERT_EQ(actual(), grown) << what << " case " << n << " grown " << grown << " shrunk " << shrunk << Describe();
        }
        EXPECT_GT(decided, cases / 2) << what;
        EXPECT_GT(hits, decided / 25) << what << ": both answers are exercised";
        EXPECT_LT(hits, decided - decided / 25) << what;
    }

    // The instances of the room, for a failure message.
    std::string Describe() const {
        std::string out;
        for (CInstance* i = room_.activeFirst; i; i = i->next) {
            const CSprite* sp = Sprite_Data(i->spriteIndex);
            char line[256];
            std::snprintf(line, sizeof line,
                          "\n  at (%g, %g) scale (%g, %g) angle %g sprite %dx%d origin (%d, %d)%s box {%d %d %d %d}", i->x,
                          i->y, i->imageXScale, i->imageYScale, i->imageAngle, sp ? sp->width : 0, sp ? sp->height : 0,
                          sp ? sp->xOrigin : 0, sp ? sp->yOrigin : 0, sp && sp->rotatedRect ? " rotated" : "",
                          i->bboxLeft, i->bboxTop, i->bboxRight, i->bboxBottom);
            out += line;
        }
        return out;
    }

    std::mt19937 rng_;
};

TEST_F(CollisionShapesTest, InstanceAgainstInstance) {
    for (bool rotated : {false, true}) {
        CInstance *a = nullptr, *b = nullptr;
        bool precise = false;
        Compare(
            rotated ? "rotated frames" : "boxes", 4000,
            [&] {
                delete a;
                delete b;
                a = RandomInstance(rotated);
                b = RandomInstance(Int(0, 1) == 1 && rotated);
                precise = Int(0, 1) == 1;  // no precise masks: the same answer
            },
            // With a rotated-rectangle sprite on either side both frames are
            // tested as turned rectangles.
            [&](double m) {
                const bool frames = Sprite_Data(a->spriteIndex)->rotatedRect || Sprite_Data(b->spriteIndex)->rotatedRect;
                const auto sa = ShapeOf(a, m, frames), sb = ShapeOf(b, m, frames);
                return sa && sb && QuadsMeet(*sa, *sb);
            },
            [&] { return Collision_Instance(a, b, precise) && Collision_Instance(b, a, precise); });
        delete a;
        delete b;
    }
}

TEST_F(CollisionShapesTest, InstanceAgainstPointRectangleAndLine) {
    for (bool rotated : {false, true}) {
        CInstance* i = nullptr;
        Pt p{}, q{};
        auto fresh = [&] {
            delete i;
            i = RandomInstance(rotated);
        };
        Compare(
            "point", 4000,
            [&] {
                fresh();
                p = {i->x + Uniform(-40, 40), i->y + Uniform(-40, 40)};
            },
            [&](double m) {
                const auto q = ShapeOf(i, m);
                return q && InConvex(*q, p);
            },
            [&] { return i->CollisionPoint(true, static_cast<float>(p.x), static_cast<float>(p.y)); });
        Compare(
            "rectangle", 4000,
            [&] {
                fresh();
                p = {Uniform(0, 200), Uniform(0, 200)};
                q = {p.x + Uniform(-60, 60), p.y + Uniform(-60, 60)};
            },
            [&](double m) {
                const auto shape = ShapeOf(i, m);
                return shape && QuadsMeet(*shape, Rect(p.x, p.y, q.x, q.y));
            },
            [&] {
                return i->CollisionRectangle(false, static_cast<float>(p.x), static_cast<float>(p.y),
                                             static_cast<float>(q.x), static_cast<float>(q.y));
            });
        // Segments no steeper than 45 degrees, or vertical: the clipping to
        // the box's columns is a coarse filter whose slope carries +1 terms.
        Compare(
            "segment", 4000,
            [&] {
                fresh();
                p = {Uniform(0, 200), Uniform(0, 200)};
                const double dx = Int(0, 4) == 0 ? 0.0 : Uniform(-120, 120);
                const double dy = dx == 0 ? Uniform(-120, 120) : Uniform(-1, 1) * std::fabs(dx);
                q = {p.x + dx, p.y + dy};
            },
            [&](double m) {
                const auto shape = ShapeOf(i, m);
                return shape && SegmentMeets(*shape, p, q);
            },
            [&] {
                return i->CollisionLine(true, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(q.x),
                                        static_cast<float>(q.y));
            });
        delete i;
    }
}

// Sprites that collide by their box against ellipses (the rotated-rectangle
// stage tests the ellipse's scaled circle on the box's own axes only).
TEST_F(CollisionShapesTest, BoxAgainstEllipse) {
    CInstance* i = nullptr;
    Pt p{}, q{};
    Compare(
        "ellipse", 4000,
        [&] {
            delete i;
            i = RandomInstance(false);
            p = {Uniform(0, 200), Uniform(0, 200)};
            q = {p.x + Uniform(-80, 80), p.y + Uniform(-80, 80)};
        },
        [&](double m) {
            const auto shape = ShapeOf(i, m);
            return shape && EllipseMeets(*shape, {(p.x + q.x) / 2, (p.y + q.y) / 2}, std::fabs(q.x - p.x) / 2,
                                         std::fabs(q.y - p.y) / 2);
        },
        [&] {
            return i->CollisionEllipse(true, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(q.x),
                                       static_cast<float>(q.y));
        });
    delete i;
}

TEST_F(CollisionShapesTest, EdgeCases) {
    const int32_t s = AddSprite(11, 11, 0, 0);  // box 10..20 at (10, 10)
    CInstance* a = Make(0, 10, 10);
    a->SetSpriteIndex(s);
    CInstance* b = Make(0, 20, 10);
    b->SetSpriteIndex(s);
    EXPECT_TRUE(Collision_Instance(a, b, true)) << "boxes that share the column x = 20 touch";
    EXPECT_FALSE(Collision_Instance(a, a, true)) << "an instance never meets itself";
    EXPECT_TRUE(a->CollisionPoint(false, 20.5f, 15));
    EXPECT_FALSE(a->CollisionPoint(false, 21.0f, 15));
    // An ellipse whose rectangle rounds to no width is a rectangle.
    EXPECT_TRUE(a->CollisionEllipse(false, 15.2f, 0, 15.4f, 40));
    // One pixel wide in the corner region: the half-width is not a
    // division by zero, and the box's corner lies outside the ellipse.
    EXPECT_FALSE(a->CollisionEllipse(false, 9.0f, 9.0f, 10.0f, 10.0f));
    EXPECT_FALSE(a->CollisionEllipse(false, 9.0f, 9.0f, 10.0f, 9.6f));
    // A segment whose ends lie beside the box's rows but that passes above
    // it in the box's columns.
    EXPECT_FALSE(a->CollisionLine(false, 0, 9, 40, 0));
    EXPECT_TRUE(a->CollisionLine(false, 0, 0, 40, 40));
    // Deleted, or without a mask sprite: never.
    b->flags |= InstanceFlag::Deleted;
    EXPECT_FALSE(Collision_Instance(a, b, false));
    b->flags &= ~InstanceFlag::Deleted;
    b->SetSpriteIndex(77);
    EXPECT_FALSE(Collision_Instance(a, b, false));
    EXPECT_FALSE(b->CollisionPoint(false, b->x, b->y));
    // A rotated-rectangle sprite at 45 degrees: near a corner of its box but
    // outside the turned frame.
    const int32_t r = AddSprite(20, 20, 10, 10, 1, false, true);
    CInstance* c = Make(0, 100, 100);
    c->SetSpriteIndex(r);
    c->SetImageAngle(45);
    EXPECT_TRUE(c->CollisionPoint(false, 100, 100));
    EXPECT_FALSE(c->CollisionPoint(false, 88.5f, 88.5f));
    RotatedBox box;
    ASSERT_TRUE(RotatedBox_Build(c, &box));
    EXPECT_FALSE(RotatedBox_TouchesSegment(box, 80, 80, 80, 80)) << "a segment of no length far off";
    EXPECT_TRUE(RotatedBox_TouchesSegment(box, 100, 100, 100, 100));
    EXPECT_FALSE(RotatedBox_TouchesEllipse(box, 100, 100, 0, 5)) << "no width";
}

TEST_F(CollisionShapesTest, ImageIndicesThatAreNotNumbersOrBeyondTheIntRange) {
    // A script may set any image_index; the precise tests pick the mask
    // frame from it and a new sprite checks it against its frames.
    const int32_t s = AddSprite(11, 11, 0, 0, 2, true);
    CInstance* a = Make(0, 10, 10);
    a->SetSpriteIndex(s);
    CInstance* b = Make(0, 15, 15);
    b->SetSpriteIndex(s);
    const bool point = a->CollisionPoint(true, 15, 15), pair = Collision_Instance(a, b, true);
    for (float index : {NAN, 1e30f, -1e30f, 3e9f, -2147483904.0f, INFINITY}) {
        a->imageIndex = index;
        EXPECT_EQ(a->CollisionPoint(true, 15, 15), point) << index;
        EXPECT_EQ(Collision_Instance(a, b, true), pair) << index;
        EXPECT_EQ(Collision_Instance(b, a, true), pair) << index;
        a->SetSpriteIndex(AddSprite(5, 5, 0, 0));
        a->SetSpriteIndex(s);
    }
    // An index past the frames of the new sprite starts it again.
    a->imageIndex = 7;
    a->SetSpriteIndex(AddSprite(5, 5, 0, 0, 3));
    EXPECT_EQ(a->imageIndex, 0.0f);
}

}  // namespace

}  // namespace instance_collision_shapes_test
