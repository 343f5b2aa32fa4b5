/*
 * Keeps a flat list of particles and runs the bookkeeping around it: it creates, marks and
 * compacts particles, fills shapes with bonded groups and reports group totals. Deleting only sets
 * the Zombie flag; RemoveZombies later compacts the list and builds an old-to-new index table in
 * remap. Pairs, triads and the group ranges are then rewritten through that table. Each group is
 * read as a run of particles starting at first with count members, so steps that reorder particles
 * finish with Reindex to keep those runs right. PhysicsParticles_WriteData copies chosen fields of
 * a range of particles into a script buffer.
 */
#include "engine/sim/physics_particles.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/data/buffer.h"
#include "engine/data/byte_buffer.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"

namespace {
// Splits a packed colour with red in the low byte, then green, then blue, and turns alpha into a
// byte by truncating alpha times 255; for example, 0.5 gives 127.
void Colour(uint32_t colour, float alpha, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) {
    *r = colour & 0xFF;
    *g = (colour >> 8) & 0xFF;
    *b = (colour >> 16) & 0xFF;
    *a = static_cast<uint8_t>(Real_TruncToInt32(static_cast<double>(alpha * 255.0f)));
}
}  // namespace

int32_t PhysicsParticleSystem::Create(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                      float alpha, int32_t category) {
    // A maxCount of zero or less means there is no limit; a full list and any non-finite position
    // or velocity both return -1 and add nothing.
    if (maxCount > 0 && static_cast<int32_t>(particles.size()) >= maxCount) return -1;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(vx) || !std::isfinite(vy)) return -1;
    PhysicsParticle p;
    p.flags = flags;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    Colour(colour, alpha, &p.r, &p.g, &p.b, &p.a);
    p.category = category;
    particles.push_back(p);
    // The returned index is only the particle's current position; a later compaction or join can
    // move it.
    return static_cast<int32_t>(particles.size()) - 1;
}

// Rebuilds each group's first and count from the particles' group fields in one pass; out-of-range
// group values are skipped. A group that has no particles keeps its old first value.
void PhysicsParticleSystem::Reindex() {
    for (PhysicsParticleGroup& g : groups) g.count = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(particles.size()); ++i) {
        const int32_t s = particles[i].group;
        if (s < 0 || s >= static_cast<int32_t>(groups.size())) continue;
        if (groups[s].count++ == 0) groups[s].first = i;
    }
}

void PhysicsParticleSystem::Compact() {
    const int32_t n = static_cast<int32_t>(particles.size());
    remap.resize(static_cast<size_t>(n));
    int32_t out = 0;
    for (int32_t i = 0; i < n; ++i) {
        const PhysicsParticle& p = particles[i];
        // The destruction callback gets the particle's index from before compaction, while the
        // list is still unchanged from this slot on.
        if (p.flags & PhysicsParticleFlag::Zombie) {
            if ((p.flags & PhysicsParticleFlag::DestructionListener) && destroyed) destroyed(destroyedContext, i);
            remap[i] = -1;
            continue;
        }
        // Survivors keep their relative order, so members of a group that were next to each other
        // stay next to each other.
        remap[i] = out;
        if (out != i) particles[out] = p;
        ++out;
    }
    // With nothing removed, remap is the identity and the bonds and group ranges are already
    // right.
    if (out == n) return;
    particles.resize(static_cast<size_t>(out));
    // Bonds lose any member that left and follow the others.
    size_t keep = 0;
    for (const PhysicsParticlePair& q : pairs) {
        if (remap[q.a] < 0 || remap[q.b] < 0) continue;
        PhysicsParticlePair moved = q;
        moved.a = remap[q.a];
        moved.b = remap[q.b];
        pairs[keep++] = moved;
    }
    pairs.resize(keep);
    keep = 0;
    for (const PhysicsParticleTriad& t : triads) {
        if (remap[t.a] < 0 || remap[t.b] < 0 || remap[t.c] < 0) continue;
        PhysicsParticleTriad moved = t;
        moved.a = remap[t.a];
        moved.b = remap[t.b];
        moved.c = remap[t.c];
        triads[keep++] = moved;
    }
    triads.resize(keep);
    Reindex();
}

