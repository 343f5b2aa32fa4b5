// Paths: polylines of control points, each with a speed factor, that
// instances follow and scripts build and edit, kept by index in the path
// table. Paths added at run time are named "__newpath<index>"; a deleted
// path leaves its slot empty and the other indices stay valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PathPoint {
    float x = 0.0f, y = 0.0f, speed = 0.0f;  // speed in percent, 100 normal
};

struct PathInternalPoint {
    float x = 0.0f, y = 0.0f, speed = 0.0f, distance = 0.0f;
};

// Tests: the internal points all paths have computed so far (a path
// computes them again after every change to its points or settings).
uint64_t Path_InternalPointsComputed();

class CPath {
public:
    // A new path: no points, straight, closed, precision 4.
    CPath() = default;

    int32_t GetCount() const { return static_cast<int32_t>(points_.size()); }
    int32_t GetKind() const { return kind_; }
    bool GetClosed() const { return closed_; }
    int32_t GetPrecision() const { return precision_; }
    // The point, or a shared all-zero point for an index out of range.
    const PathPoint& GetPoint(int32_t index) const;

    // 1 is smooth, anything else straight.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0..8.
    void SetPrecision(int32_t precision);

    // Returns the new point's index.
    int32_t AddPoint(float x, float y, float speed);
    // index 0 .. count (inclusive); other indices do nothing.
    void InsertPoint(int32_t index, float x, float y, float speed);
    // index 0 .. count - 1; other indices do nothing.
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    void Clear();
    // Copies kind, closed, precision and the points.
    void Assign(const CPath& other);
    // Appends the other path's points (nothing for null).
    void Append(const CPath* other);
    // Reverses the point order (nothing for fewer than 2 points).
    void Reverse();
    void Shift(float dx, float dy);
    // Transforms about the centre of the points' bounds.
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Rescale(float xscale, float yscale);

    // Replaces everything by what a game file holds: the kind is kept as it
    // is (only 1 is smooth), the precision is kept within 0..8.
    void SetFromData(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points);

    // The computed path: the internal points (the control points, or the
    // smoothed curve through them, with the first point again at the end of
    // a closed path), their total length and the time they take at speed
    // 100 (each segment's length over the mean of its ends' speeds).
    int32_t GetInternalCount() const { return static_cast<int32_t>(internal_.size()); }
    const PathInternalPoint& GetInternalPoint(int32_t index) const { return internal_[static_cast<size_t>(index)]; }
    float GetLength() const { return length_; }
    float GetTime() const { return time_; }
    // The point and speed at the fraction `t` of the length (clamped to
    // 0..1), interpolated between internal points; (0, 0) at speed 100 for a
    // path without internal points.
    void GetPosition(float t, float* x, float* y, float* speed) const;
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;

private:
    // Recomputes the internal points, the length and the time after every change.
    void ComputeInternal();
    // Subdivides the quadratic curve from p1 over p2 to p3 `depth` times,
    // appending the points it finds.
    void HandlePiece(int32_t depth, PathInternalPoint p1, PathInternalPoint p2, PathInternalPoint p3);
    // Moves the points so that the centre of their bounds is at the origin,
    // applies f to each and moves them back.
    template <typename F>
    void AboutCentre(F&& f);

    std::vector<PathPoint> points_;
    std::vector<PathInternalPoint> internal_;
    int32_t kind_ = 0;
    bool closed_ = true;
    int32_t precision_ = 4;
    float length_ = 0.0f, time_ = 0.0f;
};

// Lets draw_path see the path table.
void Path_InstallDrawView();
// Gives the instances the paths they follow (path_start).
void Path_InstallInstanceSource();

// The path table.
bool PathResource_Exists(int32_t index);
// Null when the index is out of range or its slot is empty.
CPath* PathResource_Get(int32_t index);
// "<undefined>" when there is no path.
const char* PathResource_GetName(int32_t index);
int32_t PathResource_Count();
// Appends an empty path named "__newpath<index>"; its index.
int32_t PathResource_Add();
// Appends a copy named "__newpath<index>"; its index, -1 when there is no path.
int32_t PathResource_Duplicate(int32_t index);
// Copies source into target: false unless the source exists and the target
// is in range; a path assigned to itself reports
// "ERROR: Can not assign a path to itself!" and answers false; an empty
// target slot gets a new path.
bool PathResource_Assign(int32_t target, int32_t source);
// Frees the path and its name; the slot stays, empty. False when there is no path.
bool PathResource_Delete(int32_t index);
