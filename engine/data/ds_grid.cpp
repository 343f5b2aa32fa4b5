/*
 * Holds CDS_Grid, a width × height table of script values in which cell (x, y) sits at index x + y
 * × width, plus the handle-based calls that read and write it. Every cell starts as real 0 and
 * takes and gives values through DsValue_Store and DsValue_Release, so each cell owns its own
 * reference. Apart from grid-to-grid copying, rectangle and disk work goes through ForRect and
 * ForDisk, which clip to the grid and stop once their callback answers true. Each outer-loop step
 * of a walk adds to g_walkSteps.
 */
#include "engine/data/ds_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/ds_storage/ds_slots.h"
#include "engine/data/ds_storage/value_stream.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/console.h"
#include "engine/foundation/random.h"
#include "engine/foundation/value_helpers.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

// Clamps a real coordinate to a range that int32 holds (NaN gives lo).
int32_t ClampToInt(double d, int32_t lo, int32_t hi) {
    // The clamp comes before the cast, so a far-off real such as 1e12 becomes hi instead of
    // overflowing int32.
    if (!(d >= lo)) return lo;
    if (d > hi) return hi;
    return static_cast<int32_t>(d);
}

bool IsString(const ScriptValue* v) { return v->kind() == ValueKind::String; }

// Every step of a walk's outer loop (a column, or a row where rows lead).
uint64_t g_walkSteps = 0;

}  // namespace

uint64_t DsGrid_WalkSteps() { return g_walkSteps; }

CDS_Grid::CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }

CDS_Grid::~CDS_Grid() { Destroy(); }

// Releases every old cell, clamps negative sizes to 0, and refuses more than kMaxCells cells by
// becoming 0 × 0 and answering false. SetSize(-3, 4), for example, gives a 0 × 4 grid without
// cells and answers true. A grid can thus have a width or height but no cells, which is why
// several walks test m_cells.
bool CDS_Grid::SetSize(int32_t width, int32_t height) {
    int64_t old = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < old; ++i) DsValue_Release(&m_cells[i]);
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    int64_t cells = static_cast<int64_t>(width) * height;
    bool ok = cells <= kMaxCells;
    if (!ok) width = height = 0, cells = 0;
    MemoryManager::Free(m_cells);
    m_cells = nullptr;
    if (cells > 0) {
        m_cells = static_cast<ScriptValue*>(MM_ALLOC_CLEAR(sizeof(ScriptValue) * static_cast<uint64_t>(cells)));
        // MM_ALLOC_CLEAR zero-fills, and each cell is then made a real 0, the value every new cell
        // starts with.
        for (int64_t i = 0; i < cells; ++i) m_cells[i].setReal(0.0);
    }
    m_width = width;
    m_height = height;
    return ok;
}

void CDS_Grid::Destroy() {
    int64_t n = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < n; ++i) DsValue_Release(&m_cells[i]);
    MemoryManager::Free(m_cells);
    m_cells = nullptr;
    m_width = m_height = 0;
}

void CDS_Grid::Assign(const CDS_Grid* source) {
    // The destination is reset first, so copying a grid onto itself leaves zeros.
    SetSize(source->m_width, source->m_height);
    int64_t n = static_cast<int64_t>(m_width) * m_height;
    if (source == this) return;
    for (int64_t i = 0; i < n; ++i) DsValue_Store(&m_cells[i], &source->m_cells[i]);
}

void CDS_Grid::Resize(int32_t width, int32_t height) {
    ScriptValue* oldCells = m_cells;
    int32_t oldW = m_width, oldH = m_height;
    // The old cells are detached first so that SetSize neither releases nor frees them. The
    // overlap is then copied, and the old cells are released and freed. Resizing 3 × 2 to 2 × 4
    // keeps columns 0–1 of rows 0–1, and rows 2–3 start at 0.
    m_cells = nullptr;
    m_width = m_height = 0;
    SetSize(width, height);
    // No copy happens when either side has no cells, since keepH is then 0.
    int32_t keepW = std::min(m_width, oldW), keepH = m_cells != nullptr && oldCells != nullptr ? std::min(m_height, oldH) : 0;
    for (int32_t y = 0; y < keepH; ++y) {
        ++g_walkSteps;
        for (int32_t x = 0; x < keepW; ++x) DsValue_Store(Cell(x, y), &oldCells[x + static_cast<int64_t>(y) * oldW]);
    }
    int64_t n = static_cast<int64_t>(oldW) * oldH;
    for (int64_t i = 0; i < n; ++i) DsValue_Release(&oldCells[i]);
    MemoryManager::Free(oldCells);
}