void PhysicsParticleSystem::RemoveZombies() {
    bool any = false;
    for (const PhysicsParticle& p : particles) any |= (p.flags & PhysicsParticleFlag::Zombie) != 0;
    if (any) Compact();
    // A group left empty (by deletion or made so) destroys itself when it
    // may, and its slot is free again.
    for (PhysicsParticleGroup& g : groups) {
        // Only live groups that were set to destroy themselves are cleared; a reset group reads as
        // not live, so EndGroup can reuse the slot.
        if (g.live && g.destroyAutomatically && g.count == 0) g = PhysicsParticleGroup{};
    }
}

namespace {
// Marks a particle to leave at the next step without the notice.
void MarkSilently(PhysicsParticle& p) {
    // Clearing DestructionListener here means Compact never calls the destroyed callback for
    // particles removed through these delete calls.
    p.flags = (p.flags | PhysicsParticleFlag::Zombie) & ~static_cast<uint32_t>(PhysicsParticleFlag::DestructionListener);
}
}  // namespace

void PhysicsParticleSystem::Delete(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(particles.size())) return;
    MarkSilently(particles[index]);
}

void PhysicsParticleSystem::DeleteInCircle(float x, float y, float r) {
    for (PhysicsParticle& p : particles) {
        const float dx = p.x - x, dy = p.y - y;
        // A point exactly on the circle's edge counts as inside and is deleted.
        if (dx * dx + dy * dy <= r * r) MarkSilently(p);
    }
}

void PhysicsParticleSystem::DeleteInBox(float x, float y, float hw, float hh) {
    for (PhysicsParticle& p : particles) {
        // The half sizes are taken as absolute values, so a negative width or height still marks
        // the same box.
        if (std::fabs(p.x - x) <= std::fabs(hw) && std::fabs(p.y - y) <= std::fabs(hh)) MarkSilently(p);
    }
}

namespace {
// Inside the convex hull of the points (either winding).
bool InsideConvex(const float* pts, int32_t n, float x, float y) {
    if (n < 3) return false;
    int32_t sign = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = (i + 1) % n;
        // Cross product of the edge from point i to point j with the vector from point i to the
        // query point; its sign tells which side of the edge the point lies on. For the square
        // (0,0),(1,0),(1,1),(0,1) and the point (0.5,0.5), each edge gives +0.5, so the point is
        // inside.
        const float cross = (pts[2 * j] - pts[2 * i]) * (y - pts[2 * i + 1]) - (pts[2 * j + 1] - pts[2 * i + 1]) * (x - pts[2 * i]);
        const int32_t s = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
        // Points on an edge's line give zero and are skipped, so points on the boundary count as
        // inside.
        if (s == 0) continue;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}
}  // namespace

void PhysicsParticleSystem::DeleteInPolygon(const float* pts, int32_t count) {
    // Only the first 8 points of the polygon are used.
    const int32_t n = std::min(count, 8);
    for (PhysicsParticle& p : particles) {
        if (InsideConvex(pts, n, p.x, p.y)) MarkSilently(p);
    }
}

void PhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags) {
    if (index >= 0 && index < static_cast<int32_t>(particles.size())) particles[index].flags = flags;
}

void PhysicsParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags) {
    for (PhysicsParticle& p : particles) {
        // Category 0 matches every particle and overwrites all their flags.
        if (category == 0 || static_cast<uint32_t>(p.category) == static_cast<uint32_t>(category)) p.flags = flags;
    }
}

