// Two-dimensional array of script values: cell (x, y) is cells[x + y * width].
// Every rectangle, disk, statistic and search visits cells column by column
// (x outer, y inner). Grid cells carry no nested-container marks.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_grid_cell_op.h"
#include "engine/script/script_value.h"

// The grid accessors test handles and indices while the run-time checks
// switch (Function_ChecksEnabled() of the builtin registry, flipped by
// krl_release_mode) is on. This sets the switch and points the registered
// ds_grid_set and ds_grid_get at their checking or non-checking forms.
void DsGrid_SelectAccessors(bool checks);


struct DsRect {
    int32_t x1, y1, x2, y2;
};
struct DsDisk {
    double xm, ym, r;
};

class CDS_Grid {
public:
    // Largest number of cells a grid may have.
    static constexpr int64_t kMaxCells = 0x7FFFFFFF / static_cast<int64_t>(sizeof(ScriptValue));

    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Releases every cell and makes a grid of the given size whose cells are
    // the real 0. Negative sizes count as 0; a size whose cell count is above
    // kMaxCells is refused (false) and gives an empty grid.
    bool SetSize(int32_t width, int32_t height);
    void Destroy();
    void Assign(const CDS_Grid* source);
    void Resize(int32_t width, int32_t height);
    void SetAll(const ScriptValue* v);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool InGrid(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    ScriptValue* Cell(int32_t x, int32_t y) { return &m_cells[x + static_cast<int64_t>(y) * m_width]; }
    // No range test: callers test.
    void SetCell(int32_t x, int32_t y, const ScriptValue* v);

    // Operations are those of DsGrid_CellOp (DsCellOp::Set, Add, Multiply).
    // Range test with the "writing" console message, then the operation.
    bool ApplyAt(int32_t handle, int32_t op, int32_t x, int32_t y, const ScriptValue* v);
    void ApplyRegion(int32_t op, const DsRect& r, const ScriptValue* v);
    void ApplyDisk(int32_t op, const DsDisk& d, const ScriptValue* v);
    void ApplyGridRegion(int32_t op, CDS_Grid* source, const DsRect& r, int32_t xpos, int32_t ypos);

    double GetSum(const DsRect& r);
    double GetMean(const DsRect& r);
    // out becomes a copy of the largest/smallest cell; unchanged when no cell is selected.
    void GetMax(ScriptValue* out, const DsRect& r);
    void GetMin(ScriptValue* out, const DsRect& r);
    double GetDiskSum(const DsDisk& d);
    double GetDiskMean(const DsDisk& d);
    void GetDiskMax(ScriptValue* out, const DsDisk& d);
    void GetDiskMin(ScriptValue* out, const DsDisk& d);

    // First equal cell in scan order; false when none.
    bool FindValue(const DsRect& r, const ScriptValue* v, int32_t* x, int32_t* y);
    bool FindValueDisk(const DsDisk& d, const ScriptValue* v, int32_t* x, int32_t* y);

    void Shuffle();
    void Sort(int32_t column, int32_t direction);
    std::string WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void VisitValues(DsValueVisitor visit, void* context);

private:
    template <typename F>
    void ForRect(const DsRect& r, F&& fn);
    template <typename F>
    void ForDisk(const DsDisk& d, F&& fn);

    ScriptValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// Direct cell access for compiled scripts; they test handle and cell only
// while the run-time checks switch is on.
void DsGrid_SetCell(int32_t handle, int32_t x, int32_t y, ScriptValue value);
void DsGrid_GetCell(ScriptValue& out, int32_t handle, int32_t x, int32_t y);
int32_t DsGrid_Create(int32_t width, int32_t height);

// Test hook: the steps of the grid walks' outer loops (one per column, or
// per row where rows lead) since start-up. A grid without cells takes none.
uint64_t DsGrid_WalkSteps();
