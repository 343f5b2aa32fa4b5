// Motion-planning grids and their table.
#include "engine/sim/motion_grid.h"

#include <algorithm>
#include <memory>

#include "engine/assets/sprite.h"
#include "engine/data/ds_grid.h"
#include "engine/data/ds_handle_table.h"
#include "engine/draw/primitive_2d.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/instance.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"

namespace {

constexpr int32_t kFree = 0;
constexpr int32_t kForbidden = -1;

// Owns every grid. A script's grid id is its index here, and a destroyed grid leaves a null slot
// that MotionGrid_Create fills again.
std::vector<std::unique_ptr<CGrid>> g_Grids;

// The search queue, one for every grid: a ring of cell numbers whose
// capacity is a power of two, 4096 at first use and doubled when full. It
// lives for the run, so a search allocates nothing once it is large enough.
class CellQueue {
public:
    // Keeps the ring's storage, so later searches reuse the capacity already grown.
    void Clear() { read_ = write_ = count_ = 0; }
    bool Empty() const { return count_ == 0; }
    void Push(uint32_t cell) {
        // Sizes stay powers of two, so masking with size - 1 wraps an index: with 4096 slots,
        // index 4095 plus one becomes 0.
        if (ring_.empty()) ring_.resize(4096);
        // Grows before the ring would fill: with 4095 cells queued in 4096 slots, the push first
        // doubles the ring to 8192, so write_ never catches up with read_.
        if (count_ + 1 >= ring_.size()) Grow();
        ring_[write_] = cell;
        write_ = (write_ + 1) & (ring_.size() - 1);
        ++count_;
    }
    // Precondition: the queue is not empty; ComputePath checks Empty before each call.
    uint32_t Pop() {
        const uint32_t cell = ring_[read_];
        read_ = (read_ + 1) & (ring_.size() - 1);
        --count_;
        return cell;
    }

private:
    // Doubles the ring, keeping the queued cells in order from the start.
    void Grow() {
        std::vector<uint32_t> bigger(ring_.size() * 2);
        // Cells are read from read_ onward, wrapping around the old ring's end, so a queue that
        // wrapped lands in the new ring starting at slot 0.
        for (size_t i = 0; i < count_; ++i) bigger[i] = ring_[(read_ + i) & (ring_.size() - 1)];
        ring_.swap(bigger);
        read_ = 0;
        write_ = count_;
    }

    std::vector<uint32_t> ring_;
    size_t read_ = 0, write_ = 0, count_ = 0;
};

// One queue is shared by every grid's search; ComputePath clears it on entry, so searches cannot
// overlap.
CellQueue g_Queue;

// Every step of a walk's outer loop over columns.
uint64_t g_ColumnSteps = 0;

}  // namespace

uint64_t MotionGrid_ColumnSteps() { return g_ColumnSteps; }

// Every cell starts free; the sizes are checked by MotionGrid_Create, not here.
CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
    : left_(left),
      top_(top),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      hcells_(hcells),
      vcells_(vcells),
      cells_(static_cast<size_t>(hcells) * static_cast<size_t>(vcells), kFree) {}

int32_t CGrid::GetCell(int32_t h, int32_t v) const { return Inside(h, v) ? Value(h, v) : kForbidden; }

void CGrid::SetCell(int32_t h, int32_t v, int32_t value) {
    if (Inside(h, v)) Cell(h, v) = value;
}

