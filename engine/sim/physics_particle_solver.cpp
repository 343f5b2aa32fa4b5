// The liquid solver of the physics particles, run inside the world step.
//
// Each sub-step finds the touching particle pairs through a hashed grid of
// one diameter per cell and the particles within a diameter of a fixture,
// weighs every particle by how much it overlaps its neighbours (a pair's
// weight is 1 - distance / diameter), and turns the excess weight into
// pressure that pushes particles apart and off bodies. Damping at contacts,
// viscosity and the particle and group flags adjust the velocities, which
// are then limited to one diameter per sub-step; a ray along each particle's
// move stops it at the first fixture it would cross, so nothing tunnels.
// After the bodies have stepped, a particle that a body moved onto is put
// out at the nearest point of the body's surface. What a particle takes from
// a dynamic body's motion it gives back as an impulse of its mass.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/sim/physics_particles.h"

namespace {

constexpr float kSolverStride = 0.75f;  // a group's lattice spacing, in diameters
constexpr float kSolverMinWeight = 1.0f;
constexpr float kSolverMaxWeight = 5.0f;
constexpr float kSolverGravityTolerance = 0.01f;
constexpr int32_t kSolverCellLimit = 1000000000;
// Tensile cohesion: it holds pairs whose weight is below the reach (further
// apart than 0.6 diameters), with this pull per unit of strength.
constexpr float kTensileReach = 0.4f;
constexpr float kTensilePull = 12.0f;

int32_t SolverCell(float v) {
    if (!(v > -static_cast<float>(kSolverCellLimit))) return -kSolverCellLimit;
    if (!(v < static_cast<float>(kSolverCellLimit))) return kSolverCellLimit;
    return static_cast<int32_t>(std::floor(v));
}
uint32_t SolverHash(int32_t cx, int32_t cy) {
    return static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
}

// Collects the solid fixtures overlapping a box.
struct SolverFixtureQuery : b2QueryCallback {
    std::vector<b2Fixture*>* out = nullptr;
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) out->push_back(fixture);
        return true;
    }
};

// Distance from a point to a segment, with the direction from the segment.
float SolverSegmentDistance(const b2Vec2& p, const b2Vec2& v1, const b2Vec2& v2, b2Vec2* away) {
    const b2Vec2 e = v2 - v1;
    const float ee = b2Dot(e, e);
    float t = ee > 0.0f ? b2Dot(p - v1, e) / ee : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const b2Vec2 d = p - (v1 + t * e);
    const float len = d.Length();
    if (len > 0.0f) {
        *away = (1.0f / len) * d;
    } else {
        // On the segment: either side of it.
        b2Vec2 n(e.y, -e.x);
        const float nl = n.Length();
        *away = nl > 0.0f ? (1.0f / nl) * n : b2Vec2(0.0f, 1.0f);
    }
    return len;
}

// Signed distance from a point to one child of a shape (negative inside)
// and the direction away from the shape, in world space.
bool SolverShapeDistance(const b2Shape* shape, const b2Transform& xf, int32_t child, const b2Vec2& p, float* dist,
                         b2Vec2* normal) {
    switch (shape->GetType()) {
        case b2Shape::e_circle: {
            const auto* c = static_cast<const b2CircleShape*>(shape);
            const b2Vec2 d = p - b2Mul(xf, c->m_p);
            const float len = d.Length();
            *normal = len > 0.0f ? (1.0f / len) * d : b2Vec2(0.0f, -1.0f);
            *dist = len - c->m_radius;
            return true;
        }
        case b2Shape::e_polygon: {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            const b2Vec2 local = b2MulT(xf, p);
            float best = -b2_maxFloat;
            int32_t bestEdge = 0;
            for (int32_t i = 0; i < poly->m_count; ++i) {
                const float sep = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
                if (sep > best) best = sep, bestEdge = i;
            }
            b2Vec2 localNormal = poly->m_normals[bestEdge];
            if (best > 0.0f) {
                // Outside: the nearest point of the outline.
                best = b2_maxFloat;
                for (int32_t i = 0; i < poly->m_count; ++i) {
                    b2Vec2 away;
                    const float d = SolverSegmentDistance(local, poly->m_vertices[i],
                                                          poly->m_vertices[(i + 1) % poly->m_count], &away);
                    if (d < best) best = d, localNormal = away;
                }
            }
            *dist = best - poly->m_radius;
            *normal = b2Mul(xf.q, localNormal);
            return true;
        }
        case b2Shape::e_edge: {
            const auto* e = static_cast<const b2EdgeShape*>(shape);
            b2Vec2 away;
            *dist = SolverSegmentDistance(b2MulT(xf, p), e->m_vertex1, e->m_vertex2, &away) - e->m_radius;
            *normal = b2Mul(xf.q, away);
            return true;
        }
        case b2Shape::e_chain: {
            const auto* chain = static_cast<const b2ChainShape*>(shape);
            b2EdgeShape e;
            chain->GetChildEdge(&e, child);
            b2Vec2 away;
            *dist = SolverSegmentDistance(b2MulT(xf, p), e.m_vertex1, e.m_vertex2, &away) - e.m_radius;
            *normal = b2Mul(xf.q, away);
            return true;
        }
        default:
            return false;
    }
}

