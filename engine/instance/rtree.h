// The spatial index of instances: a two-dimensional R-tree over inclusive
// integer rectangles with Guttman's quadratic split, at most MaxNodes and at
// least MinNodes entries per node, areas in ElemReal, and nodes from a pool
// of its own that grows a block at a time and keeps returned nodes on a free
// list. Besides the rectangle search it offers a coarse search along a
// segment. The index owns its nodes, never the data its leaves point to.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/foundation/memory_manager.h"

template <typename Elem>
struct RTreeRectOf {
    Elem left, top, right, bottom;
};
using RTreeRect = RTreeRectOf<int>;

template <typename Data, typename Elem, typename ElemReal, int MaxNodes, int MinNodes>
class RTree {
public:
    using Rect = RTreeRectOf<Elem>;
    struct Node;
    struct Branch {
        Rect rect;
        Node* child;
        Data data;
    };
    struct Node {
        int32_t count;
        int32_t level;  // 0 leaf, above 0 the distance to the leaves, -1 just taken
        Branch branch[MaxNodes];

        bool IsLeaf() const { return level == 0; }
    };
    // Answers true to go on, false to stop the whole search.
    using Callback = bool (*)(Data data, void* context);

    explicit RTree(int32_t nodesPerBlock = 1024) : nodesPerBlock_(nodesPerBlock > 0 ? nodesPerBlock : 1) {
        root_ = AllocNode();
        root_->level = 0;
    }
    virtual ~RTree() {
        for (int32_t i = 0; i < blockCount_; ++i) MM_FREE(blocks_[i]);
        MM_FREE(blocks_);
    }
    // True while the tree holds no entry (a bare leaf root).
    bool Empty() const { return root_->count == 0 && root_->level == 0; }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    // Enters one leaf entry.
    void Insert(const Rect& rect, Data data) {
        Branch b{rect, nullptr, data};
        InsertRect(b, &root_, 0);
    }

    // Removes the leaf entry holding `data`, looking only under entries that
    // overlap `rect`; when that finds nothing and `wholeTreeIfMissing` is set,
    // once more under the cover of the whole root. A missing entry is no error.
    void Remove(const Rect& rect, Data data, bool wholeTreeIfMissing) {
        if (!RemoveRect(rect, data) || !wholeTreeIfMissing) return;
        if (root_->count == 0) return;
        RemoveRect(NodeCover(root_), data);
    }

    // Visits, in tree order, every leaf entry whose rectangle overlaps the
    // query (bounds inclusive); counts them into *found. False when the
    // callback stopped the search.
    bool Search(const Rect& rect, Callback callback, void* context, int32_t* found = nullptr) const {
        int32_t count = 0;
        const bool completed = SearchNode(root_, rect, callback, context, &count);
        if (found) *found = count;
        return completed;
    }

    // The same for the entries a segment from (x, y) with extents (dx, dy),
    // dx >= 0, may cross: a coarse filter, callers test each entry exactly.
    bool LineSearch(float x, float y, float dx, float dy, Callback callback, void* context,
                    int32_t* found = nullptr) const {
        int32_t count = 0;
        const bool completed = LineSearchNode(root_, x, y, x + dx, y + dy, callback, context, &count);
        if (found) *found = count;
        return completed;
    }

    const Node* Root() const { return root_; }
    int32_t RootLevel() const { return root_->level; }
    // Blocks allocated, and the nodes of them that are in the tree (neither
    // unused nor on the free list).
    int32_t BlockCount() const { return blockCount_; }
    int32_t NodesInUse() const {
        if (blockCount_ == 0) return 0;
        return (blockCount_ - 1) * nodesPerBlock_ + usedInNewest_ - FreeListLength();
    }
    int32_t FreeListLength() const {
        int32_t n = 0;
        for (Node* f = freeList_; f != nullptr; f = NextFree(f)) ++n;
        return n;
    }

