// Fixture templates: a physics shape described once by script, addressed by
// an id, and bound to instances as often as wanted.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sim/physics.h"

struct CPhysicsFixture {
    int32_t id = 0;
    // Shape, lengths in metres; `hasShape` false until a setter ran.
    bool hasShape = false;
    PhysicsShapeDesc desc;
    std::vector<float> points;  // pairs; polygons, chains and edges
    int32_t pointCapacity = 0;

    void SetCircle(float radius);
    void SetBox(float halfWidth, float halfHeight);
    void SetEdge(float x1, float y1, float x2, float y2);
    void SetPolygon();
    void SetChain(bool loop);
    // True when the point was taken.
    bool AddPoint(float x, float y);
    // The shape to bind, pointing into this template's points.
    PhysicsShapeDesc Shape() const;
};

CPhysicsFixture* CPhysicsFixture_Create();
CPhysicsFixture* CPhysicsFixture_Find(int32_t id);
bool CPhysicsFixture_Delete(int32_t id);
// Every template gone and the id counter back to 0 (tests).
void CPhysicsFixture_FreeAll();