void PhysicsParticleSystem::MakeGroupBonds(int32_t first, int32_t end, const std::vector<int32_t>& grid,
                                           int32_t columns, int32_t rows, float strength) {
    uint32_t flags = 0;
    // Spring and Elastic are taken from the flags of all the group's particles combined, so one
    // flagged particle bonds the whole lattice.
    for (int32_t i = first; i < end; ++i) flags |= particles[i].flags;
    const bool spring = (flags & PhysicsParticleFlag::Spring) != 0;
    const bool elastic = (flags & PhysicsParticleFlag::Elastic) != 0;
    if (!spring && !elastic) return;
    auto at = [&](int32_t cx, int32_t cy) {
        // The grid is row-major, with columns cells per row; cells outside it and empty cells both
        // give -1, and pair and triad skip them.
        return cx < 0 || cy < 0 || cx >= columns || cy >= rows ? -1 : grid[static_cast<size_t>(cy) * columns + cx];
    };
    auto pair = [&](int32_t a, int32_t b) {
        if (a < 0 || b < 0) return;
        const float dx = particles[b].x - particles[a].x, dy = particles[b].y - particles[a].y;
        // The rest length is the distance at creation. With radius 0.5 the stride is 0.75, so a
        // diagonal pair starts at about 1.06.
        pairs.push_back({a, b, strength, std::sqrt(dx * dx + dy * dy)});
    };
    auto triad = [&](int32_t a, int32_t b, int32_t c) {
        if (a < 0 || b < 0 || c < 0) return;
        const PhysicsParticle &pa = particles[a], &pb = particles[b], &pc = particles[c];
        const float mx = (pa.x + pb.x + pc.x) / 3.0f, my = (pa.y + pb.y + pc.y) / 3.0f;
        // The triad stores each corner's offset from the triangle's centroid, giving its rest
        // shape.
        triads.push_back({a, b, c, strength, pa.x - mx, pa.y - my, pb.x - mx, pb.y - my, pc.x - mx, pc.y - my});
    };
    // The fill is a square lattice: straight and diagonal neighbours make
    // pairs, and each square two triangles, so the shape cannot shear.
    for (int32_t cy = 0; cy < rows; ++cy) {
        for (int32_t cx = 0; cx < columns; ++cx) {
            const int32_t p00 = at(cx, cy), p10 = at(cx + 1, cy), p01 = at(cx, cy + 1), p11 = at(cx + 1, cy + 1);
            if (spring) {
                pair(p00, p10);
                pair(p00, p01);
                pair(p00, p11);
                pair(p10, p01);
            }
            if (elastic) {
                triad(p00, p10, p01);
                triad(p10, p11, p01);
            }
        }
    }
}