void CGrid::SetAll(int32_t value) { std::fill(cells_.begin(), cells_.end(), value); }

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    // Divisions truncate toward zero before the clamp: with left 0 and cell width 32, x values -10
    // and 70 give columns 0 and 2, so columns 0 to 2 are set.
    const int64_t h1 = std::max<int64_t>(0, Column(std::min(x1, x2)));
    const int64_t h2 = std::min<int64_t>(hcells_ - 1, Column(std::max(x1, x2)));
    const int64_t v1 = std::max<int64_t>(0, Row(std::min(y1, y2)));
    const int64_t v2 = std::min<int64_t>(vcells_ - 1, Row(std::max(y1, y2)));
    // A grid without rows (or columns) may still count 2^31 of the other:
    // an empty range of either ends the walk before it starts.
    if (h1 > h2 || v1 > v2) return;
    for (int64_t h = h1; h <= h2; ++h) {
        ++g_ColumnSteps;
        for (int64_t v = v1; v <= v2; ++v) Cell(static_cast<int32_t>(h), static_cast<int32_t>(v)) = value;
    }
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    // A dirty bounding box is recomputed first, since the cell range below is read from it.
    if (instance->flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(instance, true);
    const int64_t h1 = std::max<int64_t>(0, Column(instance->bboxLeft));
    const int64_t h2 = std::min<int64_t>(hcells_ - 1, Column(instance->bboxRight));
    const int64_t v1 = std::max<int64_t>(0, Row(instance->bboxTop));
    const int64_t v2 = std::min<int64_t>(vcells_ - 1, Row(instance->bboxBottom));
    if (h1 > h2 || v1 > v2) return;
    // Without the precise test, only a sprite tested as a rotated rectangle
    // (its own, no mask) is worth the rectangle test: the others fill their box.
    bool wholeBox = false;
    if (!precise) {
        const CSprite* sprite = Sprite_Data(instance->spriteIndex);
        wholeBox = instance->maskIndex >= 0 || sprite == nullptr || !sprite->rotatedRect;
    }
    for (int64_t h = h1; h <= h2; ++h) {
        ++g_ColumnSteps;
        for (int64_t v = v1; v <= v2; ++v) {
            int32_t& cell = Cell(static_cast<int32_t>(h), static_cast<int32_t>(v));
            if (wholeBox) {
                cell = kForbidden;
                continue;
            }
            if (cell == kForbidden) continue;
            // This is the cell's room rectangle, with both edges inclusive: with left 0 and width
            // 32, column 2 spans x 64 to 95.
            const auto x1 = static_cast<float>(left_ + h * cellWidth_);
            const auto y1 = static_cast<float>(top_ + v * cellHeight_);
            const auto x2 = static_cast<float>(left_ + (h + 1) * cellWidth_ - 1);
            const auto y2 = static_cast<float>(top_ + (v + 1) * cellHeight_ - 1);
            if (instance->CollisionRectangle(true, x1, y1, x2, y2)) cell = kForbidden;
        }
    }
}