void CDS_Grid::SetAll(const ScriptValue* v) {
    // A grid without cells may still be 2^31 columns wide or rows high;
    // like every walk over a grid, this one starts only where there are cells.
    if (m_cells == nullptr) return;
    for (int32_t x = 0; x < m_width; ++x) {
        ++g_walkSteps;
        for (int32_t y = 0; y < m_height; ++y) DsValue_Store(Cell(x, y), v);
    }
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const ScriptValue* v) { DsValue_Store(Cell(x, y), v); }

// An out-of-range cell is reported with the handle and the grid size and left alone; op is passed
// on to DsGrid_CellOp unread.
bool CDS_Grid::ApplyAt(int32_t handle, int32_t op, int32_t x, int32_t y, const ScriptValue* v) {
    if (!InGrid(x, y)) {
        MainConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y, m_width,
                            m_height);
        return false;
    }
    DsGrid_CellOp(op, Cell(x, y), v);
    return true;
}

template <typename F>
void CDS_Grid::ForRect(const DsRect& r, F&& fn) {
    // Corners may come in either order and are clipped to the grid: on a 4 × 3 grid the rectangle
    // (5, -2)–(1, 3) walks x 1..3 and y 0..2, column by column. A width or height of 0 makes xb or
    // yb -1, so nothing is walked.
    int32_t xa = std::max(0, std::min(r.x1, r.x2));
    int32_t xb = std::min(std::max(r.x1, r.x2), m_width - 1);
    int32_t ya = std::max(0, std::min(r.y1, r.y2));
    int32_t yb = std::min(std::max(r.y1, r.y2), m_height - 1);
    if (xa > xb || ya > yb) return;
    for (int32_t x = xa; x <= xb; ++x) {
        ++g_walkSteps;
        for (int32_t y = ya; y <= yb; ++y)
            if (fn(x, y, Cell(x, y))) return;
    }
}

template <typename F>
void CDS_Grid::ForDisk(const DsDisk& d, F&& fn) {
    // A negative radius still selects the cells its bounding square and
    // r squared allow (a small one keeps the centre cell); NaN selects none.
    if (m_width <= 0 || m_height <= 0) return;
    // Each bound is clamped to [-1, size] before the int cast, so far-off centres or radii cannot
    // overflow; max and min then pull it into the grid.
    int32_t xa = std::max(0, ClampToInt(std::floor(d.xm - d.r), -1, m_width));
    int32_t xb = std::min(m_width - 1, ClampToInt(std::ceil(d.xm + d.r), -1, m_width));
    int32_t ya = std::max(0, ClampToInt(std::floor(d.ym - d.r), -1, m_height));
    int32_t yb = std::min(m_height - 1, ClampToInt(std::ceil(d.ym + d.r), -1, m_height));
    double r2 = d.r * d.r;
    if (xa > xb || ya > yb) return;
    for (int32_t x = xa; x <= xb; ++x) {
        ++g_walkSteps;
        for (int32_t y = ya; y <= yb; ++y) {
            double dx = x - d.xm, dy = y - d.ym;
            // A cell counts when its squared distance to the centre is at most r²: centre (2, 2)
            // with r = 1 selects (2, 2) and its four edge neighbours, five cells.
            if (dx * dx + dy * dy <= r2)
                if (fn(x, y, Cell(x, y))) return;
        }
    }
}

void CDS_Grid::ApplyRegion(int32_t op, const DsRect& r, const ScriptValue* v) {
    ForRect(r, [&](int32_t, int32_t, ScriptValue* c) {
        DsGrid_CellOp(op, c, v);
        return false;
    });
}

void CDS_Grid::ApplyDisk(int32_t op, const DsDisk& d, const ScriptValue* v) {
    ForDisk(d, [&](int32_t, int32_t, ScriptValue* c) {
        DsGrid_CellOp(op, c, v);
        return false;
    });
}

