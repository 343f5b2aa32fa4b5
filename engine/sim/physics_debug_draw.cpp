// Debug views of the physics world in room pixels, with the ordinary 2D
// primitives: the whole world through the library's debug drawing, and one
// body with its joints drawn by us.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/draw/primitive_2d.h"
#include "engine/gfx/graphics_core.h"
#include "engine/sim/physics.h"

namespace {

// Maps each 0..1 float channel to 0..255 by multiplying by 256 and clamping, so 1.0 gives 255 and
// 0.5 gives 128. It packs red into the low byte, green into the next and blue into bits 16 to 23,
// and keeps the alpha byte already set.
void UseColour(const b2Color& c) {
    auto channel = [](float v) { return std::min(255, std::max(0, static_cast<int32_t>(v * 256.0f))); };
    const uint32_t rgb = static_cast<uint32_t>(channel(c.r)) | (static_cast<uint32_t>(channel(c.g)) << 8) |
                         (static_cast<uint32_t>(channel(c.b)) << 16);
    Draw_SetColour((Draw_GetColour() & 0xFF000000u) | rgb);
}

// Receives the library's debug callbacks and draws them with the 2D primitives, scaling every
// world coordinate by k.
struct DebugRender : b2Draw {
    float k = 1.0f;  // pixels per world unit

    // Draws the closed outline; the modulo joins the last vertex back to the first.
    void DrawPolygon(const b2Vec2* v, int32 n, const b2Color& c) override {
        UseColour(c);
        for (int32 i = 0; i < n; ++i) {
            const b2Vec2& a = v[i];
            const b2Vec2& b = v[(i + 1) % n];
            Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
        }
    }
    // Fans triangles out from vertex 0, so n vertices give n-2 triangles and fewer than three draw
    // nothing. It passes false here, as the solid circle does, while the outline calls pass true.
    void DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& c) override {
        if (n < 3) return;
        UseColour(c);
        for (int32 i = 1; i + 1 < n; ++i) {
            Draw_Triangle(false, v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k);
        }
    }
    void DrawCircle(const b2Vec2& p, float r, const b2Color& c) override {
        UseColour(c);
        Draw_Ellipse(true, (p.x - r) * k, (p.y - r) * k, (p.x + r) * k, (p.y + r) * k);
    }
    // The axis argument is ignored.
    void DrawSolidCircle(const b2Vec2& p, float r, const b2Vec2&, const b2Color& c) override {
        UseColour(c);
        Draw_Ellipse(false, (p.x - r) * k, (p.y - r) * k, (p.x + r) * k, (p.y + r) * k);
    }
    void DrawSegment(const b2Vec2& a, const b2Vec2& b, const b2Color& c) override {
        UseColour(c);
        Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
    // Draws both axes 0.4 world units long. With the low-byte-red packing, the x axis comes out
    // red and the y axis blue, and that colour stays set afterwards.
    void DrawTransform(const b2Transform& xf) override {
        const b2Vec2 p = xf.p;
        const b2Vec2 ax = p + 0.4f * xf.q.GetXAxis();
        const b2Vec2 ay = p + 0.4f * xf.q.GetYAxis();
        const uint32_t alpha = Draw_GetColour() & 0xFF000000u;
        Draw_SetColour(alpha | 0x0000FFu);
        Draw_Line(p.x * k, p.y * k, ax.x * k, ax.y * k);
        Draw_SetColour(alpha | 0xFF0000u);
        Draw_Line(p.x * k, p.y * k, ay.x * k, ay.y * k);
    }
    // The size argument is ignored.
    void DrawPoint(const b2Vec2& p, float, const b2Color& c) override {
        UseColour(c);
        Draw_Point(p.x * k, p.y * k);
    }
};

}  // namespace

// Remaps our flag bits onto the library's: bits 0 and 1 pass through, bit 2 moves to 4, bit 3
// moves to 2 and bit 6 moves to 3, and all other bits are dropped. For example, 76 (bits 2, 3 and
// 6) becomes 16+4+8 = 28.
uint32_t Physics_DebugBits(uint32_t f) { return (f & 3) | ((f & 4) << 2) | ((f >> 1) & 4) | ((f >> 3) & 8); }

// k is the inverse of scale, so a scale of 0.1 gives 10 pixels per world unit. The renderer lives
// on the stack, so the world is detached from it straight after drawing to keep it from holding a
// dangling pointer.
void CPhysicsWorld::DrawDebug(uint32_t flags) {
    DebugRender render;
    render.k = 1.0f / scale;
    render.SetFlags(Physics_DebugBits(flags));
    world->SetDebugDraw(&render);
    world->DebugDraw();
    world->SetDebugDraw(nullptr);
}

void CPhysicsWorld::DrawObject(const CPhysicsObject* object) {
    // A null object or a body-less object draws nothing.
    b2Body* body = object ? object->body.handle : nullptr;
    if (!body) return;
    const float k = 1.0f / scale;
    const b2Vec2 p = body->GetPosition();
    // Vertices are rotated by the body angle and then offset by its position before scaling.
    const float c = std::cos(body->GetAngle()), s = std::sin(body->GetAngle());
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            const int32 n = poly->m_count;
            for (int32 i = 0; i < n; ++i) {
                const b2Vec2& a = poly->m_vertices[i];
                const b2Vec2& b = poly->m_vertices[(i + 1) % n];
                Draw_Line((c * a.x - s * a.y + p.x) * k, (s * a.x + c * a.y + p.y) * k, (c * b.x - s * b.y + p.x) * k,
                          (s * b.x + c * b.y + p.y) * k);
            }
        } else if (shape->GetType() == b2Shape::e_circle) {
            // Draws the outline centred on the body position.
            const float r = shape->m_radius;
            Draw_Ellipse(true, (p.x - r) * k, (p.y - r) * k, (p.x + r) * k, (p.y + r) * k);
        }
    }
    // Visits every joint attached to this body, whichever side it is on.
    for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
        b2Joint* j = e->joint;
        const b2Vec2 a = j->GetAnchorA(), b = j->GetAnchorB();
        switch (j->GetType()) {
            case e_revoluteJoint:
                // Revolute joints draw an X 4 pixels across at anchor A, sized in pixels and not
                // scaled.
                Draw_Line(a.x * k - 2, a.y * k - 2, a.x * k + 2, a.y * k + 2);
                Draw_Line(a.x * k - 2, a.y * k + 2, a.x * k + 2, a.y * k - 2);
                break;
            case e_prismaticJoint:
                // Prismatic joints draw a line from anchor A to the body origin.
                Draw_Line(a.x * k, a.y * k, p.x * k, p.y * k);
                break;
            case e_distanceJoint:
                Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
                break;
            case e_pulleyJoint: {
                auto* pj = static_cast<b2PulleyJoint*>(j);
                const b2Vec2 ga = pj->GetGroundAnchorA(), gb = pj->GetGroundAnchorB();
                // Draws only this body's rope, from its own anchor to its ground anchor, then the
                // bar between the two ground anchors.
                if (j->GetBodyA() == body) Draw_Line(a.x * k, a.y * k, ga.x * k, ga.y * k);
                else Draw_Line(b.x * k, b.y * k, gb.x * k, gb.y * k);
                Draw_Line(ga.x * k, ga.y * k, gb.x * k, gb.y * k);
                break;
            }
            // Other joint types are not drawn.
            default:
                break;
        }
    }
}