int32_t PhysicsParticleSystem::EndGroup() {
    const PhysicsGroupDef& d = pending;
    if (d.shape == PhysicsGroupDef::None) return -1;
    // Particles on a lattice of three quarters of a diameter over the shape,
    // in the shape's own frame, then placed by the group's transform.
    const float stride = 1.5f * radius;
    float ext = 0.0f;
    if (d.shape == PhysicsGroupDef::Circle) ext = d.radius;
    if (d.shape == PhysicsGroupDef::Box) ext = std::max(std::fabs(d.halfWidth), std::fabs(d.halfHeight));
    for (size_t i = 0; i + 1 < d.points.size(); i += 2) ext = std::max({ext, std::fabs(d.points[i]), std::fabs(d.points[i + 1])});
    // Mended: an endless shape gave a lattice of INT_MIN steps, negated.
    const double reach = std::floor(static_cast<double>(ext) / static_cast<double>(stride));
    // Rejects a stride that is not positive, a reach that is not a number, and a square lattice
    // with more cells than kMaxGroupParticles. The test runs in double so that a huge reach cannot
    // overflow.
    if (!(stride > 0.0f) || !(reach >= 0.0) || (2.0 * reach + 1.0) * (2.0 * reach + 1.0) > kMaxGroupParticles) {
        return -1;
    }
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.angle)) return -1;
    // Example: a circle of radius 2 with particle radius 0.5 has stride 0.75 and reach floor(2.67)
    // = 2, so the lattice is 5 by 5. The four corners fall outside the circle, leaving 21
    // particles.
    const int32_t steps = static_cast<int32_t>(reach);
    int32_t slot = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].live) {
            slot = static_cast<int32_t>(i);
            break;
        }
    }
    if (slot < 0) {
        slot = static_cast<int32_t>(groups.size());
        // When no slot is free, the group list grows by about half: 0 becomes 1, then 3, then 6.
        // The new slot is the old size.
        groups.resize((groups.size() * 3 + 3) / 2);
    }
    const float c = std::cos(d.angle), s = std::sin(d.angle);
    const int32_t first = static_cast<int32_t>(particles.size());
    const int32_t side = 2 * steps + 1;
    const bool bonds = (d.flags & (PhysicsParticleFlag::Spring | PhysicsParticleFlag::Elastic)) != 0;
    std::vector<int32_t> grid;
    if (bonds) grid.assign(static_cast<size_t>(side) * side, -1);
    float sumX = 0.0f, sumY = 0.0f;
    bool full = false;
    for (int32_t iy = -steps; iy <= steps && !full; ++iy) {
        for (int32_t ix = -steps; ix <= steps; ++ix) {
            const float lx = ix * stride, ly = iy * stride;
            bool inside = false;
            if (d.shape == PhysicsGroupDef::Circle) inside = lx * lx + ly * ly <= d.radius * d.radius;
            if (d.shape == PhysicsGroupDef::Box) inside = std::fabs(lx) <= std::fabs(d.halfWidth) && std::fabs(ly) <= std::fabs(d.halfHeight);
            if (d.shape == PhysicsGroupDef::Polygon) {
                inside = InsideConvex(d.points.data(), static_cast<int32_t>(d.points.size() / 2), lx, ly);
            }
            if (!inside) continue;
            // Once the list is full, filling stops and the group keeps only the particles placed
            // so far.
            if (maxCount > 0 && static_cast<int32_t>(particles.size()) >= maxCount) {
                full = true;
                break;
            }
            PhysicsParticle p;
            p.flags = d.flags;
            p.x = d.x + lx * c - ly * s;
            p.y = d.y + lx * s + ly * c;
            // Each particle starts with the group's velocity plus the rigid turn about the origin:
            // omega times the offset, rotated by a quarter turn.
            p.vx = d.vx - d.angularVelocity * (p.y - d.y);
            p.vy = d.vy + d.angularVelocity * (p.x - d.x);
            p.r = d.r, p.g = d.g, p.b = d.b, p.a = d.a;
            p.category = d.category;
            p.group = slot;
            p.localX = lx;
            p.localY = ly;
            sumX += p.x;
            sumY += p.y;
            // The grid records the index each lattice cell will have, so that MakeGroupBonds can
            // find neighbours by cell.
            if (bonds) grid[static_cast<size_t>(iy + steps) * side + (ix + steps)] = static_cast<int32_t>(particles.size());
            particles.push_back(p);
        }
    }
    PhysicsParticleGroup& g = groups[slot];
    g = PhysicsParticleGroup{};
    g.live = true;
    g.destroyAutomatically = d.destroyAutomatically;
    g.groupFlags = d.groupFlags;
    g.strength = d.strength;
    g.first = first;
    // The new particles were appended as one run, so first and count describe the whole group
    // without a Reindex.
    g.count = static_cast<int32_t>(particles.size()) - first;
    g.x = d.x;
    g.y = d.y;
    g.angle = d.angle;
    g.hasFrame = true;
    if (g.count > 0) {
        g.startCentreX = sumX / g.count;
        g.startCentreY = sumY / g.count;
    }
    // The grid covers the full side by side lattice, so bonds can cross only between cells that
    // were filled.
    if (bonds) MakeGroupBonds(first, first + g.count, grid, side, side, d.strength);
    return slot;
}