bool CGrid::ComputePath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal,
                        bool allowDiagonal) {
    // A null path fails before the grid is touched.
    if (path == nullptr) return false;
    g_Queue.Clear();
    const int64_t right = left_ + int64_t{cellWidth_} * hcells_;
    const int64_t bottom = top_ + int64_t{cellHeight_} * vcells_;
    auto inside = [&](int32_t px, int32_t py) { return px >= left_ && px < right && py >= top_ && py < bottom; };
    if (!inside(xstart, ystart) || !inside(xgoal, ygoal)) return false;
    const auto startH = static_cast<int32_t>(Column(xstart)), startV = static_cast<int32_t>(Row(ystart));
    const auto goalH = static_cast<int32_t>(Column(xgoal)), goalV = static_cast<int32_t>(Row(ygoal));
    // A start or goal cell holding anything but kFree, including a forbidden one, fails with the
    // path untouched.
    if (Value(startH, startV) != kFree || Value(goalH, goalV) != kFree) return false;

    // The start is marked 1 so it counts as reached, and distances grow by one per step from
    // there.
    Cell(startH, startV) = 1;
    g_Queue.Push(static_cast<uint32_t>(Index(startH, startV)));
    bool found = false;
    const auto vcells = static_cast<uint32_t>(vcells_);
    while (!g_Queue.Empty()) {
        const uint32_t n = g_Queue.Pop();
        // Unpacks the Index encoding: with 10 rows, cell 23 is column 2, row 3.
        const auto h = static_cast<int32_t>(n / vcells), v = static_cast<int32_t>(n % vcells);
        // When start and goal share a cell, the first pop ends the search, and BuildPath yields
        // just the start point and the goal point.
        if (h == goalH && v == goalV) {
            BuildPath(path, startH, startV, goalH, goalV, static_cast<float>(xstart), static_cast<float>(ystart),
                      static_cast<float>(xgoal), static_cast<float>(ygoal), allowDiagonal);
            found = true;
            break;
        }
        // Every step, diagonal or not, adds one, so distances count moves, not room length.
        const int32_t d = Value(h, v) + 1;
        // Free and not yet reached, noted before any of them is reached now.
        auto open = [&](int32_t ch, int32_t cv) { return Inside(ch, cv) && Value(ch, cv) == kFree; };
        const bool left = open(h - 1, v), right = open(h + 1, v), up = open(h, v - 1), down = open(h, v + 1);
        const bool downLeft = open(h - 1, v + 1), upLeft = open(h - 1, v - 1);
        const bool downRight = open(h + 1, v + 1), upRight = open(h + 1, v - 1);
        auto reach = [&](bool noted, int32_t ch, int32_t cv) {
            if (!noted) return;
            Cell(ch, cv) = d;
            g_Queue.Push(static_cast<uint32_t>(Index(ch, cv)));
        };
        // All eight flags were taken before these writes. Read afterwards, down and left would
        // already be marked and every diagonal below would be refused.
        reach(left, h - 1, v);
        reach(right, h + 1, v);
        reach(up, h, v - 1);
        reach(down, h, v + 1);
        // A diagonal needs both side cells still unreached (kFree) when this cell is expanded, not
        // merely not forbidden.
        if (allowDiagonal) {
            // A corner is cut only when both cells beside it are open.
            reach(downLeft && down && left, h - 1, v + 1);
            reach(upLeft && up && left, h - 1, v - 1);
            reach(downRight && down && right, h + 1, v + 1);
            reach(upRight && up && right, h + 1, v - 1);
        }
    }
    // Reached cells go back to kFree, leaving only the script's marks. A positive value set
    // through SetAll or SetRectangle blocks the search and is cleared here too.
    for (int32_t& cell : cells_)
        if (cell > 0) cell = kFree;
    return found;
}

void CGrid::BuildPath(CPath* path, int32_t startH, int32_t startV, int32_t goalH, int32_t goalV, float xstart,
                      float ystart, float xgoal, float ygoal, bool allowDiagonal) {
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    // Points are laid from the goal back to the start and reversed at the end, each at speed 100.
    path->AddPoint(xgoal, ygoal, 100.0f);
    struct Step {
        int32_t dh, dv;
    };
    // The four orthogonal steps come first, so when a diagonal and an orthogonal neighbour both
    // hold the previous distance, the orthogonal one is taken.
    static constexpr Step kSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const int32_t steps = allowDiagonal ? 8 : 4;
    int32_t h = goalH, v = goalV;
    while (h != startH || v != startV) {
        // The neighbour one step nearer the start holds this cell's distance minus one; the start
        // holds 1.
        const int32_t previous = Value(h, v) - 1;
        int32_t next = -1;
        for (int32_t s = 0; s < steps && next < 0; ++s) {
            const int32_t nh = h + kSteps[s].dh, nv = v + kSteps[s].dv;
            if (!Inside(nh, nv) || Value(nh, nv) != previous) continue;
            // Mended: the way back could take a diagonal whose corner cell is
            // forbidden when another diagonal came first, so the path cut
            // through a wall's corner. The cell the search came from always
            // passes this test.
            if (s >= 4 && (Value(nh, v) == kForbidden || Value(h, nv) == kForbidden)) continue;
            next = s;
        }
        if (next < 0) break;  // cannot happen after a search that reached the goal
        h += kSteps[next].dh;
        v += kSteps[next].dv;
        // The start cell's centre is skipped, since the exact start point is added after the loop.
        if (h != startH || v != startV) {
            // Cell centre with integer halves: with left 0 and width 32, column 2 gives 64 + 16 =
            // 80; a width of 5 adds 2.
            const int64_t cx = left_ + int64_t{h} * cellWidth_ + cellWidth_ / 2;
            const int64_t cy = top_ + int64_t{v} * cellHeight_ + cellHeight_ / 2;
            path->AddPoint(static_cast<float>(cx), static_cast<float>(cy), 100.0f);
        }
    }
    path->AddPoint(xstart, ystart, 100.0f);
    path->Reverse();
}