// A particle's share of a dynamic body's push along n at a point: the
// body's inverse mass there, 0 for bodies that do not yield.
float BodyYield(b2Body* b, const b2Vec2& at, const b2Vec2& n) {
    if (b->GetType() != b2_dynamicBody || !(b->GetMass() > 0.0f)) return 0.0f;
    const b2Vec2 r = at - b->GetWorldCenter();
    const float inertia = b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
    const float rn = b2Cross(r, n);
    return 1.0f / b->GetMass() + (inertia > 0.0f ? rn * rn / inertia : 0.0f);
}

// How much of the approach speed a contact of this weight takes away.
float DampingShare(float damping, float weight) { return std::clamp(damping * weight, 0.0f, 1.0f); }

// The sub-step's constants.
struct SolverStep {
    float h = 0.0f, invH = 0.0f;
    float diameter = 0.0f, invDiameter = 0.0f;
    float mass = 0.0f;
    float criticalVelocity = 0.0f;
    float pressureVelocity = 0.0f;
};

}  // namespace

int32_t PhysicsParticleSystem::SubSteps(float dt, float gravity) const {
    if (!(dt > 0.0f) || !(radius > 0.0f)) return 1;
    // Enough sub-steps that gravity's error per step stays small, and that
    // no particle moves more than a diameter in one.
    const double byGravity = std::ceil(std::sqrt(std::fabs(static_cast<double>(gravity)) /
                                                 (kSolverGravityTolerance * static_cast<double>(radius))) * dt);
    float fastest = 0.0f;
    for (const PhysicsParticle& p : particles) fastest = std::max(fastest, p.vx * p.vx + p.vy * p.vy);
    const double bySpeed = std::ceil(std::sqrt(static_cast<double>(fastest)) * dt / (2.0 * radius));
    const double n = std::max(byGravity, bySpeed);
    if (!(n < kMaxSubSteps)) return kMaxSubSteps;
    return std::max(1, static_cast<int32_t>(n));
}

void PhysicsParticleSystem::BuildGrid(float invDiameter) {
    const int32_t n = static_cast<int32_t>(particles.size());
    const PhysicsParticle* P = particles.data();
    cellX.resize(static_cast<size_t>(n));
    cellY.resize(static_cast<size_t>(n));
    proxies.resize(static_cast<size_t>(n));
    size_t hashBuckets = 16;
    while (hashBuckets < static_cast<size_t>(2 * n)) hashBuckets <<= 1;
    // A dense grid (row after row of the particles' box) when the box spans
    // few enough cells, so that a cell's neighbours lie next to it in
    // memory; else cells hashed into twice as many buckets as particles.
    const size_t denseLimit = static_cast<size_t>(4 * n) + 64;
    cellStart.reserve(std::max(hashBuckets, denseLimit) + 2);
    cellCursor.reserve(std::max(hashBuckets, denseLimit) + 1);

    gridMinX = gridMinY = b2_maxFloat;
    gridMaxX = gridMaxY = -b2_maxFloat;
    for (int32_t i = 0; i < n; ++i) {
        cellX[i] = SolverCell(P[i].x * invDiameter);
        cellY[i] = SolverCell(P[i].y * invDiameter);
        gridMinX = std::min(gridMinX, P[i].x);
        gridMinY = std::min(gridMinY, P[i].y);
        gridMaxX = std::max(gridMaxX, P[i].x);
        gridMaxY = std::max(gridMaxY, P[i].y);
    }
    gridCellX0 = SolverCell(gridMinX * invDiameter), gridCellY0 = SolverCell(gridMinY * invDiameter);
    gridCellX1 = SolverCell(gridMaxX * invDiameter), gridCellY1 = SolverCell(gridMaxY * invDiameter);
    const double span =
        (static_cast<double>(gridCellX1) - gridCellX0 + 1.0) * (static_cast<double>(gridCellY1) - gridCellY0 + 1.0);
    gridDense = span <= static_cast<double>(denseLimit);
    gridColumns = gridDense ? gridCellX1 - gridCellX0 + 1 : 0;
    gridBuckets = gridDense ? static_cast<size_t>(span) : hashBuckets;
    cellMask = static_cast<int32_t>(hashBuckets - 1);
    const size_t buckets = gridBuckets;
    cellStart.assign(buckets + 2, 0);
    for (int32_t i = 0; i < n; ++i) ++cellStart[GridBucket(cellX[i], cellY[i]) + 1];
    for (size_t b = 0; b < buckets; ++b) cellStart[b + 1] += cellStart[b];
    cellStart[buckets + 1] = cellStart[buckets];
    cellCursor.assign(cellStart.begin(), cellStart.begin() + static_cast<std::ptrdiff_t>(buckets));
    for (int32_t i = 0; i < n; ++i) {
        PhysicsParticleProxy& q = proxies[cellCursor[GridBucket(cellX[i], cellY[i])]++];
        q.cellX = cellX[i];
        q.cellY = cellY[i];
        q.x = P[i].x;
        q.y = P[i].y;
        q.index = i;
        q.flags = P[i].flags;
    }
}

inline uint32_t PhysicsParticleSystem::GridBucket(int32_t cx, int32_t cy) const {
    if (!gridDense) return SolverHash(cx, cy) & static_cast<uint32_t>(cellMask);
    if (cx < gridCellX0 || cx > gridCellX1 || cy < gridCellY0 || cy > gridCellY1) {
        return static_cast<uint32_t>(gridBuckets);
    }
    return static_cast<uint32_t>((cy - gridCellY0) * gridColumns + (cx - gridCellX0));
}