void PhysicsParticleSystem::JoinGroups(int32_t a, int32_t b) {
    const int32_t n = static_cast<int32_t>(groups.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b || !groups[a].live || !groups[b].live) return;
    // Group b's particles move to just after group a's, keeping their order;
    // the bonds follow their particles.
    const int32_t count = static_cast<int32_t>(particles.size());
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(count));
    std::vector<int32_t> moved;
    for (int32_t i = 0; i < count; ++i) {
        if (particles[i].group == b) moved.push_back(i);
    }
    int32_t seenA = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (particles[i].group == b) continue;
        order.push_back(i);
        // Group b's particles go in right after the last member of group a. This depends on
        // groups[a].count being current, which Reindex and EndGroup keep.
        if (particles[i].group == a && ++seenA == groups[a].count) order.insert(order.end(), moved.begin(), moved.end());
    }
    // If group a has no particles, b's particles are placed at the end.
    if (groups[a].count == 0) order.insert(order.end(), moved.begin(), moved.end());
    std::vector<PhysicsParticle> out(static_cast<size_t>(count));
    remap.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        out[k] = particles[order[k]];
        // remap maps each old index to its new one; no particle is dropped, so every pair and
        // triad index below stays valid.
        remap[order[k]] = k;
    }
    // The joined particles take their places in group a's frame.
    const PhysicsParticleGroup& ga = groups[a];
    const float c = std::cos(ga.angle), s = std::sin(ga.angle);
    for (PhysicsParticle& p : out) {
        if (p.group != b) continue;
        p.group = a;
        const float dx = p.x - ga.x, dy = p.y - ga.y;
        // The inverse rotation of group a's frame gives each moved particle its local coordinates
        // about group a's origin.
        p.localX = dx * c + dy * s;
        p.localY = -dx * s + dy * c;
    }
    particles.swap(out);
    for (PhysicsParticlePair& q : pairs) q.a = remap[q.a], q.b = remap[q.b];
    for (PhysicsParticleTriad& t : triads) t.a = remap[t.a], t.b = remap[t.b], t.c = remap[t.c];
    groups[b] = PhysicsParticleGroup{};
    Reindex();
}

void PhysicsParticleSystem::DeleteGroup(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(groups.size()) || !groups[slot].live) return;
    for (PhysicsParticle& p : particles) {
        if (p.group != slot) continue;
        // The particles are marked for removal but stay in the list until the next RemoveZombies;
        // clearing group keeps Reindex from counting them into a reused slot.
        MarkSilently(p);
        p.group = -1;
    }
    groups[slot] = PhysicsParticleGroup{};
}

void PhysicsParticleSystem::SetGroupFlags(int32_t slot, uint32_t groupFlags) {
    if (!Group(slot)) return;
    PhysicsParticleGroup& g = groups[slot];
    // Only a change from non-rigid to rigid clears hasFrame; keeping or dropping Rigid leaves it
    // as it is.
    if ((groupFlags & PhysicsParticleGroupFlag::Rigid) && !(g.groupFlags & PhysicsParticleGroupFlag::Rigid)) {
        g.hasFrame = false;
    }
    g.groupFlags = groupFlags;
}

const PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot) const {
    if (slot < 0 || slot >= static_cast<int32_t>(groups.size()) || !groups[slot].live) return nullptr;
    return &groups[slot];
}

float PhysicsParticleSystem::ParticleMass() const {
    const float stride = 1.5f * radius;
    // The mass is density times the area of one lattice cell; for example, radius 0.5 and density
    // 1 give 0.5625.
    return density * stride * stride;
}

float PhysicsParticleSystem::GroupMass(int32_t slot) const {
    const PhysicsParticleGroup* g = Group(slot);
    return g ? ParticleMass() * static_cast<float>(g->count) : 0.0f;
}

