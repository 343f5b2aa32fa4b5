#include "engine/sim/path.h"

#include <algorithm>
#include <cmath>

namespace {

const PathPoint kNoPoint{};

}  // namespace

const PathPoint& CPath::GetPoint(int32_t index) const {
    if (index < 0 || index >= GetCount()) return kNoPoint;
    return points_[static_cast<size_t>(index)];
}

void CPath::SetKind(int32_t kind) {
    kind_ = kind == 1 ? 1 : 0;
    ComputeInternal();
}

void CPath::SetClosed(bool closed) {
    closed_ = closed;
    ComputeInternal();
}

void CPath::SetPrecision(int32_t precision) {
    precision_ = std::clamp(precision, 0, 8);
    ComputeInternal();
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    points_.push_back({x, y, speed});
    ComputeInternal();
    return GetCount() - 1;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index > GetCount()) return;
    points_.insert(points_.begin() + index, PathPoint{x, y, speed});
    ComputeInternal();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= GetCount()) return;
    points_[static_cast<size_t>(index)] = {x, y, speed};
    ComputeInternal();
}

void CPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    points_.erase(points_.begin() + index);
    ComputeInternal();
}

void CPath::Clear() {
    points_.clear();
    internal_.clear();
    length_ = time_ = 0.0f;
}

void CPath::Assign(const CPath& other) {
    if (&other == this) return;
    kind_ = other.kind_;
    closed_ = other.closed_;
    precision_ = other.precision_;
    points_ = other.points_;
    ComputeInternal();
}

void CPath::Append(const CPath* other) {
    if (other == nullptr || other->points_.empty()) return;
    const std::vector<PathPoint> more = other->points_;  // the path may be appended to itself
    points_.insert(points_.end(), more.begin(), more.end());
    ComputeInternal();
}

void CPath::Reverse() {
    if (points_.size() < 2) return;
    std::reverse(points_.begin(), points_.end());
    ComputeInternal();
}

void CPath::Shift(float dx, float dy) {
    for (PathPoint& p : points_) {
        p.x += dx;
        p.y += dy;
    }
    ComputeInternal();
}

template <typename F>
void CPath::AboutCentre(F&& f) {
    float cx = 0.0f, cy = 0.0f;
    if (!points_.empty()) {
        float minX = 1e8f, maxX = -1e8f, minY = 1e8f, maxY = -1e8f;
        for (const PathPoint& p : points_) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        cx = (minX + maxX) / 2.0f;
        cy = (minY + maxY) / 2.0f;
    }
    for (PathPoint& p : points_) {
        float x = p.x - cx, y = p.y - cy;
        f(&x, &y);
        p.x = x + cx;
        p.y = y + cy;
    }
    ComputeInternal();
}

void CPath::Mirror() {
    AboutCentre([](float* x, float*) { *x = -*x; });
}

void CPath::Flip() {
    AboutCentre([](float*, float* y) { *y = -*y; });
}

void CPath::Rotate(float degrees) {
    const float a = degrees * 3.1415927f / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    AboutCentre([s, c](float* x, float* y) {
        const float nx = s * *y + c * *x;
        const float ny = c * *y - s * *x;
        *x = nx;
        *y = ny;
    });
}

void CPath::Rescale(float xscale, float yscale) {
    AboutCentre([xscale, yscale](float* x, float* y) {
        *x *= xscale;
        *y *= yscale;
    });
}