// Through the grid when the box spans fewer cells than there are particles.
template <typename Fn>
void PhysicsParticleSystem::ForEachInBox(float x0, float y0, float x1, float y1, float invDiameter, Fn&& fn) const {
    const int32_t n = static_cast<int32_t>(proxies.size());
    x0 = std::max(x0, gridMinX), y0 = std::max(y0, gridMinY);
    x1 = std::min(x1, gridMaxX), y1 = std::min(y1, gridMaxY);
    if (x0 > x1 || y0 > y1) return;
    const int32_t cx0 = SolverCell(x0 * invDiameter), cx1 = SolverCell(x1 * invDiameter);
    const int32_t cy0 = SolverCell(y0 * invDiameter), cy1 = SolverCell(y1 * invDiameter);
    const double cells = (static_cast<double>(cx1) - cx0 + 1.0) * (static_cast<double>(cy1) - cy0 + 1.0);
    if (cells > n) {
        const PhysicsParticle* P = particles.data();
        for (int32_t i = 0; i < n; ++i) {
            if (P[i].x >= x0 && P[i].x <= x1 && P[i].y >= y0 && P[i].y <= y1) fn(i);
        }
        return;
    }
    for (int32_t cy = cy0; cy <= cy1; ++cy) {
        for (int32_t cx = cx0; cx <= cx1; ++cx) {
            const uint32_t b = GridBucket(cx, cy);
            for (int32_t k = cellStart[b]; k < cellStart[b + 1]; ++k) {
                if (proxies[k].cellX == cx && proxies[k].cellY == cy) fn(proxies[k].index);
            }
        }
    }
}

