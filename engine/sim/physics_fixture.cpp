/*
 * Keeps fixture templates in a table keyed by id, each owning its shape description and point list
 * until it is deleted. Create takes ids from a counter and returns a pointer that stays valid
 * until Delete or FreeAll destroys the entry. A setter must run before AddPoint, and every setter
 * clears the points of any earlier shape, so a template holds one shape kind at a time. Shape then
 * exports the description with a view of the stored points.
 */
#include "engine/sim/physics_fixture.h"

#include <memory>
#include <unordered_map>

#include "engine/script/runtime_error.h"

namespace {
// Owns every template; erasing an entry destroys it and leaves earlier pointers to it dangling.
std::unordered_map<int32_t, std::unique_ptr<CPhysicsFixture>> g_Fixtures;
int32_t g_NextFixtureId = 0;

// Shared by all setters: drops points left by a previous shape and marks the shape as set.
void Reset(CPhysicsFixture& f, int32_t kind) {
    f.points.clear();
    f.pointCapacity = 0;
    f.hasShape = true;
    f.desc.kind = kind;
}
}  // namespace

CPhysicsFixture* CPhysicsFixture_Create() {
    auto f = std::make_unique<CPhysicsFixture>();
    // Pre-increment, so the first id after start or FreeAll is 1 and 0 never names a template.
    f->id = ++g_NextFixtureId;
    CPhysicsFixture* p = f.get();
    g_Fixtures[p->id] = std::move(f);
    return p;
}

CPhysicsFixture* CPhysicsFixture_Find(int32_t id) {
    auto it = g_Fixtures.find(id);
    return it == g_Fixtures.end() ? nullptr : it->second.get();
}

bool CPhysicsFixture_Delete(int32_t id) { return g_Fixtures.erase(id) != 0; }

void CPhysicsFixture_FreeAll() {
    g_Fixtures.clear();
    g_NextFixtureId = 0;
}

void CPhysicsFixture::SetCircle(float radius) {
    Reset(*this, PhysicsShapeDesc::Circle);
    desc.radius = radius;
}
void CPhysicsFixture::SetBox(float hw, float hh) {
    Reset(*this, PhysicsShapeDesc::Box);
    desc.halfWidth = hw;
    desc.halfHeight = hh;
}
void CPhysicsFixture::SetEdge(float x1, float y1, float x2, float y2) {
    Reset(*this, PhysicsShapeDesc::Edge);
    points = {x1, y1, x2, y2};
    pointCapacity = 2;
}
void CPhysicsFixture::SetPolygon() {
    Reset(*this, PhysicsShapeDesc::Polygon);
    pointCapacity = 8;
}
void CPhysicsFixture::SetChain(bool loop) {
    Reset(*this, PhysicsShapeDesc::Chain);
    desc.loop = loop;
    pointCapacity = 8;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
    if (!hasShape) {
        Error_Runtime("physics_fixture_add_point called without shape having been set");
        return false;
    }
    if (desc.kind == PhysicsShapeDesc::Chain) {
        const int32_t count = static_cast<int32_t>(points.size() / 2);
        // Capacity grows by half once the stored count reaches it; for example, 8 stored points
        // raise it to 12.
        if (count >= pointCapacity) pointCapacity = count * 3 / 2;
        points.push_back(x);
        points.push_back(y);
        return true;
    }
    if (desc.kind != PhysicsShapeDesc::Polygon) return false;
    const int32_t count = static_cast<int32_t>(points.size() / 2);
    // A polygon holds at most 8 points; a ninth is refused without an error.
    if (count >= 8) return false;
    points.push_back(x);
    points.push_back(y);
    const int32_t n = count + 1;
    // Fewer than three points form no outline yet, so there is nothing to check.
    if (n < 3) return true;
    auto px = [&](int32_t i) { return points[2 * i]; };
    auto py = [&](int32_t i) { return points[2 * i + 1]; };
    // For each edge i→s, the cross product with the vector to every other point j must not fall
    // below the small negative tolerance. With (0,0), (1,0), (0,1), edge (0,0)→(1,0) against (0,1)
    // gives 1, which passes.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = (i + 1) % n;
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || j == s) continue;
            const float cross = (py(j) - py(i)) * (px(s) - px(i)) - (px(j) - px(i)) * (py(s) - py(i));
            if (cross <= -0.00001f) {
                Error_Runtime("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                return false;
            }
        }
    }
    return true;
}

PhysicsShapeDesc CPhysicsFixture::Shape() const {
    PhysicsShapeDesc d = desc;
    // Aliases this template's vector, so any later setter, AddPoint or deletion invalidates it.
    d.points = points.empty() ? nullptr : points.data();
    d.pointCount = static_cast<int32_t>(points.size() / 2);
    // Kind -1 tells the caller that no setter has run.
    if (!hasShape) d.kind = -1;
    return d;
}
