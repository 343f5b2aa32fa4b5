#include "engine/sim/physics_particles.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/data/buffer.h"
#include "engine/data/byte_buffer.h"
#include "engine/script/script_value.h"

namespace {
void Colour(uint32_t colour, float alpha, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) {
    *r = colour & 0xFF;
    *g = (colour >> 8) & 0xFF;
    *b = (colour >> 16) & 0xFF;
    *a = static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0f));
}
}  // namespace

int32_t PhysicsParticleSystem::Create(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                      float alpha, int32_t category) {
    if (maxCount > 0 && static_cast<int32_t>(particles.size()) >= maxCount) return -1;
    PhysicsParticle p;
    p.flags = flags;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    Colour(colour, alpha, &p.r, &p.g, &p.b, &p.a);
    p.category = category;
    particles.push_back(p);
    return static_cast<int32_t>(particles.size()) - 1;
}

void PhysicsParticleSystem::Reindex() {
    for (PhysicsParticleGroup& g : groups) g.count = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(particles.size()); ++i) {
        const int32_t s = particles[i].group;
        if (s < 0 || s >= static_cast<int32_t>(groups.size())) continue;
        if (groups[s].count++ == 0) groups[s].first = i;
    }
}

void PhysicsParticleSystem::Compact(const std::vector<uint8_t>& remove) {
    size_t out = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        if (!remove[i]) particles[out++] = particles[i];
    }
    particles.resize(out);
    Reindex();
}

void PhysicsParticleSystem::Delete(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(particles.size())) return;
    std::vector<uint8_t> remove(particles.size(), 0);
    remove[index] = 1;
    Compact(remove);
}

void PhysicsParticleSystem::DeleteInCircle(float x, float y, float r) {
    std::vector<uint8_t> remove(particles.size(), 0);
    for (size_t i = 0; i < particles.size(); ++i) {
        const float dx = particles[i].x - x, dy = particles[i].y - y;
        remove[i] = dx * dx + dy * dy <= r * r;
    }
    Compact(remove);
}

void PhysicsParticleSystem::DeleteInBox(float x, float y, float hw, float hh) {
    std::vector<uint8_t> remove(particles.size(), 0);
    for (size_t i = 0; i < particles.size(); ++i) {
        remove[i] = std::fabs(particles[i].x - x) <= std::fabs(hw) && std::fabs(particles[i].y - y) <= std::fabs(hh);
    }
    Compact(remove);
}

namespace {
// Inside the convex hull of the points (either winding).
bool InsideConvex(const float* pts, int32_t n, float x, float y) {
    if (n < 3) return false;
    int32_t sign = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = (i + 1) % n;
        const float cross = (pts[2 * j] - pts[2 * i]) * (y - pts[2 * i + 1]) - (pts[2 * j + 1] - pts[2 * i + 1]) * (x - pts[2 * i]);
        const int32_t s = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
        if (s == 0) continue;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}
}  // namespace

void PhysicsParticleSystem::DeleteInPolygon(const float* pts, int32_t count) {
    const int32_t n = std::min(count, 8);
    std::vector<uint8_t> remove(particles.size(), 0);
    for (size_t i = 0; i < particles.size(); ++i) remove[i] = InsideConvex(pts, n, particles[i].x, particles[i].y);
    Compact(remove);
}

void PhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags) {
    if (index >= 0 && index < static_cast<int32_t>(particles.size())) particles[index].flags = flags;
}

void PhysicsParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags) {
    for (PhysicsParticle& p : particles) {
        if (category == 0 || static_cast<uint32_t>(p.category) == static_cast<uint32_t>(category)) p.flags = flags;
    }
}