void PhysicsParticleSystem::Step(b2World* world, float dt, int32_t iterations) {
    RemoveZombies();
    const int32_t n = static_cast<int32_t>(particles.size());
    if (n == 0 || !(dt > 0.0f) || !(radius > 0.0f)) return;
    const b2Vec2 g = world ? world->GetGravity() : b2Vec2(0.0f, 0.0f);
    const float gx = g.x * gravityScale, gy = g.y * gravityScale;
    const int32_t subSteps = SubSteps(dt, std::sqrt(gx * gx + gy * gy));

    uint32_t allFlags = 0;
    for (const PhysicsParticle& p : particles) allFlags |= p.flags;
    uint32_t allGroupFlags = 0;
    for (const PhysicsParticleGroup& grp : groups) {
        if (grp.live) allGroupFlags |= grp.groupFlags;
    }

    SolverStep st;
    st.h = dt / static_cast<float>(subSteps);
    st.invH = 1.0f / st.h;
    st.diameter = 2.0f * radius;
    st.invDiameter = 1.0f / st.diameter;
    st.mass = ParticleMass();
    st.criticalVelocity = st.diameter * st.invH;
    // Pressure is kept in units of weight: the push it gives in a sub-step
    // is its share of the critical velocity, whatever the density (which
    // only sets the mass a particle gives a body).
    st.pressureVelocity = pressureStrength * st.criticalVelocity;

    weight.resize(static_cast<size_t>(n));
    pressure.resize(static_cast<size_t>(n));
    accumulationX.resize(static_cast<size_t>(n));
    accumulationY.resize(static_cast<size_t>(n));
    staticPressure.resize(static_cast<size_t>(n), 0.0f);
    const float d2 = st.diameter * st.diameter;
    PhysicsParticle* P = particles.data();

    for (int32_t sub = 0; sub < subSteps; ++sub) {
        // ---- The grid and the particle pairs ----
        BuildGrid(st.invDiameter);
        contacts.clear();
        // Each pair once, walking the particles in cell order: a particle
        // meets the later particles of its own cell and every particle of
        // the four cells after it (right, and the three below). A bucket may
        // hold other cells too; the cell is checked, so no pair is found
        // twice.
        const size_t contactLimit = static_cast<size_t>(n) * 32 + 1024;
        static constexpr int32_t kAfter[5][2] = {{0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (int32_t k0 = 0; k0 < n && contacts.size() < contactLimit; ++k0) {
            const PhysicsParticleProxy& p0 = proxies[k0];
            for (const auto& off : kAfter) {
                const int32_t cx = p0.cellX + off[0], cy = p0.cellY + off[1];
                const uint32_t b = GridBucket(cx, cy);
                const bool own = off[0] == 0 && off[1] == 0;
                for (int32_t k = own ? k0 + 1 : cellStart[b]; k < cellStart[b + 1]; ++k) {
                    const PhysicsParticleProxy& q = proxies[k];
                    if (q.cellX != cx || q.cellY != cy) continue;
                    const float ex = q.x - p0.x, ey = q.y - p0.y;
                    const float dd = ex * ex + ey * ey;
                    if (!(dd < d2)) continue;
                    PhysicsParticleContact c;
                    c.a = p0.index;
                    c.b = q.index;
                    c.flags = p0.flags | q.flags;
                    const float dist = std::sqrt(dd);
                    c.weight = 1.0f - dist * st.invDiameter;
                    if (dist > 0.0f) {
                        c.nx = ex / dist;
                        c.ny = ey / dist;
                    } else {
                        // Two particles in one place part in a direction of
                        // their own.
                        const float t = static_cast<float>(q.index - p0.index) * 2.3999632f;
                        c.nx = std::cos(t);
                        c.ny = std::sin(t);
                    }
                    contacts.push_back(c);
                }
            }
        }

        // ---- Fixtures near the particles ----
        fixtures.clear();
        bodyContacts.clear();
        if (world) {
            SolverFixtureQuery query;
            query.out = &fixtures;
            b2AABB box;
            box.lowerBound.Set(gridMinX - st.diameter, gridMinY - st.diameter);
            box.upperBound.Set(gridMaxX + st.diameter, gridMaxY + st.diameter);
            if (box.IsValid()) world->QueryAABB(&query, box);
        }
        auto forEachIn = [&](float x0, float y0, float x1, float y1, auto&& fn) {
            ForEachInBox(x0, y0, x1, y1, st.invDiameter, fn);
        };
        for (b2Fixture* f : fixtures) {
            const b2Shape* shape = f->GetShape();
            b2Body* body = f->GetBody();
            const b2Transform& xf = body->GetTransform();
            for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
                const b2AABB& fb = f->GetAABB(child);
                forEachIn(fb.lowerBound.x - st.diameter, fb.lowerBound.y - st.diameter, fb.upperBound.x + st.diameter,
                          fb.upperBound.y + st.diameter, [&](int32_t i) {
                              float dist = 0.0f;
                              b2Vec2 away;
                              if (!SolverShapeDistance(shape, xf, child, b2Vec2(P[i].x, P[i].y), &dist, &away)) return;
                              if (!(dist < st.diameter)) return;
                              PhysicsParticleBodyContact c;
                              c.index = i;
                              c.body = body;
                              c.fixture = f;
                              c.weight = std::min(1.0f, 1.0f - dist * st.invDiameter);
                              c.nx = -away.x;
                              c.ny = -away.y;
                              c.distance = dist;
                              bodyContacts.push_back(c);
                          });
            }
        }

        // ---- Weights ----
        std::fill(weight.begin(), weight.end(), 0.0f);
        for (const PhysicsParticleContact& c : contacts) {
            weight[c.a] += c.weight;
            weight[c.b] += c.weight;
        }
        for (const PhysicsParticleBodyContact& c : bodyContacts) weight[c.index] += c.weight;

        auto groupFlagsOf = [&](int32_t i) -> uint32_t {
            const int32_t s = P[i].group;
            return s >= 0 && s < static_cast<int32_t>(groups.size()) ? groups[s].groupFlags : 0u;
        };
        auto yielding = [&](const PhysicsParticleBodyContact& c, const b2Vec2& at) -> float {
            return BodyYield(c.body, at, b2Vec2(c.nx, c.ny));
        };

        // ---- Bonds made by reactive particles ----
        if (allFlags & PhysicsParticleFlag::Reactive) {
            for (const PhysicsParticleContact& c : contacts) {
                if (!(c.flags & PhysicsParticleFlag::Reactive) || !(c.flags & PhysicsParticleFlag::Spring)) continue;
                const float dx = P[c.b].x - P[c.a].x, dy = P[c.b].y - P[c.a].y;
                pairs.push_back({c.a, c.b, 1.0f, std::sqrt(dx * dx + dy * dy)});
            }
            for (int32_t i = 0; i < n; ++i) P[i].flags &= ~static_cast<uint32_t>(PhysicsParticleFlag::Reactive);
            allFlags &= ~static_cast<uint32_t>(PhysicsParticleFlag::Reactive);
        }

        // ---- Viscosity ----
        if (allFlags & PhysicsParticleFlag::Viscous) {
            for (const PhysicsParticleContact& c : contacts) {
                if (!(c.flags & PhysicsParticleFlag::Viscous)) continue;
                const float k = viscousStrength * c.weight;
                const float fx = k * (P[c.b].vx - P[c.a].vx), fy = k * (P[c.b].vy - P[c.a].vy);
                P[c.a].vx += fx, P[c.a].vy += fy;
                P[c.b].vx -= fx, P[c.b].vy -= fy;
            }
            for (const PhysicsParticleBodyContact& c : bodyContacts) {
                PhysicsParticle& p = P[c.index];
                if (!(p.flags & PhysicsParticleFlag::Viscous)) continue;
                const b2Vec2 at(p.x, p.y);
                const b2Vec2 vb = c.body->GetLinearVelocityFromWorldPoint(at);
                const float k = viscousStrength * c.weight;
                const b2Vec2 f(k * (vb.x - p.vx), k * (vb.y - p.vy));
                p.vx += f.x, p.vy += f.y;
                if (yielding(c, at) > 0.0f) c.body->ApplyLinearImpulse(-st.mass * f, at, true);
            }
        }

        // ---- Repulsion between groups, solid groups, powder ----
        if (allFlags & PhysicsParticleFlag::Repulsive) {
            for (const PhysicsParticleContact& c : contacts) {
                if (!(c.flags & PhysicsParticleFlag::Repulsive) || P[c.a].group == P[c.b].group) continue;
                const float k = 0.25f * repulsiveStrength * st.criticalVelocity * c.weight;
                P[c.a].vx -= k * c.nx, P[c.a].vy -= k * c.ny;
                P[c.b].vx += k * c.nx, P[c.b].vy += k * c.ny;
            }
        }
        if (allGroupFlags & PhysicsParticleGroupFlag::Solid) {
            for (const PhysicsParticleContact& c : contacts) {
                if (P[c.a].group == P[c.b].group) continue;
                if (!((groupFlagsOf(c.a) | groupFlagsOf(c.b)) & PhysicsParticleGroupFlag::Solid)) continue;
                const float k = 0.25f * ejectionStrength * st.criticalVelocity * c.weight;
                P[c.a].vx -= k * c.nx, P[c.a].vy -= k * c.ny;
                P[c.b].vx += k * c.nx, P[c.b].vy += k * c.ny;
            }
        }
        if (allFlags & PhysicsParticleFlag::Powder) {
            const float least = 1.0f - kSolverStride;
            for (const PhysicsParticleContact& c : contacts) {
                if (!(c.flags & PhysicsParticleFlag::Powder) || !(c.weight > least)) continue;
                const float k = 0.5f * powderStrength * st.criticalVelocity * (c.weight - least);
                P[c.a].vx -= k * c.nx, P[c.a].vy -= k * c.ny;
                P[c.b].vx += k * c.nx, P[c.b].vy += k * c.ny;
            }
            for (const PhysicsParticleBodyContact& c : bodyContacts) {
                PhysicsParticle& p = P[c.index];
                if (!(p.flags & PhysicsParticleFlag::Powder) || !(c.weight > least)) continue;
                const float k = powderStrength * st.criticalVelocity * (c.weight - least);
                p.vx -= k * c.nx, p.vy -= k * c.ny;
            }
        }

        // ---- Surface tension ----
        // Tensile particles hold on to the neighbours they are about to
        // lose (pairs further apart than the reach of the cohesion), with
        // the ordinary pressure keeping them from crowding. Inside a body of
        // them the pulls cancel; at its surface they pull it in, so that a
        // blob rounds up and a puddle stays thick instead of spreading thin.
        // Where the surface bends out, its normals part, and the bulge is
        // pulled in as well.
        if (allFlags & PhysicsParticleFlag::Tensile) {
            std::fill(accumulationX.begin(), accumulationX.end(), 0.0f);
            std::fill(accumulationY.begin(), accumulationY.end(), 0.0f);
            for (const PhysicsParticleContact& c : contacts) {
                if (!(c.flags & PhysicsParticleFlag::Tensile)) continue;
                // Each particle's sum points away from its neighbours: at a
                // surface, outwards.
                const float k = (1.0f - c.weight) * c.weight;
                accumulationX[c.a] -= k * c.nx, accumulationY[c.a] -= k * c.ny;
                accumulationX[c.b] += k * c.nx, accumulationY[c.b] += k * c.ny;
            }
            const float pull = kTensilePull * tensilePressureStrength * st.criticalVelocity;
            const float bend = 0.25f * tensileNormalStrength * st.criticalVelocity;
            for (const PhysicsParticleContact& c : contacts) {
                if (!(c.flags & PhysicsParticleFlag::Tensile)) continue;
                const float cohesion = std::max(0.0f, kTensileReach - c.weight);
                const float sx = accumulationX[c.b] - accumulationX[c.a], sy = accumulationY[c.b] - accumulationY[c.a];
                // Positive: towards each other.
                const float fn = c.weight * (pull * cohesion + bend * std::clamp(sx * c.nx + sy * c.ny, -1.0f, 1.0f));
                P[c.a].vx += fn * c.nx, P[c.a].vy += fn * c.ny;
                P[c.b].vx -= fn * c.nx, P[c.b].vy -= fn * c.ny;
            }
        }

        // ---- Colour mixing ----
        if (allFlags & PhysicsParticleFlag::ColourMixing) {
            const int32_t k = static_cast<int32_t>(std::clamp(colourMixingStrength, 0.0f, 1.0f) * 128.0f);
            auto mix = [k](uint8_t& a, uint8_t& b) {
                const int32_t d = ((static_cast<int32_t>(b) - static_cast<int32_t>(a)) * k) / 256;
                a = static_cast<uint8_t>(a + d);
                b = static_cast<uint8_t>(b - d);
            };
            for (const PhysicsParticleContact& c : contacts) {
                if ((P[c.a].flags & P[c.b].flags & PhysicsParticleFlag::ColourMixing) == 0) continue;
                mix(P[c.a].r, P[c.b].r);
                mix(P[c.a].g, P[c.b].g);
                mix(P[c.a].b, P[c.b].b);
                mix(P[c.a].a, P[c.b].a);
            }
        }

        // ---- Gravity ----
        const float gvx = st.h * gx, gvy = st.h * gy;
        for (int32_t i = 0; i < n; ++i) {
            if (P[i].flags & PhysicsParticleFlag::Wall) continue;
            P[i].vx += gvx;
            P[i].vy += gvy;
        }

        // ---- Static pressure: what holds up a resting column ----
        if (allFlags & PhysicsParticleFlag::StaticPressure) {
            for (int32_t t = 0; t < staticPressureIterations; ++t) {
                std::fill(accumulationX.begin(), accumulationX.end(), 0.0f);
                for (const PhysicsParticleContact& c : contacts) {
                    if (!(c.flags & PhysicsParticleFlag::StaticPressure)) continue;
                    accumulationX[c.a] += c.weight * staticPressure[c.b];
                    accumulationX[c.b] += c.weight * staticPressure[c.a];
                }
                for (int32_t i = 0; i < n; ++i) {
                    if (!(P[i].flags & PhysicsParticleFlag::StaticPressure)) {
                        staticPressure[i] = 0.0f;
                        continue;
                    }
                    const float wi = weight[i];
                    const float v = (accumulationX[i] + staticPressureStrength * (wi - kSolverMinWeight)) /
                                    (wi + staticPressureRelaxation);
                    staticPressure[i] = std::max(0.0f, v);
                }
            }
        }

        // ---- Pressure ----
        for (int32_t i = 0; i < n; ++i) {
            const float w = std::min(weight[i], kSolverMaxWeight);
            float hp = 0.0f;
            if (!(P[i].flags & PhysicsParticleFlag::Powder)) {
                hp = std::max(0.0f, w - kSolverMinWeight);
            }
            if (P[i].flags & PhysicsParticleFlag::StaticPressure) hp += staticPressure[i];
            pressure[i] = hp;
        }
        for (const PhysicsParticleBodyContact& c : bodyContacts) {
            PhysicsParticle& p = P[c.index];
            const float hp = pressure[c.index] + c.weight;
            const float k = st.pressureVelocity * c.weight * hp;
            p.vx -= k * c.nx;
            p.vy -= k * c.ny;
            const b2Vec2 at(p.x, p.y);
            if (yielding(c, at) > 0.0f) c.body->ApplyLinearImpulse(b2Vec2(st.mass * k * c.nx, st.mass * k * c.ny), at, true);
        }
        for (const PhysicsParticleContact& c : contacts) {
            const float k = st.pressureVelocity * c.weight * (pressure[c.a] + pressure[c.b]);
            P[c.a].vx -= k * c.nx, P[c.a].vy -= k * c.ny;
            P[c.b].vx += k * c.nx, P[c.b].vy += k * c.ny;
        }

        // ---- Damping at contacts ----
        // Against a body both ways, so that a particle settles on a surface
        // instead of bouncing on its pressure; between particles only as
        // they close in, except that tensile particles, held together,
        // are damped both ways and settle instead of ringing.
        for (const PhysicsParticleBodyContact& c : bodyContacts) {
            PhysicsParticle& p = P[c.index];
            const b2Vec2 at(p.x, p.y);
            const b2Vec2 vb = c.body->GetLinearVelocityFromWorldPoint(at);
            const float vn = (vb.x - p.vx) * c.nx + (vb.y - p.vy) * c.ny;
            if (vn == 0.0f) continue;
            const float invBody = yielding(c, at);
            const float share = 1.0f / (1.0f + st.mass * invBody);  // the particle's part of the change
            const float k = DampingShare(damping, c.weight) * vn;
            p.vx += share * k * c.nx;
            p.vy += share * k * c.ny;
            if (invBody > 0.0f) {
                c.body->ApplyLinearImpulse(b2Vec2(-st.mass * share * k * c.nx, -st.mass * share * k * c.ny), at, true);
            }
        }
        for (const PhysicsParticleContact& c : contacts) {
            const float vn = (P[c.b].vx - P[c.a].vx) * c.nx + (P[c.b].vy - P[c.a].vy) * c.ny;
            if (!(vn < 0.0f) && !(c.flags & PhysicsParticleFlag::Tensile)) continue;
            const float k = 0.5f * DampingShare(damping, c.weight) * vn;
            P[c.a].vx += k * c.nx, P[c.a].vy += k * c.ny;
            P[c.b].vx -= k * c.nx, P[c.b].vy -= k * c.ny;
        }

        // ---- Elastic triangles and springs ----
        if (allFlags & PhysicsParticleFlag::Elastic) {
            for (const PhysicsParticleTriad& t : triads) {
                PhysicsParticle &a = P[t.a], &b = P[t.b], &c = P[t.c];
                const b2Vec2 qa(a.x + st.h * a.vx, a.y + st.h * a.vy);
                const b2Vec2 qb(b.x + st.h * b.vx, b.y + st.h * b.vy);
                const b2Vec2 qc(c.x + st.h * c.vx, c.y + st.h * c.vy);
                const b2Vec2 m = (1.0f / 3.0f) * (qa + qb + qc);
                const b2Vec2 ra = qa - m, rb = qb - m, rc = qc - m;
                // The turn that best lays the rest shape over the present one.
                float s = t.ax * ra.y - t.ay * ra.x + t.bx * rb.y - t.by * rb.x + t.cx * rc.y - t.cy * rc.x;
                float co = t.ax * ra.x + t.ay * ra.y + t.bx * rb.x + t.by * rb.y + t.cx * rc.x + t.cy * rc.y;
                const float len = std::sqrt(s * s + co * co);
                if (!(len > 0.0f)) continue;
                s /= len, co /= len;
                const float k = std::min(1.0f, elasticStrength * t.strength) * st.invH;
                auto pull = [&](PhysicsParticle& p, float ox, float oy, const b2Vec2& r) {
                    p.vx += k * (co * ox - s * oy - r.x);
                    p.vy += k * (s * ox + co * oy - r.y);
                };
                pull(a, t.ax, t.ay, ra);
                pull(b, t.bx, t.by, rb);
                pull(c, t.cx, t.cy, rc);
            }
        }
        if (allFlags & PhysicsParticleFlag::Spring) {
            for (const PhysicsParticlePair& q : pairs) {
                PhysicsParticle &a = P[q.a], &b = P[q.b];
                const float dx = (b.x + st.h * b.vx) - (a.x + st.h * a.vx);
                const float dy = (b.y + st.h * b.vy) - (a.y + st.h * a.vy);
                const float r = std::sqrt(dx * dx + dy * dy);
                if (!(r > 0.0f)) continue;
                const float k = 0.5f * std::min(1.0f, springStrength * q.strength) * (q.distance - r) / r * st.invH;
                a.vx -= k * dx, a.vy -= k * dy;
                b.vx += k * dx, b.vy += k * dy;
            }
        }

        // ---- No faster than a diameter a sub-step ----
        const float vmax2 = st.criticalVelocity * st.criticalVelocity;
        for (int32_t i = 0; i < n; ++i) {
            const float v2 = P[i].vx * P[i].vx + P[i].vy * P[i].vy;
            if (v2 <= vmax2) continue;
            if (std::isfinite(v2)) {
                const float k = std::sqrt(vmax2 / v2);
                P[i].vx *= k, P[i].vy *= k;
            } else {
                // Settings at the ends of the float range overflowed.
                P[i].vx = P[i].vy = 0.0f;
            }
        }

        // ---- Collision: stop each move at the first fixture it crosses ----
        for (b2Fixture* f : fixtures) {
            const b2Shape* shape = f->GetShape();
            b2Body* body = f->GetBody();
            for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
                const b2AABB& fb = f->GetAABB(child);
                forEachIn(fb.lowerBound.x - st.diameter, fb.lowerBound.y - st.diameter, fb.upperBound.x + st.diameter,
                          fb.upperBound.y + st.diameter, [&](int32_t i) {
                              PhysicsParticle& p = P[i];
                              if (p.flags & PhysicsParticleFlag::Wall) return;
                              b2RayCastInput in;
                              in.p1.Set(p.x, p.y);
                              in.p2.Set(p.x + st.h * p.vx, p.y + st.h * p.vy);
                              in.maxFraction = 1.0f;
                              if (in.p1.x == in.p2.x && in.p1.y == in.p2.y) return;
                              b2RayCastOutput out;
                              if (!f->RayCast(&out, in, child)) return;
                              const b2Vec2 hit = (1.0f - out.fraction) * in.p1 + out.fraction * in.p2 +
                                                 b2_linearSlop * out.normal;
                              const b2Vec2 v = st.invH * (hit - in.p1);
                              if (body->GetType() == b2_dynamicBody) {
                                  body->ApplyLinearImpulse(st.mass * b2Vec2(p.vx - v.x, p.vy - v.y), hit, true);
                              }
                              p.vx = v.x;
                              p.vy = v.y;
                          });
            }
        }

        // ---- Rigid groups move and turn as one ----
        if (allGroupFlags & PhysicsParticleGroupFlag::Rigid) {
            for (size_t s = 0; s < groups.size(); ++s) {
                PhysicsParticleGroup& grp = groups[s];
                if (!grp.live || !(grp.groupFlags & PhysicsParticleGroupFlag::Rigid) || grp.count == 0) continue;
                const int32_t first = grp.first, last = grp.first + grp.count;
                const float cg = std::cos(grp.angle), sg = std::sin(grp.angle);
                if (!grp.hasFrame) {
                    for (int32_t i = first; i < last; ++i) {
                        const float dx = P[i].x - grp.x, dy = P[i].y - grp.y;
                        P[i].localX = dx * cg + dy * sg;
                        P[i].localY = -dx * sg + dy * cg;
                    }
                    grp.hasFrame = true;
                }
                float cx = 0, cy = 0, vx = 0, vy = 0;
                for (int32_t i = first; i < last; ++i) cx += P[i].x, cy += P[i].y, vx += P[i].vx, vy += P[i].vy;
                const float inv = 1.0f / static_cast<float>(grp.count);
                cx *= inv, cy *= inv, vx *= inv, vy *= inv;
                float spin = 0, inertia = 0;
                for (int32_t i = first; i < last; ++i) {
                    const float rx = P[i].x - cx, ry = P[i].y - cy;
                    spin += rx * (P[i].vy - vy) - ry * (P[i].vx - vx);
                    inertia += rx * rx + ry * ry;
                }
                float w = inertia > 0.0f ? spin / inertia : 0.0f;
                // Contacts with bodies as one body: the group may close a
                // gap but not pass a surface.
                const float count = static_cast<float>(grp.count);
                for (int32_t it = 0; it < std::max(1, iterations); ++it) {
                    for (const PhysicsParticleBodyContact& c : bodyContacts) {
                        if (c.index < first || c.index >= last) continue;
                        const b2Vec2 at(P[c.index].x, P[c.index].y);
                        const float rx = at.x - cx, ry = at.y - cy;
                        const b2Vec2 vb = c.body->GetLinearVelocityFromWorldPoint(at);
                        const float pvx = vx - w * ry, pvy = vy + w * rx;
                        const float vn = (pvx - vb.x) * c.nx + (pvy - vb.y) * c.ny;
                        const float gap = c.distance - radius;
                        const float allowed = gap >= 0.0f ? gap * st.invH : 0.2f * gap * st.invH;
                        if (!(vn > allowed)) continue;
                        const float rn = rx * c.ny - ry * c.nx;
                        const float k = 1.0f / count + (inertia > 0.0f ? rn * rn / inertia : 0.0f);
                        const float lambda = (vn - allowed) / k;
                        vx -= lambda * c.nx / count;
                        vy -= lambda * c.ny / count;
                        if (inertia > 0.0f) w -= lambda * rn / inertia;
                        if (c.body->GetType() == b2_dynamicBody) {
                            c.body->ApplyLinearImpulse(b2Vec2(st.mass * lambda * c.nx, st.mass * lambda * c.ny), at, true);
                        }
                    }
                }
                // The frame moves with the centre and turns about it; each
                // particle heads for its place in the frame after the step.
                const float turn = w * st.h;
                const float ct = std::cos(turn), stn = std::sin(turn);
                const float ox = grp.x - cx, oy = grp.y - cy;
                const float ncx = cx + vx * st.h, ncy = cy + vy * st.h;
                grp.x = ncx + ox * ct - oy * stn;
                grp.y = ncy + ox * stn + oy * ct;
                grp.angle += turn;
                const float ca = std::cos(grp.angle), sa = std::sin(grp.angle);
                for (int32_t i = first; i < last; ++i) {
                    const float tx = grp.x + P[i].localX * ca - P[i].localY * sa;
                    const float ty = grp.y + P[i].localX * sa + P[i].localY * ca;
                    P[i].vx = (tx - P[i].x) * st.invH;
                    P[i].vy = (ty - P[i].y) * st.invH;
                }
            }
        }

        // ---- Walls stay; everything else moves ----
        for (int32_t i = 0; i < n; ++i) {
            if (P[i].flags & PhysicsParticleFlag::Wall) {
                P[i].vx = P[i].vy = 0.0f;
                continue;
            }
            P[i].x += st.h * P[i].vx;
            P[i].y += st.h * P[i].vy;
        }
    }

    // A group that is not rigid follows its particles' centre.
    for (size_t s = 0; s < groups.size(); ++s) {
        PhysicsParticleGroup& grp = groups[s];
        if (!grp.live || grp.count == 0 || (grp.groupFlags & PhysicsParticleGroupFlag::Rigid)) continue;
        float cx, cy;
        GroupCentre(static_cast<int32_t>(s), &cx, &cy);
        grp.x += cx - grp.startCentreX;
        grp.y += cy - grp.startCentreY;
        grp.startCentreX = cx;
        grp.startCentreY = cy;
    }
}

