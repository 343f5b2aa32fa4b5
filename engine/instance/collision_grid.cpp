#include "engine/instance/collision_grid.h"

#include <bit>

#include "engine/instance/instance.h"

void CollisionGrid::Build(CInstance* const* instances, int32_t count) {
    entries_.clear();
    large_.clear();
    if (count <= 0) {
        bucketMask_ = 0;
        start_.assign(2, 0);
        return;
    }
    // The boxes in one array (the instances are read once), and how many
    // fit each power-of-two cell: e < 2^bits fits a cell of 2^bits.
    boxes_.resize(static_cast<size_t>(count));
    uint32_t bySize[34] = {};
    double extent = 0.0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t* b = instances[k]->indexBox;
        const uint64_t w = static_cast<uint64_t>(static_cast<int64_t>(b[2]) - b[0]);
        const uint64_t h = static_cast<uint64_t>(static_cast<int64_t>(b[3]) - b[1]);
        const uint64_t e = w > h ? w : h;
        extent += static_cast<double>(e) + 1.0;
        ++bySize[std::bit_width(e)];
        boxes_[static_cast<size_t>(k)] = {b[0], b[1], b[2], b[3], instances[k]};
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

    uint32_t buckets = 16;
    int32_t bucketBits = 4;
    while (buckets < static_cast<uint32_t>(count) && buckets < (1u << 30)) {
        buckets <<= 1;
        ++bucketBits;
    }
    bucketMask_ = buckets - 1;
    bucketShift_ = 64 - bucketBits;
    start_.assign(static_cast<size_t>(buckets) + 1, 0);
    bucketOf_.resize(static_cast<size_t>(count));

    // Count, then place: one linear pass each.
    int32_t filed = 0;
    reach_ = 0;
    for (int32_t k = 0; k < count; ++k) {
        const CollisionGridEntry& b = boxes_[static_cast<size_t>(k)];
        const int64_t w = static_cast<int64_t>(b.right) - b.left, h = static_cast<int64_t>(b.bottom) - b.top;
        if (w >= cell || h >= cell) {
            large_.push_back(b);
            bucketOf_[static_cast<size_t>(k)] = UINT32_MAX;
            continue;
        }
        const uint32_t bucket = Bucket(b.left >> shift_, b.top >> shift_);
        bucketOf_[static_cast<size_t>(k)] = bucket;
        if (w > reach_) reach_ = w;
        if (h > reach_) reach_ = h;
        ++start_[bucket + 1];
        ++filed;
    }
    for (uint32_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    entries_.resize(static_cast<size_t>(filed));
    // start_[b] serves as the next free place of bucket b while filling, and
    // is moved back afterwards.
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t bucket = bucketOf_[static_cast<size_t>(k)];
        if (bucket == UINT32_MAX) continue;
        entries_[static_cast<size_t>(start_[bucket]++)] = boxes_[static_cast<size_t>(k)];
    }
    for (uint32_t b = buckets; b > 0; --b) start_[b] = start_[b - 1];
    start_[0] = 0;
}

void CollisionGrid::Clear() {
    std::vector<int32_t>().swap(start_);
    std::vector<CollisionGridEntry>().swap(entries_);
    std::vector<CollisionGridEntry>().swap(large_);
    std::vector<CollisionGridEntry>().swap(boxes_);
    std::vector<uint32_t>().swap(bucketOf_);
    bucketMask_ = 0;
}