    static ElemReal Area(const Rect& r) {
        return (static_cast<ElemReal>(r.right) - static_cast<ElemReal>(r.left)) *
               (static_cast<ElemReal>(r.bottom) - static_cast<ElemReal>(r.top));
    }
    static Rect Combine(const Rect& a, const Rect& b) {
        return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top;
    }
    static Rect NodeCover(const Node* node) {
        Rect r = node->branch[0].rect;
        for (int32_t i = 1; i < node->count; ++i) r = Combine(r, node->branch[i].rect);
        return r;
    }

private:
    static constexpr int32_t kCandidates = MaxNodes + 1;

    struct Partition {
        int32_t group[kCandidates];
        int32_t total;
        int32_t minFill;
        int32_t count[2];
        Rect cover[2];
        ElemReal area[2];
        Branch candidates[kCandidates];
        Rect coverAll;
        ElemReal coverAllArea;
    };

    // Nodes left under-full by a removal, at most one per level.
    static constexpr int32_t kMaxLevels = 64;
    struct ReinsertList {
        Node* nodes[kMaxLevels];
        int32_t count;
    };

    // --- Pool.
    static Node* NextFree(Node* node) {
        Node* next;
        std::memcpy(&next, node, sizeof next);
        return next;
    }

    Node* AllocNode() {
        Node* node;
        if (freeList_) {
            node = freeList_;
            freeList_ = NextFree(node);
        } else {
            if (blockCount_ == 0 || usedInNewest_ >= nodesPerBlock_) {
                blocks_ = static_cast<Node**>(MM_REALLOC(blocks_, sizeof(Node*) * static_cast<uint64_t>(blockCount_ + 1)));
                blocks_[blockCount_++] =
                    static_cast<Node*>(MM_ALLOC_CLEAR(sizeof(Node) * static_cast<uint64_t>(nodesPerBlock_)));
                usedInNewest_ = 0;
            }
            node = &blocks_[blockCount_ - 1][usedInNewest_++];
        }
        node->count = 0;
        node->level = -1;
        return node;
    }

    void FreeNode(Node* node) {
        std::memcpy(static_cast<void*>(node), &freeList_, sizeof freeList_);
        freeList_ = node;
    }