void PhysicsParticleSystem::PushOutOfBodies(b2World* world) {
    const int32_t n = static_cast<int32_t>(particles.size());
    if (n == 0 || !world || !(radius > 0.0f)) return;
    const float invDiameter = 1.0f / (2.0f * radius);
    BuildGrid(invDiameter);
    fixtures.clear();
    SolverFixtureQuery query;
    query.out = &fixtures;
    b2AABB box;
    box.lowerBound.Set(gridMinX, gridMinY);
    box.upperBound.Set(gridMaxX, gridMaxY);
    if (!box.IsValid()) return;
    world->QueryAABB(&query, box);
    if (fixtures.empty()) return;
    const float mass = ParticleMass();
    PhysicsParticle* P = particles.data();
    for (b2Fixture* f : fixtures) {
        const b2Shape* shape = f->GetShape();
        b2Body* body = f->GetBody();
        const b2Transform& xf = body->GetTransform();
        for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
            const b2AABB& fb = f->GetAABB(child);
            ForEachInBox(fb.lowerBound.x, fb.lowerBound.y, fb.upperBound.x, fb.upperBound.y, invDiameter,
                         [&](int32_t i) {
                             PhysicsParticle& p = P[i];
                             // Walls never move; a rigid group leaves a
                             // body as one, through its own contacts.
                             if (p.flags & PhysicsParticleFlag::Wall) return;
                             if (p.group >= 0 && p.group < static_cast<int32_t>(groups.size()) &&
                                 (groups[p.group].groupFlags & PhysicsParticleGroupFlag::Rigid)) {
                                 return;
                             }
                             float dist = 0.0f;
                             b2Vec2 away;
                             if (!SolverShapeDistance(shape, xf, child, b2Vec2(p.x, p.y), &dist, &away)) return;
                             if (!(dist < 0.0f)) return;
                             // Out along the surface's normal, a slop beyond it.
                             const float out = b2_linearSlop - dist;
                             p.x += out * away.x;
                             p.y += out * away.y;
                             // No longer closing in on the surface: the
                             // particle takes the body's speed along the
                             // normal, and the body gives up that momentum.
                             const b2Vec2 at(p.x, p.y);
                             const b2Vec2 vb = body->GetLinearVelocityFromWorldPoint(at);
                             const float vn = (vb.x - p.vx) * away.x + (vb.y - p.vy) * away.y;
                             if (!(vn > 0.0f)) return;
                             const float invBody = BodyYield(body, at, away);
                             const float k = vn / (1.0f + mass * invBody);
                             p.vx += k * away.x;
                             p.vy += k * away.y;
                             if (invBody > 0.0f) body->ApplyLinearImpulse(-mass * k * away, at, true);
                         });
        }
    }
}
