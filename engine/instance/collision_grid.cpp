#include "engine/instance/collision_grid.h"

#include <algorithm>
#include <bit>

#include "engine/instance/instance.h"

namespace {

// What a search learns of an instance's box, before any order is set.
CollisionGridEntry EntryOf(CInstance* i) {
    return {i, i->object, i->objectIndex, i->id, CollisionGridEntry::kNoOrder, false};
}

}  // namespace

void CollisionGrid::Build(CInstance* const* instances, const CollisionGridBox* boxes, int32_t count) {
    // The arrays keep their size from the last build and are overwritten
    // (a resize after a clear would zero them first).
    largeBoxes_.clear();
    large_.clear();
    dense_ = false;
    bucketMask_ = 0;
    if (count <= 0) {
        boxes_.clear();
        entries_.clear();
        placeOf_.clear();
        start_.assign(2, 0);
        return;
    }
    // How many boxes fit each power-of-two cell: e < 2^bits fits a cell of
    // 2^bits. Each instance is read once, when its entry is filed.
    uint32_t bySize[34] = {};
    double extent = 0.0;
    for (int32_t k = 0; k < count; ++k) {
        const CollisionGridBox& b = boxes[k];
        const uint64_t w = static_cast<uint64_t>(static_cast<int64_t>(b.right) - b.left);
        const uint64_t h = static_cast<uint64_t>(static_cast<int64_t>(b.bottom) - b.top);
        const uint64_t e = w > h ? w : h;
        extent += static_cast<double>(e) + 1.0;
        ++bySize[std::bit_width(e)];
    }
    extent /= count;
    // The cell: the smallest power of two (8 at least) not below twice the
    // mean extent that leaves at most a handful of boxes too large for it: a
    // typical box then lies in one or two cells and a search looks at few.
    const int64_t allowedLarge = 4 + count / 1024;
    int64_t tooLarge = count;  // boxes that do not fit a cell of 2^shift_
    shift_ = 0;
    for (; shift_ < 30; ++shift_) {
        tooLarge -= bySize[shift_];
        if (shift_ >= 3 && tooLarge <= allowedLarge && static_cast<double>(int64_t{1} << shift_) >= 2.0 * extent) break;
    }
    const int64_t cell = int64_t{1} << shift_;

    // The large boxes apart; the corner cells the others span.
    placeOf_.resize(static_cast<size_t>(count));
    int32_t filed = 0;
    reach_ = 0;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (int32_t k = 0; k < count; ++k) {
        const CollisionGridBox& b = boxes[k];
        const int64_t w = static_cast<int64_t>(b.right) - b.left, h = static_cast<int64_t>(b.bottom) - b.top;
        if (w >= cell || h >= cell) {
            placeOf_[static_cast<size_t>(k)] = kLargePlace | static_cast<uint32_t>(large_.size());
            largeBoxes_.push_back(b);
            large_.push_back(EntryOf(instances[k]));
            continue;
        }
        placeOf_[static_cast<size_t>(k)] = 0;
        reach_ = std::max({reach_, w, h});
        const int64_t cx = b.left >> shift_, cy = b.top >> shift_;
        minX = std::min(minX, cx);
        maxX = std::max(maxX, cx);
        minY = std::min(minY, cy);
        maxY = std::max(maxY, cy);
        ++filed;
    }
    if (filed == 0) {
        boxes_.clear();
        entries_.clear();
        start_.assign(2, 0);
        return;
    }

    // A dense table when it has at most about two cells a box; else a
    // power-of-two number of buckets, at least as many as boxes.
    uint32_t buckets = 16;
    const uint64_t denseCells = static_cast<uint64_t>(maxX - minX + 1) * static_cast<uint64_t>(maxY - minY + 1);
    if (denseCells <= 2 * static_cast<uint64_t>(filed) + 64 && denseCells < (1u << 30)) {
        dense_ = true;
        cellX0_ = minX;
        cellY0_ = minY;
        width_ = maxX - minX + 1;
        height_ = maxY - minY + 1;
        buckets = static_cast<uint32_t>(denseCells);
    } else {
        int32_t bucketBits = 4;
        while (buckets < static_cast<uint32_t>(filed) && buckets < (1u << 30)) {
            buckets <<= 1;
            ++bucketBits;
        }
        bucketMask_ = buckets - 1;
        bucketShift_ = 64 - bucketBits;
    }
    start_.assign(static_cast<size_t>(buckets) + 1, 0);

    // Count, then place: one linear pass each. placeOf_ holds each box's
    // bucket until it is placed.
    for (int32_t k = 0; k < count; ++k) {
        uint32_t& place = placeOf_[static_cast<size_t>(k)];
        if (place & kLargePlace) continue;
        const CollisionGridBox& b = boxes[k];
        const int32_t cx = b.left >> shift_, cy = b.top >> shift_;
        place = dense_ ? static_cast<uint32_t>((cy - cellY0_) * width_ + (cx - cellX0_)) : Bucket(cx, cy);
        ++start_[place + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    boxes_.resize(static_cast<size_t>(filed));
    entries_.resize(static_cast<size_t>(filed));
    // start_[b] serves as the next free place of bucket b while filling, and
    // is moved back afterwards.
    constexpr int32_t kAhead = 8;
    for (int32_t k = 0; k < count; ++k) {
        if (k + kAhead < count) __builtin_prefetch(&instances[k + kAhead]->object);
        uint32_t& place = placeOf_[static_cast<size_t>(k)];
        if (place & kLargePlace) continue;
        const uint32_t at = static_cast<uint32_t>(start_[place]++);
        boxes_[at] = boxes[k];
        entries_[at] = EntryOf(instances[k]);
        place = at;
    }
    for (uint32_t b = buckets; b > 0; --b) start_[b] = start_[b - 1];
    start_[0] = 0;
}

void CollisionGrid::Refresh() {
    for (std::vector<CollisionGridEntry>* list : {&entries_, &large_}) {
        for (CollisionGridEntry& e : *list) {
            e.object = e.instance->object;
            e.objectIndex = e.instance->objectIndex;
            e.id = e.instance->id;
            e.order = CollisionGridEntry::kNoOrder;
            e.searchesHere = false;
        }
    }
}

void CollisionGrid::Clear() {
    std::vector<int32_t>().swap(start_);
    std::vector<CollisionGridBox>().swap(boxes_);
    std::vector<CollisionGridEntry>().swap(entries_);
    std::vector<CollisionGridBox>().swap(largeBoxes_);
    std::vector<CollisionGridEntry>().swap(large_);
    std::vector<uint32_t>().swap(placeOf_);
    bucketMask_ = 0;
    dense_ = false;
}