int32_t PhysicsParticleSystem::EndGroup() {
    const PhysicsGroupDef& d = pending;
    if (d.shape == PhysicsGroupDef::None) return -1;
    int32_t slot = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].live) {
            slot = static_cast<int32_t>(i);
            break;
        }
    }
    if (slot < 0) {
        slot = static_cast<int32_t>(groups.size());
        groups.resize((groups.size() * 3 + 3) / 2);
    }
    // Particles on a grid of three quarters of a diameter over the shape,
    // in the shape's own frame, then placed by the group's transform.
    const float stride = 1.5f * radius;
    float ext = 0.0f;
    if (d.shape == PhysicsGroupDef::Circle) ext = d.radius;
    if (d.shape == PhysicsGroupDef::Box) ext = std::max(std::fabs(d.halfWidth), std::fabs(d.halfHeight));
    for (size_t i = 0; i + 1 < d.points.size(); i += 2) ext = std::max({ext, std::fabs(d.points[i]), std::fabs(d.points[i + 1])});
    const float c = std::cos(d.angle), s = std::sin(d.angle);
    const int32_t first = static_cast<int32_t>(particles.size());
    float sumX = 0.0f, sumY = 0.0f;
    const int32_t steps = static_cast<int32_t>(std::floor(ext / stride));
    for (int32_t iy = -steps; iy <= steps; ++iy) {
        for (int32_t ix = -steps; ix <= steps; ++ix) {
            const float lx = ix * stride, ly = iy * stride;
            bool inside = false;
            if (d.shape == PhysicsGroupDef::Circle) inside = lx * lx + ly * ly <= d.radius * d.radius;
            if (d.shape == PhysicsGroupDef::Box) inside = std::fabs(lx) <= std::fabs(d.halfWidth) && std::fabs(ly) <= std::fabs(d.halfHeight);
            if (d.shape == PhysicsGroupDef::Polygon) {
                inside = InsideConvex(d.points.data(), static_cast<int32_t>(d.points.size() / 2), lx, ly);
            }
            if (!inside) continue;
            if (maxCount > 0 && static_cast<int32_t>(particles.size()) >= maxCount) break;
            PhysicsParticle p;
            p.flags = d.flags;
            p.x = d.x + lx * c - ly * s;
            p.y = d.y + lx * s + ly * c;
            p.vx = d.vx - d.angularVelocity * (p.y - d.y);
            p.vy = d.vy + d.angularVelocity * (p.x - d.x);
            p.r = d.r, p.g = d.g, p.b = d.b, p.a = d.a;
            p.category = d.category;
            p.group = slot;
            sumX += p.x;
            sumY += p.y;
            particles.push_back(p);
        }
    }
    PhysicsParticleGroup& g = groups[slot];
    g = PhysicsParticleGroup{};
    g.live = true;
    g.groupFlags = d.groupFlags;
    g.first = first;
    g.count = static_cast<int32_t>(particles.size()) - first;
    g.x = d.x;
    g.y = d.y;
    g.angle = d.angle;
    if (g.count > 0) {
        g.startCentreX = sumX / g.count;
        g.startCentreY = sumY / g.count;
    }
    return slot;
}

void PhysicsParticleSystem::JoinGroups(int32_t a, int32_t b) {
    const int32_t n = static_cast<int32_t>(groups.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b || !groups[a].live || !groups[b].live) return;
    // Group b's particles move to just after group a's, keeping their order.
    std::vector<PhysicsParticle> out;
    out.reserve(particles.size());
    std::vector<PhysicsParticle> moved;
    for (const PhysicsParticle& p : particles) {
        if (p.group == b) moved.push_back(p);
    }
    for (auto& p : moved) p.group = a;
    int32_t seenA = 0;
    for (const PhysicsParticle& p : particles) {
        if (p.group == b) continue;
        out.push_back(p);
        if (p.group == a && ++seenA == groups[a].count) out.insert(out.end(), moved.begin(), moved.end());
    }
    if (groups[a].count == 0) out.insert(out.end(), moved.begin(), moved.end());
    particles.swap(out);
    groups[b] = PhysicsParticleGroup{};
    Reindex();
}

void PhysicsParticleSystem::DeleteGroup(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(groups.size()) || !groups[slot].live) return;
    std::vector<uint8_t> remove(particles.size(), 0);
    for (size_t i = 0; i < particles.size(); ++i) remove[i] = particles[i].group == slot;
    groups[slot] = PhysicsParticleGroup{};
    Compact(remove);
}

const PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot) const {
    if (slot < 0 || slot >= static_cast<int32_t>(groups.size()) || !groups[slot].live) return nullptr;
    return &groups[slot];
}

float PhysicsParticleSystem::ParticleMass() const {
    const float stride = 1.5f * radius;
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
    return r2 > 0.0f ? cross / r2 : 0.0f;
}

void PhysicsParticleSystem::Step(float dt, float gx, float gy) {
    const float keep = 1.0f / (1.0f + dt * damping);
    for (PhysicsParticle& p : particles) {
        p.vx = (p.vx + gx * gravityScale * dt) * keep;
        p.vy = (p.vy + gy * gravityScale * dt) * keep;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
    }
    for (size_t s = 0; s < groups.size(); ++s) {
        PhysicsParticleGroup& g = groups[s];
        if (!g.live || g.count == 0) continue;
        float cx, cy;
        GroupCentre(static_cast<int32_t>(s), &cx, &cy);
        g.x += cx - g.startCentreX;
        g.y += cy - g.startCentreY;
        g.startCentreX = cx;
        g.startCentreY = cy;
    }
}

bool PhysicsParticles_WriteData(const PhysicsParticleSystem& system, float scale, int32_t handle, uint32_t flags,
                                int32_t first, int32_t end) {
    const int32_t count = static_cast<int32_t>(system.particles.size());
    if (end > count || end < first || first < 0 || first >= count) return false;
    Buffer_Standard* buffer = Buffer_Get(handle);
    if (!buffer) return false;
    const int32_t start = buffer->position;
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
            put(5, (static_cast<uint32_t>(p.a) << 24) | (static_cast<uint32_t>(p.r) << 16) |
                       (static_cast<uint32_t>(p.g) << 8) | p.b);
        }
        if (flags & 16) put(6, static_cast<int32_t>(p.category));
    }
    buffer->Seek(BufferSeek::Start, start);
    return true;
}