void CDS_Grid::ApplyGridRegion(int32_t op, CDS_Grid* s, const DsRect& r, int32_t xpos, int32_t ypos) {
    int64_t xa = std::max(0, std::min(r.x1, r.x2));
    int64_t xb = std::min(std::max(r.x1, r.x2), s->m_width - 1);
    int64_t ya = std::max(0, std::min(r.y1, r.y2));
    int64_t yb = std::min(std::max(r.y1, r.y2), s->m_height - 1);
    // dx and dy map a source cell to its target, so the rectangle's corner lands at (xpos, ypos).
    // The clipping first trims the range to the source grid. It then moves the start past negative
    // target positions and pulls the end back before the target's far edge.
    int64_t dx = static_cast<int64_t>(xpos) - xa;
    int64_t dy = static_cast<int64_t>(ypos) - ya;
    if (xpos < 0) xa -= xpos;
    if (ypos < 0) ya -= ypos;
    if (xb + dx > m_width - 1) xb = m_width - 1 - dx;
    if (yb + dy > m_height - 1) yb = m_height - 1 - dy;
    if (xa > xb || ya > yb) return;
    // When the target lies after the source, the range is walked backwards, so within one grid
    // each cell is read before it is overwritten: copying x 0..2 to xpos 1 runs x = 2, 1, 0.
    bool xDown = std::max<int64_t>(xpos, 0) > xa;
    bool yDown = std::max<int64_t>(ypos, 0) > ya;
    for (int64_t i = 0; i <= xb - xa; ++i) {
        ++g_walkSteps;
        int64_t x = xDown ? xb - i : xa + i;
        for (int64_t j = 0; j <= yb - ya; ++j) {
            int64_t y = yDown ? yb - j : ya + j;
            int64_t tx = x + dx, ty = y + dy;
            if (x < 0 || y < 0 || tx < 0 || ty < 0) continue;
            if (x >= s->m_width || y >= s->m_height || tx >= m_width || ty >= m_height) continue;
            // A counted copy of the source cell: within one grid the target
            // may be the very cell being read.
            ScriptValue src;
            src.setUndefined();
            DsValue_Store(&src, &s->m_cells[x + y * s->m_width]);
            DsGrid_CellOp(op, &m_cells[tx + ty * m_width], &src);
            DsValue_Release(&src);
        }
    }
}

double CDS_Grid::GetSum(const DsRect& r) {
    double sum = 0.0;
    ForRect(r, [&](int32_t, int32_t, ScriptValue* c) {
        // Every cell adds what DVGR reads from it, whereas the means and the disk sum add real
        // cells only.
        sum += DVGR(c, 0);
        return false;
    });
    return sum;
}

