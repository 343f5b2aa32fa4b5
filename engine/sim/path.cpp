/*
 * Keeps a path as control points with speeds and, after every change, rebuilds from them a
 * polyline of internal points carrying cumulative distances, plus the path's total length and
 * time. Each mutator edits points_ or the settings and then calls ComputeInternal, so the polyline
 * always matches the points (Clear empties both directly). Straight paths use the points as they
 * are; smooth paths subdivide a quadratic curve around each point down to the precision.
 * GetPosition and its three wrappers read only the polyline, turning a fraction of the length into
 * a place and a speed.
 */
#include "engine/sim/path.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Returned by reference for an out-of-range index, so it has to outlive any call.
const PathPoint kNoPoint{};

// A running total of internal points built by every ComputeInternal over all paths; it only grows.
uint64_t g_InternalPointsComputed = 0;

}  // namespace

uint64_t Path_InternalPointsComputed() { return g_InternalPointsComputed; }

const PathPoint& CPath::GetPoint(int32_t index) const {
    if (index < 0 || index >= GetCount()) return kNoPoint;
    return points_[static_cast<size_t>(index)];
}

void CPath::SetKind(int32_t kind) {
    // Any kind but 1 is stored as 0 (straight).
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
    // Inserting at GetCount() is allowed and appends; other out-of-range indexes do nothing.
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
    // The centre is that of the points' bounding box, not their mean: for points (0,0), (10,0),
    // (2,6) it is (5,3). An empty path keeps (0,0) and nothing moves.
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
        // For 90 degrees s is 1 and c about 0, so (1,0) becomes (0,-1): with y growing downwards
        // that is a quarter turn counter-clockwise on screen.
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

void CPath::SetFromData(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points) {
    // The kind is stored as given here; ComputeInternal treats any value but 1 as straight.
    kind_ = kind;
    closed_ = closed;
    // Mended: a precision read from the file beyond 8 (or below 0) would
    // subdivide each piece into up to 2^precision points and hang the load.
    precision_ = std::clamp(precision, 0, 8);
    points_ = std::move(points);
    ComputeInternal();
}

namespace {

// The distance starts at 0; ComputeInternal fills it in.
PathInternalPoint Internal(const PathPoint& p) { return {p.x, p.y, p.speed, 0.0f}; }

PathInternalPoint Middle(const PathInternalPoint& a, const PathInternalPoint& b) {
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f, 0.0f};
}

float SquaredDistance(const PathInternalPoint& a, const PathInternalPoint& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

void CPath::HandlePiece(int32_t depth, PathInternalPoint p1, PathInternalPoint p2, PathInternalPoint p3) {
    // The first half recurses, the second goes round the loop: the depth
    // (at most 8) bounds both.
    while (depth > 0) {
        // m is the midpoint of the quadratic curve from p1 to p3 with control p2, its value at one
        // half: (p1 + 2 p2 + p3) / 4.
        const PathInternalPoint m{(p1.x + 2.0f * p2.x + p3.x) / 4.0f, (p1.y + 2.0f * p2.y + p3.y) / 4.0f,
                                  (p1.speed + 2.0f * p2.speed + p3.speed) / 4.0f, 0.0f};
        // A half is split further only while its control leg is longer than 4 units; the first
        // half's points go in before m and the second half's after, so internal_ stays in order
        // along the curve.
        if (SquaredDistance(p1, p2) > 16.0f) HandlePiece(depth - 1, p1, Middle(p1, p2), m);
        internal_.push_back(m);
        if (!(SquaredDistance(p3, p2) > 16.0f)) return;
        --depth;
        p2 = Middle(p2, p3);
        p1 = m;
    }
}

void CPath::ComputeInternal() {
    internal_.clear();
    const auto n = static_cast<int32_t>(points_.size());
    if (kind_ != 1) {
        for (const PathPoint& p : points_) internal_.push_back(Internal(p));
        // A closed straight path repeats its first point so the last segment returns to the start.
        if (closed_ && n > 0) internal_.push_back(Internal(points_[0]));
    } else if (n > 0) {
        // An open smooth path starts exactly at its first point and ends at its last; each of the
        // n - 2 pieces rounds one interior point, from the midpoint of its incoming edge to that
        // of its outgoing one. With one point pieces is -1 and the point goes in twice; with two
        // the path is their straight segment.
        if (!closed_) internal_.push_back(Internal(points_[0]));
        // A closed path has one piece per point, the indices wrapping round with % n.
        const int32_t pieces = closed_ ? n : n - 2;
        for (int32_t i = 0; i < pieces; ++i) {
            const PathInternalPoint a = Internal(points_[static_cast<size_t>(i % n)]);
            const PathInternalPoint b = Internal(points_[static_cast<size_t>((i + 1) % n)]);
            const PathInternalPoint c = Internal(points_[static_cast<size_t>((i + 2) % n)]);
            HandlePiece(precision_, Middle(a, b), b, Middle(b, c));
        }
        // A closed path at precision 0 makes no point from its pieces: it
        // then has no internal point at all.
        if (closed_) {
            if (!internal_.empty()) internal_.push_back(internal_[0]);
        } else {
            internal_.push_back(Internal(points_[static_cast<size_t>(n - 1)]));
        }
    }

    g_InternalPointsComputed += internal_.size();
    length_ = 0.0f;
    time_ = 0.0f;
    for (size_t i = 1; i < internal_.size(); ++i) {
        PathInternalPoint& p = internal_[i];
        const PathInternalPoint& before = internal_[i - 1];
        const float segment = std::sqrt(SquaredDistance(before, p));
        length_ += segment;
        p.distance = length_;
        // Speed is a percentage: at 100 a segment takes its length in time. A 10-unit segment
        // between speeds 100 and 50 adds 10 / 0.75, about 13.3.
        time_ += segment / ((p.speed + before.speed) * 0.5f / 100.0f);
    }
}

void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
    // An empty path gives (0, 0) at speed 100; a single point or a zero-length path gives its
    // first internal point for any t.
    if (internal_.empty()) return;
    const PathInternalPoint* at = &internal_.front();
    if (internal_.size() > 1 && length_ != 0.0f) {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        if (t == 1.0f) {
            at = &internal_.back();
        } else if (t != 0.0f) {
            // The segment: the first d with L below the distance of point d + 1
            // (distances never decrease), else the last segment.
            const float along = t * length_;
            const auto last = static_cast<ptrdiff_t>(internal_.size()) - 2;
            auto next = std::upper_bound(internal_.begin() + 1, internal_.end(), along,
                                         [](float l, const PathInternalPoint& p) { return l < p.distance; });
            // Example: distances 0, 3, 7 and t = 0.5 give along = 3.5; the first distance above it
            // is at index 2, so d = 1 and w = (3.5 - 3) / 4 = 0.125. When rounding lets along
            // reach the last distance, no point is above it and the last segment is used.
            const ptrdiff_t d = next == internal_.end() ? last : (next - internal_.begin()) - 1;
            const PathInternalPoint& a = internal_[static_cast<size_t>(d)];
            const PathInternalPoint& b = internal_[static_cast<size_t>(d + 1)];
            // Two equal points make a zero-length segment with no weight to compute; its first
            // point is used instead.
            if (a.distance == b.distance) {
                at = &a;
            } else {
                const float w = (along - a.distance) / (b.distance - a.distance);
                *x = a.x + (b.x - a.x) * w;
                *y = a.y + (b.y - a.y) * w;
                *speed = a.speed + (b.speed - a.speed) * w;
                return;
            }
        }
    }
    *x = at->x;
    *y = at->y;
    *speed = at->speed;
}

// GetX, GetY and GetSpeed each run the full lookup and keep one of its three outputs.
float CPath::GetX(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return x;
}

float CPath::GetY(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return y;
}

float CPath::GetSpeed(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return speed;
}