    // --- Insertion.
    int32_t PickBranch(const Rect& rect, const Node* node) const {
        int32_t best = 0;
        ElemReal bestIncrease = 0, bestArea = 0;
        for (int32_t i = 0; i < node->count; ++i) {
            const ElemReal area = Area(node->branch[i].rect);
            const ElemReal increase = Area(Combine(rect, node->branch[i].rect)) - area;
            if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
                best = i;
                bestIncrease = increase;
                bestArea = area;
            }
        }
        return best;
    }

    // Adds the branch; true (with *newNode) when the node had to split.
    bool AddBranch(const Branch& branch, Node* node, Node** newNode) {
        if (node->count < MaxNodes) {
            node->branch[node->count++] = branch;
            return false;
        }
        SplitNode(node, branch, newNode);
        return true;
    }

    bool InsertRectRec(const Branch& branch, Node* node, Node** newNode, int32_t level) {
        if (node->level > level) {
            const int32_t i = PickBranch(branch.rect, node);
            Node* other = nullptr;
            if (!InsertRectRec(branch, node->branch[i].child, &other, level)) {
                node->branch[i].rect = Combine(branch.rect, node->branch[i].rect);
                return false;
            }
            node->branch[i].rect = NodeCover(node->branch[i].child);
            const Branch sibling{NodeCover(other), other, Data{}};
            return AddBranch(sibling, node, newNode);
        }
        return AddBranch(branch, node, newNode);
    }

    void InsertRect(const Branch& branch, Node** root, int32_t level) {
        Node* newNode = nullptr;
        if (!InsertRectRec(branch, *root, &newNode, level)) return;
        Node* grown = AllocNode();
        grown->level = (*root)->level + 1;
        grown->branch[0] = Branch{NodeCover(*root), *root, Data{}};
        grown->branch[1] = Branch{NodeCover(newNode), newNode, Data{}};
        grown->count = 2;
        *root = grown;
    }

    // --- Quadratic split.
    void Classify(int32_t i, int32_t g, Partition* p) const {
        p->group[i] = g;
        p->cover[g] = p->count[g] == 0 ? p->candidates[i].rect : Combine(p->candidates[i].rect, p->cover[g]);
        p->area[g] = Area(p->cover[g]);
        ++p->count[g];
    }

    void SplitNode(Node* node, const Branch& extra, Node** newNode) {
        Partition p;
        for (int32_t i = 0; i < MaxNodes; ++i) p.candidates[i] = node->branch[i];
        p.candidates[MaxNodes] = extra;
        p.coverAll = p.candidates[0].rect;
        for (int32_t i = 1; i < kCandidates; ++i) p.coverAll = Combine(p.coverAll, p.candidates[i].rect);
        p.coverAllArea = Area(p.coverAll);
        p.total = kCandidates;
        p.minFill = MinNodes;
        for (int32_t& g : p.group) g = -1;
        p.count[0] = p.count[1] = 0;
        p.area[0] = p.area[1] = 0;

        // Seeds: the pair that would waste the most area together.
        ElemReal areas[kCandidates];
        for (int32_t i = 0; i < kCandidates; ++i) areas[i] = Area(p.candidates[i].rect);
        ElemReal worst = -p.coverAllArea - 1;
        int32_t seed0 = 0, seed1 = 1;
        bool chosen = false;
        for (int32_t a = 0; a < kCandidates - 1; ++a) {
            for (int32_t b = a + 1; b < kCandidates; ++b) {
                const ElemReal waste = Area(Combine(p.candidates[a].rect, p.candidates[b].rect)) - areas[a] - areas[b];
                if (waste > worst || (!chosen && waste == worst)) {
                    worst = waste;
                    seed0 = a;
                    seed1 = b;
                    chosen = true;
                }
            }
        }
        Classify(seed0, 0, &p);
        Classify(seed1, 1, &p);

        const int32_t limit = p.total - p.minFill;
        while (p.count[0] + p.count[1] < p.total && p.count[0] < limit && p.count[1] < limit) {
            ElemReal biggest = -1;
            int32_t pick = -1, pickGroup = 0;
            for (int32_t i = 0; i < p.total; ++i) {
                if (p.group[i] != -1) continue;
                const Rect& r = p.candidates[i].rect;
                const ElemReal growth0 = Area(Combine(r, p.cover[0])) - p.area[0];
                const ElemReal growth1 = Area(Combine(r, p.cover[1])) - p.area[1];
                ElemReal diff = growth1 - growth0;
                int32_t g = 0;
                if (diff < 0) {
                    g = 1;
                    diff = -diff;
                }
                if (diff > biggest) {
                    biggest = diff;
                    pick = i;
                    pickGroup = g;
                } else if (diff == biggest && p.count[g] < p.count[pickGroup]) {
                    pick = i;
                    pickGroup = g;
                }
            }
            if (pick < 0) break;
            Classify(pick, pickGroup, &p);
        }
        if (p.count[0] + p.count[1] < p.total) {
            const int32_t g = p.count[0] >= limit ? 1 : 0;
            for (int32_t i = 0; i < p.total; ++i) {
                if (p.group[i] == -1) Classify(i, g, &p);
            }
        }

        Node* other = AllocNode();
        other->level = node->level;
        node->count = 0;
        for (int32_t i = 0; i < p.total; ++i) {
            Node* target = p.group[i] == 0 ? node : other;
            target->branch[target->count++] = p.candidates[i];
        }
        *newNode = other;
    }

    // --- Removal.
    static void DisconnectBranch(Node* node, int32_t i) {
        node->branch[i] = node->branch[node->count - 1];
        --node->count;
    }

    // False when found and removed.
    bool RemoveRectRec(const Rect& rect, Data data, Node* node, ReinsertList* reinsert) {
        if (!node->IsLeaf()) {
            for (int32_t i = 0; i < node->count; ++i) {
                if (!Overlap(rect, node->branch[i].rect)) continue;
                Node* child = node->branch[i].child;
                if (RemoveRectRec(rect, data, child, reinsert)) continue;
                if (child->count >= MinNodes) {
                    node->branch[i].rect = NodeCover(child);
                } else {
                    reinsert->nodes[reinsert->count++] = child;
                    DisconnectBranch(node, i);
                }
                return false;
            }
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->branch[i].data == data) {
                DisconnectBranch(node, i);
                return false;
            }
        }
        return true;
    }

    // True when nothing was found.
    bool RemoveRect(const Rect& rect, Data data) {
        ReinsertList reinsert;
        reinsert.count = 0;
        if (RemoveRectRec(rect, data, root_, &reinsert)) return true;
        // Newest first: the node nearest the root was listed last.
        for (int32_t k = reinsert.count - 1; k >= 0; --k) {
            Node* node = reinsert.nodes[k];
            for (int32_t i = 0; i < node->count; ++i) InsertRect(node->branch[i], &root_, node->level);
            FreeNode(node);
        }
        if (root_->count == 1 && !root_->IsLeaf()) {
            Node* child = root_->branch[0].child;
            FreeNode(root_);
            root_ = child;
        }
        return false;
    }

    // --- Searches.
    static bool SearchNode(const Node* node, const Rect& rect, Callback callback, void* context, int32_t* found) {
        if (!node->IsLeaf()) {
            for (int32_t i = 0; i < node->count; ++i) {
                if (Overlap(rect, node->branch[i].rect) &&
                    !SearchNode(node->branch[i].child, rect, callback, context, found)) {
                    return false;
                }
            }
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (!Overlap(rect, node->branch[i].rect)) continue;
            ++*found;
            if (callback && !callback(node->branch[i].data, context)) return false;
        }
        return true;
    }

    // Whether the segment from (x, y) to (x2, y2), x <= x2, may cross the rectangle.
    static bool LineMayCross(const Rect& r, float x, float y, float x2, float y2) {
        const float left = static_cast<float>(r.left), right = static_cast<float>(r.right);
        const float top = static_cast<float>(r.top), bottom = static_cast<float>(r.bottom);
        if (x >= right + 1) return false;
        if (left > x2) return false;
        if ((y < y2 ? y : y2) >= bottom + 1) return false;
        if (top > (y > y2 ? y : y2)) return false;
        float xa = x, ya = y;
        if (left > x) {
            ya = y + (left - x) * ((y2 - y + 1) / (x2 - x + 1));
            xa = left;
        }
        float yb = y2;
        if (x2 > right) yb = y2 + (right - x2) * ((y2 - ya + 1) / (x2 - xa + 1));
        if (top > ya && top > yb) return false;
        if (ya >= bottom + 1 && yb >= bottom + 1) return false;
        return true;
    }

    static bool LineSearchNode(const Node* node, float x, float y, float x2, float y2, Callback callback,
                               void* context, int32_t* found) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (!LineMayCross(node->branch[i].rect, x, y, x2, y2)) continue;
            if (!node->IsLeaf()) {
                if (!LineSearchNode(node->branch[i].child, x, y, x2, y2, callback, context, found)) return false;
            } else {
                ++*found;
                if (callback && !callback(node->branch[i].data, context)) return false;
            }
        }
        return true;
    }

    int32_t nodesPerBlock_;
    Node** blocks_ = nullptr;
    int32_t blockCount_ = 0;
    int32_t usedInNewest_ = 0;
    Node* freeList_ = nullptr;
    Node* root_ = nullptr;
};

class CInstance;
// The index of instances the collision code keeps.
using CInstanceRTree = RTree<CInstance*, int, float, 6, 2>;
