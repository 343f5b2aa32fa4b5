// The broadphase of the collision pass: a uniform grid rebuilt in one linear
// pass from the collision index's entries whenever any of them changed. Its
// cell size follows the boxes (the smallest power of two, at least twice
// their mean extent, that all but a handful fit in); each box is filed under
// the cell of its top-left corner, so a search looks at the cells from the
// largest filed extent left of and above the query to its far corner (mostly
// one or two each way), and the few boxes wider or taller than a cell are
// kept apart and tested by every search.
//
// When the filed corners span few cells for the number of boxes (the usual
// room), the cells form one dense table, row by row, and the boxes sit in
// one array in cell order (what a search learns of each in a second array
// beside it): the cells of one row of a search are one run of boxes. Boxes spread thinly over a huge area are hashed into buckets
// instead. Searches visit in no particular order.
//
// Each filed box carries its instance's object, object index and id as they
// were at the build (or the last Refresh), and the instance's place in the
// caller's order of searches (SetOrder), read back in the visit: a search
// decides which boxes are partners without a trip to every instance it
// meets. ForEachSearch walks the boxes marked to search in storage order,
// so that one search finds the cells the one before it read still in the
// cache.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class CInstance;
class CObject;

struct CollisionGridBox {
    int32_t left, top, right, bottom;
};

// What a search learns of a box it meets.
struct CollisionGridEntry {
    static constexpr int32_t kNoOrder = INT32_MAX;
    CInstance* instance;
    const CObject* object;
    int32_t objectIndex;
    int32_t id;
    // The instance's place in the order of searches (kNoOrder after a build
    // or a Refresh, then what SetOrder last set).
    int32_t order;
    // Whether ForEachSearch searches from this box.
    bool searchesHere;
};

class CollisionGrid {
public:
    // Files `count` boxes, boxes[k] that of instances[k]; the grid keeps its
    // storage from build to build.
    void Build(CInstance* const* instances, const CollisionGridBox* boxes, int32_t count);
    // Every box takes its instance's object, object index and id again and
    // loses its order.
    void Refresh();
    // Frees the storage.
    void Clear();

    // Gives the box that was instances[slot] at the last build its place in
    // the order of searches, and whether ForEachSearch searches from it.
    void SetOrder(int32_t slot, int32_t order, bool searchesHere) {
        if (slot < 0 || static_cast<size_t>(slot) >= placeOf_.size()) return;
        const uint32_t place = placeOf_[static_cast<size_t>(slot)];
        CollisionGridEntry& e = (place & kLargePlace) ? large_[place & ~kLargePlace] : entries_[place];
        e.order = order;
        e.searchesHere = searchesHere;
    }

    // Calls search(box, entry) for every box marked to search from, in
    // storage order: cell by cell, the boxes too large for a cell last.
    template <typename Search>
    void ForEachSearch(Search&& search) const {
        for (size_t k = 0; k < entries_.size(); ++k) {
            if (entries_[k].searchesHere) search(boxes_[k], entries_[k]);
        }
        for (size_t k = 0; k < large_.size(); ++k) {
            if (large_[k].searchesHere) search(largeBoxes_[k], large_[k]);
        }
    }

    // Calls visit(entry) for every filed box that overlaps the rectangle
    // (bounds inclusive), each once.
    template <typename Visit>
    void ForEachOverlap(int32_t left, int32_t top, int32_t right, int32_t bottom, Visit&& visit) const {
        for (size_t k = 0; k < largeBoxes_.size(); ++k) {
            if (Meets(largeBoxes_[k], left, top, right, bottom)) visit(large_[k]);
        }
        if (boxes_.empty()) return;
        // A filed box starts at most reach_ before the query and still meets it.
        int64_t cx0 = (static_cast<int64_t>(left) - reach_) >> shift_, cx1 = right >> shift_;
        int64_t cy0 = (static_cast<int64_t>(top) - reach_) >> shift_, cy1 = bottom >> shift_;
        if (dense_) {
            // Only the table's own cells hold boxes.
            if (cx0 < cellX0_) cx0 = cellX0_;
            if (cy0 < cellY0_) cy0 = cellY0_;
            if (cx1 >= cellX0_ + width_) cx1 = cellX0_ + width_ - 1;
            if (cy1 >= cellY0_ + height_) cy1 = cellY0_ + height_ - 1;
            if (cx0 > cx1 || cy0 > cy1) return;
            const CollisionGridBox* boxes = boxes_.data();
            const CollisionGridEntry* entries = entries_.data();
            const int32_t* start = start_.data();
            for (int64_t cy = cy0; cy <= cy1; ++cy) {
                const int64_t row = (cy - cellY0_) * width_ - cellX0_;
                const int32_t end = start[row + cx1 + 1];
                // The boxes that meet, gathered without a branch on each
                // (the tests fail at random), a handful at a time.
                for (int32_t k = start[row + cx0]; k < end;) {
                    int32_t met[16];
                    int32_t n = 0;
                    for (const int32_t stop = std::min(end, k + 16); k < stop; ++k) {
                        met[n] = k;
                        n += Meets(boxes[k], left, top, right, bottom);
                    }
                    for (int32_t m = 0; m < n; ++m) visit(entries[met[m]]);
                }
            }
            return;
        }
        // A query larger than the table walks every box once.
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<int64_t>(bucketMask_) + 1) {
            for (size_t k = 0; k < boxes_.size(); ++k) {
                if (Meets(boxes_[k], left, top, right, bottom)) visit(entries_[k]);
            }
            return;
        }
        for (int64_t cy = cy0; cy <= cy1; ++cy) {
            for (int64_t cx = cx0; cx <= cx1; ++cx) {
                const uint32_t b = Bucket(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
                for (int32_t k = start_[b], end = start_[b + 1]; k < end; ++k) {
                    const CollisionGridBox& e = boxes_[static_cast<size_t>(k)];
                    // Another cell may share the bucket: only this cell's boxes.
                    if ((e.left >> shift_) != cx || (e.top >> shift_) != cy) continue;
                    if (Meets(e, left, top, right, bottom)) visit(entries_[static_cast<size_t>(k)]);
                }
            }
        }
    }

    int32_t CellShift() const { return shift_; }
    int32_t LargeCount() const { return static_cast<int32_t>(largeBoxes_.size()); }
    // Whether the cells form one dense table (else they are hashed).
    bool Dense() const { return dense_; }

private:
    static constexpr uint32_t kLargePlace = 0x80000000u;

    static bool Meets(const CollisionGridBox& e, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        // One branch for the four tests: they fail at random.
        return (e.right >= left) & (right >= e.left) & (e.bottom >= top) & (bottom >= e.top);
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
    // The dense table: its first cell and its size in cells.
    bool dense_ = false;
    int64_t cellX0_ = 0, cellY0_ = 0, width_ = 0, height_ = 0;
    // Where each bucket's (or dense cell's) boxes start in boxes_; one more
    // than there are buckets.
    std::vector<int32_t> start_;
    // The filed boxes in bucket (or cell) order, and beside them what a
    // search learns of each: the boxes alone are what a search reads most.
    std::vector<CollisionGridBox> boxes_;
    std::vector<CollisionGridEntry> entries_;
    std::vector<CollisionGridBox> largeBoxes_;
    std::vector<CollisionGridEntry> large_;
    // Per box of the build: its bucket or cell while filing, then its place
    // in boxes_ (or in largeBoxes_, with kLargePlace set).
    std::vector<uint32_t> placeOf_;
};