void PhysicsParticleSystem::GroupCentre(int32_t slot, float* x, float* y) const {
    *x = *y = 0.0f;
    const PhysicsParticleGroup* g = Group(slot);
    if (!g || g->count == 0) return;
    // Reads the group's run of particles, first to first + count, so the run must be contiguous.
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        *x += particles[i].x;
        *y += particles[i].y;
    }
    *x /= static_cast<float>(g->count);
    *y /= static_cast<float>(g->count);
}

void PhysicsParticleSystem::GroupVelocity(int32_t slot, float* x, float* y) const {
    *x = *y = 0.0f;
    const PhysicsParticleGroup* g = Group(slot);
    if (!g || g->count == 0) return;
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        *x += particles[i].vx;
        *y += particles[i].vy;
    }
    *x /= static_cast<float>(g->count);
    *y /= static_cast<float>(g->count);
}

float PhysicsParticleSystem::GroupInertia(int32_t slot) const {
    const PhysicsParticleGroup* g = Group(slot);
    if (!g) return 0.0f;
    float cx, cy;
    GroupCentre(slot, &cx, &cy);
    float sum = 0.0f;
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        const float dx = particles[i].x - cx, dy = particles[i].y - cy;
        sum += dx * dx + dy * dy;
    }
    // Sum of the squared distances from the group's centre, times the same mass for every
    // particle.
    return sum * ParticleMass();
}

float PhysicsParticleSystem::GroupAngularVelocity(int32_t slot) const {
    const PhysicsParticleGroup* g = Group(slot);
    if (!g) return 0.0f;
    float cx, cy, vx, vy;
    GroupCentre(slot, &cx, &cy);
    GroupVelocity(slot, &vx, &vy);
    float cross = 0.0f, r2 = 0.0f;
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        const float dx = particles[i].x - cx, dy = particles[i].y - cy;
        cross += dx * (particles[i].vy - vy) - dy * (particles[i].vx - vx);
        r2 += dx * dx + dy * dy;
    }
    // Omega is the summed cross product of the offsets and the relative velocities, over the
    // summed squared offsets. Particles at (±1,0) moving at vy = ±1 give 2/2 = 1. A single
    // particle, or particles all at the centre, give 0.
    return r2 > 0.0f ? cross / r2 : 0.0f;
}

bool PhysicsParticles_WriteData(const PhysicsParticleSystem& system, float scale, int32_t handle, uint32_t flags,
                                int32_t first, int32_t end) {
    const int32_t count = static_cast<int32_t>(system.particles.size());
    // Accepts only a non-empty range inside the list, so an empty system always returns false.
    if (end > count || end < first || first < 0 || first >= count) return false;
    Buffer_Standard* buffer = Buffer_Get(handle);
    if (!buffer) return false;
    const int32_t start = buffer->position;
    // Positions and velocities are divided by scale before they are written.
    const float inv = 1.0f / scale;
    ScriptValue v = ScriptValue::Undefined();
    auto put = [&](int32_t type, double value) {
        v.setReal(value);
        buffer->WriteTyped(type, &v);
    };
    for (int32_t i = first; i < end; ++i) {
        const PhysicsParticle& p = system.particles[i];
        if (flags & 1) put(5, p.flags);
        if (flags & 2) put(8, p.x * inv), put(8, p.y * inv);
        if (flags & 4) put(8, p.vx * inv), put(8, p.vy * inv);
        if (flags & 8) {
            // The colour is packed with alpha in the top byte, then red, green and blue.
            put(5, (static_cast<uint32_t>(p.a) << 24) | (static_cast<uint32_t>(p.r) << 16) |
                       (static_cast<uint32_t>(p.g) << 8) | p.b);
        }
        if (flags & 16) put(6, static_cast<int32_t>(p.category));
    }
    // The buffer goes back to where writing began, so the next read starts at the first particle
    // written.
    buffer->Seek(BufferSeek::Start, start);
    return true;
}