double CDS_Grid::GetMean(const DsRect& r) {
    double sum = 0.0;
    int64_t n = 0;
    ForRect(r, [&](int32_t, int32_t, ScriptValue* c) {
        // Only real cells count towards both sum and n: cells 2, "x" and 4 give a mean of 3, and a
        // region with no real cell gives 0.
        if (c->kindWord == static_cast<uint32_t>(ValueKind::Real)) sum += c->real, ++n;
        return false;
    });
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

double CDS_Grid::GetDiskSum(const DsDisk& d) {
    double sum = 0.0;
    ForDisk(d, [&](int32_t, int32_t, ScriptValue* c) {
        if (c->kindWord == static_cast<uint32_t>(ValueKind::Real)) sum += c->real;
        return false;
    });
    return sum;
}

double CDS_Grid::GetDiskMean(const DsDisk& d) {
    double sum = 0.0;
    int64_t n = 0;
    ForDisk(d, [&](int32_t, int32_t, ScriptValue* c) {
        if (c->kindWord == static_cast<uint32_t>(ValueKind::Real)) sum += c->real, ++n;
        return false;
    });
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

namespace {

// Keeps a pointer to the best cell so far; mix is set, only with checks enabled, when a cell's
// string kind differs from the current best's.
struct BestCell {
    ScriptValue* best = nullptr;
    bool mix = false;
    void Visit(ScriptValue* c, bool largest) {
        if (best == nullptr) {
            best = c;
            return;
        }
        if (Function_ChecksEnabled() && IsString(best) != IsString(c)) mix = true;
        int32_t r = Ds_Compare(best, c);
        // A cell must be strictly better to replace the best, so ties keep the first cell of the
        // walk.
        if (largest ? r < 0 : r > 0) best = c;
    }
    void Finish(ScriptValue* out, const char* name) {
        if (best == nullptr) return;
        if (mix) MainConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n", name);
        DsValue_Store(out, best);
    }
};

}  // namespace

void CDS_Grid::GetMax(ScriptValue* out, const DsRect& r) {
    BestCell b;
    ForRect(r, [&](int32_t, int32_t, ScriptValue* c) {
        b.Visit(c, true);
        return false;
    });
    b.Finish(out, "ds_grid_get_max");
}

void CDS_Grid::GetMin(ScriptValue* out, const DsRect& r) {
    BestCell b;
    ForRect(r, [&](int32_t, int32_t, ScriptValue* c) {
        b.Visit(c, false);
        return false;
    });
    b.Finish(out, "ds_grid_get_min");
}

void CDS_Grid::GetDiskMax(ScriptValue* out, const DsDisk& d) {
    BestCell b;
    ForDisk(d, [&](int32_t, int32_t, ScriptValue* c) {
        b.Visit(c, true);
        return false;
    });
    b.Finish(out, "ds_grid_get_max");
}

void CDS_Grid::GetDiskMin(ScriptValue* out, const DsDisk& d) {
    BestCell b;
    ForDisk(d, [&](int32_t, int32_t, ScriptValue* c) {
        b.Visit(c, false);
        return false;
    });
    b.Finish(out, "ds_grid_get_disk_min");
}

bool CDS_Grid::FindValue(const DsRect& r, const ScriptValue* v, int32_t* fx, int32_t* fy) {
    bool found = false;
    ForRect(r, [&](int32_t x, int32_t y, ScriptValue* c) {
        // The first match in walk order (columns left to right, each top to bottom) stops the
        // walk; with no match, fx and fy are untouched.
        if (Ds_Compare(c, v) != 0) return false;
        *fx = x, *fy = y, found = true;
        return true;
    });
    return found;
}

bool CDS_Grid::FindValueDisk(const DsDisk& d, const ScriptValue* v, int32_t* fx, int32_t* fy) {
    bool found = false;
    ForDisk(d, [&](int32_t x, int32_t y, ScriptValue* c) {
        if (Ds_Compare(c, v) != 0) return false;
        *fx = x, *fy = y, found = true;
        return true;
    });
    return found;
}

void CDS_Grid::Shuffle() {
    if (m_width <= 0 || m_height <= 0) return;
    // Eight random swaps per cell, so a 3 × 2 grid gets 48. Swapping raw values moves references
    // without changing counts, and picks of the same cell are skipped.
    int64_t rounds = static_cast<int64_t>(m_width) * m_height * 8;
    for (int64_t i = 0; i < rounds; ++i) {
        int32_t x1 = Random_Int(m_width);
        int32_t x2 = Random_Int(m_width);
        int32_t y1 = Random_Int(m_height);
        int32_t y2 = Random_Int(m_height);
        if (x1 != x2 || y1 != y2) std::swap(*Cell(x1, y1), *Cell(x2, y2));
    }
}

void CDS_Grid::Sort(int32_t column, int32_t direction) {
    if (column < 0 || column >= m_width || m_height <= 1) return;
    // Stable merge sort of the row indices; it stays in bounds and ends
    // whatever the comparison answers for values without a consistent order.
    std::vector<int32_t> rows(static_cast<size_t>(m_height)), tmp(rows.size());
    for (int32_t i = 0; i < m_height; ++i) rows[static_cast<size_t>(i)] = i;
    // direction scales the comparison: a negative one reverses the order, and 0 makes no row less,
    // so the order stays as it was.
    auto less = [&](int32_t a, int32_t b) { return Ds_Compare(Cell(column, a), Cell(column, b)) * direction < 0; };
    size_t n = rows.size();
    // Bottom-up merge: runs of width 1, 2, 4 and so on are merged pairwise from rows into tmp,
    // then the two vectors swap; a run with no partner is copied through unchanged.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) tmp[k++] = less(rows[j], rows[i]) ? rows[j++] : rows[i++];
            while (i < mid) tmp[k++] = rows[i++];
            while (j < hi) tmp[k++] = rows[j++];
        }
        rows.swap(tmp);
    }
    // Rows only move, so no reference count changes: copy the raw cells.
    std::vector<ScriptValue> old(m_cells, m_cells + static_cast<int64_t>(m_width) * m_height);
    for (int32_t i = 0; i < m_height; ++i) {
        ++g_walkSteps;
        // Row i becomes old row rows[i]; rows already in place are skipped.
        int32_t k = rows[static_cast<size_t>(i)];
        if (k == i) continue;
        for (int32_t x = 0; x < m_width; ++x) *Cell(x, i) = old[x + static_cast<size_t>(k) * m_width];
    }
}

