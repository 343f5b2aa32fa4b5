// The broadphase of the collision pass: a uniform grid hashed into buckets,
// rebuilt in one linear pass from the collision index's entries whenever any
// of them changed. Its cell size follows the boxes (the smallest power of two,
// at least twice their mean extent, that all but a handful fit in); each box
// is filed under the cell of its top-left corner, so a search looks at the
// cells from the largest filed extent left of and above the query to its
// far corner (mostly one or two each way), and the few boxes wider or taller
// than a cell are kept apart and tested by every search. Searches visit in
// no particular order.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

struct CollisionGridEntry {
    int32_t left, top, right, bottom;
    CInstance* instance;
};

class CollisionGrid {
public:
    // Files `count` boxes, each an instance's `indexBox`; the grid keeps its
    // storage from build to build.
    void Build(CInstance* const* instances, int32_t count);
    // Frees the storage.
    void Clear();

    // Calls visit(instance) for every filed box that overlaps the rectangle
    // (bounds inclusive), each once.
    template <typename Visit>
    void ForEachOverlap(int32_t left, int32_t top, int32_t right, int32_t bottom, Visit&& visit) const {
        if (entries_.empty() && large_.empty()) return;
        for (const CollisionGridEntry& e : large_) {
            if (Meets(e, left, top, right, bottom)) visit(e.instance);
        }
        if (entries_.empty()) return;
        // A filed box starts at most reach_ before the query and still meets it.
        const int64_t cx0 = (static_cast<int64_t>(left) - reach_) >> shift_, cx1 = right >> shift_;
        const int64_t cy0 = (static_cast<int64_t>(top) - reach_) >> shift_, cy1 = bottom >> shift_;
        // A query larger than the table walks every box once.
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<int64_t>(bucketMask_) + 1) {
            for (const CollisionGridEntry& e : entries_) {
                if (Meets(e, left, top, right, bottom)) visit(e.instance);
            }
            return;
        }
        for (int64_t cy = cy0; cy <= cy1; ++cy) {
            for (int64_t cx = cx0; cx <= cx1; ++cx) {
                const uint32_t b = Bucket(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
                for (int32_t k = start_[b], end = start_[b + 1]; k < end; ++k) {
                    const CollisionGridEntry& e = entries_[static_cast<size_t>(k)];
                    // Another cell may share the bucket: only this cell's boxes.
                    if ((e.left >> shift_) != cx || (e.top >> shift_) != cy) continue;
                    if (Meets(e, left, top, right, bottom)) visit(e.instance);
                }
            }
        }
    }

    int32_t CellShift() const { return shift_; }
    int32_t LargeCount() const { return static_cast<int32_t>(large_.size()); }

private:
    static bool Meets(const CollisionGridEntry& e, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return e.right >= left && right >= e.left && e.bottom >= top && bottom >= e.top;
    }
    // Fibonacci hashing of both cell coordinates: the top bits of the
    // product.
    uint32_t Bucket(int32_t cx, int32_t cy) const {
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
        return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> bucketShift_);
    }

    int32_t shift_ = 4;
    uint32_t bucketMask_ = 0;
    int32_t bucketShift_ = 63;
    int64_t reach_ = 0;  // the largest extent of a filed box
    std::vector<int32_t> start_;
    std::vector<CollisionGridEntry> entries_;
    std::vector<CollisionGridEntry> large_;
    std::vector<CollisionGridEntry> boxes_;
    std::vector<uint32_t> bucketOf_;
};