void CGrid::Draw() const {
    // A grid with no cells draws nothing and takes no column step.
    if (cells_.empty()) return;
    for (int32_t h = 0; h < hcells_; ++h) {
        ++g_ColumnSteps;
        for (int32_t v = 0; v < vcells_; ++v) {
            const uint32_t colour = Value(h, v) == kForbidden ? 0x0000FFu : 0x008000u;
            Draw_RectangleColour(colour, colour, colour, colour, false,
                                 static_cast<float>(left_ + int64_t{h} * cellWidth_),
                                 static_cast<float>(top_ + int64_t{v} * cellHeight_),
                                 static_cast<float>(left_ + int64_t{h + 1} * cellWidth_),
                                 static_cast<float>(top_ + int64_t{v + 1} * cellHeight_));
        }
    }
}

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                          int32_t cellHeight) {
    // Mended: a cell size of 0 divided by zero in every later call, and
    // negative or huge counts made a cell array that cannot exist.
    if (hcells < 0 || vcells < 0 || cellWidth < 1 || cellHeight < 1 ||
        int64_t{hcells} * vcells > CGrid::kMaxCells) {
        // For example, 5000 by 4000 cells is 20,000,000, above kMaxCells (16,777,216), so the size
        // is reported and -1 is returned.
        Error_Report("mp_grid_create() - grid size out of range", false);
        return -1;
    }
    auto grid = std::make_unique<CGrid>(left, top, hcells, vcells, cellWidth, cellHeight);
    // The lowest null slot is reused: with grids 0, 1 and 2 and grid 1 destroyed, the next grid
    // gets id 1.
    for (size_t i = 0; i < g_Grids.size(); ++i) {
        if (g_Grids[i] == nullptr) {
            g_Grids[i] = std::move(grid);
            return static_cast<int32_t>(i);
        }
    }
    g_Grids.push_back(std::move(grid));
    return static_cast<int32_t>(g_Grids.size() - 1);
}

CGrid* MotionGrid_Get(int32_t id) {
    // Negative, past-the-end and destroyed ids all give null.
    return id >= 0 && static_cast<size_t>(id) < g_Grids.size() ? g_Grids[static_cast<size_t>(id)].get() : nullptr;
}

void MotionGrid_Destroy(int32_t id) {
    if (MotionGrid_Get(id) != nullptr) g_Grids[static_cast<size_t>(id)].reset();
}

void MotionGrid_FreeAll() {
    g_Grids.clear();
    g_Grids.shrink_to_fit();
}

int32_t MotionGrid_Count() {
    int32_t n = 0;
    for (const auto& g : g_Grids) n += g != nullptr ? 1 : 0;
    return n;
}

void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    const CGrid* grid = MotionGrid_Get(id);
    int32_t used = 0;
    CDS_Grid** table = DsGrid_GetTable(&used);
    // Ids outside the ds_grid table, or a null entry in it, count as a missing destination.
    CDS_Grid* target = dsGrid >= 0 && dsGrid < used ? table[dsGrid] : nullptr;
    if (grid == nullptr || target == nullptr) {
        Error_Report("Invalid source or destination grid", false);
        return;
    }
    if (target->Width() != grid->HCells() || target->Height() != grid->VCells()) {
        Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    // A grid without cells copies nothing and takes no column step.
    if (grid->HCells() == 0 || grid->VCells() == 0) return;
    for (int32_t h = 0; h < grid->HCells(); ++h) {
        ++g_ColumnSteps;
        for (int32_t v = 0; v < grid->VCells(); ++v) {
            // Each cell goes over as the real number it holds, for example -1 for a forbidden
            // cell.
            const ScriptValue value = ScriptValue::Real(grid->GetCell(h, v));
            target->SetCell(h, v, &value);
        }
    }
}