std::string CDS_Grid::WriteToString() const {
    DsWriteStream s;
    // The text is version 602, width and height, then the cells column by column, all turned to
    // hex by ToHex; a grid without cells writes just the three numbers.
    s.WriteInt32(602);
    s.WriteInt32(m_width);
    s.WriteInt32(m_height);
    for (int32_t x = 0; m_cells != nullptr && x < m_width; ++x) {
        ++g_walkSteps;
        for (int32_t y = 0; y < m_height; ++y) WriteValue(s, &m_cells[x + static_cast<int64_t>(y) * m_width]);
    }
    return s.ToHex();
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy) {
    DsReadStream s(text);
    int32_t version = s.ReadInt32();
    // Versions 601 and 602 are read. Any other version, or a refused size, answers false before
    // SetSize and leaves the grid unchanged.
    if (version != 601 && version != 602) return false;
    int32_t w = s.ReadInt32();
    int32_t h = s.ReadInt32();
    // Sizes the text cannot hold are refused: negative ones and more cells
    // than characters. A size of 0 by anything holds no cells and reads back
    // (as ds_grid_write gives it); no walk visits the columns or rows of a
    // grid without cells.
    const int64_t budget = s.Budget();
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h > budget) return false;
    if (!SetSize(w, h)) return false;
    ReadMode mode = legacy ? ReadMode::Legacy : version == 601 ? ReadMode::FirstVersion : ReadMode::Current;
    for (int32_t x = 0; m_cells != nullptr && x < m_width; ++x) {
        ++g_walkSteps;
        for (int32_t y = 0; y < m_height; ++y) ReadValue(Cell(x, y), s, mode);
    }
    return true;
}

void CDS_Grid::VisitValues(DsValueVisitor visit, void* context) {
    if (m_cells == nullptr) return;
    // Unlike the other walks, this one goes row by row, so g_walkSteps grows once per row.
    for (int32_t y = 0; y < m_height; ++y) {
        ++g_walkSteps;
        for (int32_t x = 0; x < m_width; ++x) visit(Cell(x, y), context);
    }
}

// A size beyond kMaxCells is not reported: SetSize makes the new grid 0 × 0, and it is still
// inserted.
int32_t DsGrid_Create(int32_t width, int32_t height) { return DsGrid_Table().Insert(new CDS_Grid(width, height)); }

void DsGrid_SetCell(int32_t handle, int32_t x, int32_t y, ScriptValue value) {
    CDS_Grid* g = DsGrid_Table().Get(handle);
    // With checks enabled, a dead handle or an out-of-range cell is reported; without them, the
    // same cases return silently.
    if (Function_ChecksEnabled()) {
        if (g == nullptr) {
            Ds_ReportBadHandle();
            return;
        }
        if (!g->InGrid(x, y)) {
            MainConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y,
                                g->Width(), g->Height());
            return;
        }
    } else if (g == nullptr || !g->InGrid(x, y)) {
        // Unchecked callers promise a live handle and a cell inside; a broken
        // promise writes nothing rather than outside the grid.
        return;
    }
    g->SetCell(x, y, &value);
}

void DsGrid_GetCell(ScriptValue& out, int32_t handle, int32_t x, int32_t y) {
    CDS_Grid* g = DsGrid_Table().Get(handle);
    // Makes the same checks as DsGrid_SetCell; on any failure, out is released instead of filled.
    if (Function_ChecksEnabled()) {
        if (g == nullptr) {
            Ds_ReportBadHandle();
            DsValue_Release(&out);
            return;
        }
        if (!g->InGrid(x, y)) {
            MainConsole->Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", handle, x, y,
                                g->Width(), g->Height());
            DsValue_Release(&out);
            return;
        }
    } else if (g == nullptr || !g->InGrid(x, y)) {
        DsValue_Release(&out);
        return;
    }
    DsValue_Store(&out, g->Cell(x, y));
}
