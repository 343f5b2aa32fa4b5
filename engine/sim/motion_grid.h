// Motion-planning grids: a rectangle of the room cut into cells that are
// free (0) or forbidden (-1). Scripts mark cells and ask for the shortest
// chain of cells between two points, which the grid writes into a path.
// Grids live in a table by index; a destroyed grid's slot is reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
class CPath;

class CGrid {
public:
    // Sizes as mp_grid_create checks them: counts 0 or more, cell sizes 1 or
    // more, at most kMaxCells cells.
    static constexpr int64_t kMaxCells = int64_t{1} << 24;
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);

    int32_t HCells() const { return hcells_; }
    int32_t VCells() const { return vcells_; }
    bool Inside(int32_t h, int32_t v) const { return h >= 0 && h < hcells_ && v >= 0 && v < vcells_; }
    // -1 outside the grid.
    int32_t GetCell(int32_t h, int32_t v) const;
    // Nothing outside the grid.
    void SetCell(int32_t h, int32_t v, int32_t value);
    void SetAll(int32_t value);
    // Every cell whose column lies between the room x values (cell
    // divisions truncating toward zero) and whose row between the y values.
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // Forbids the cells the instance's shape covers: by the precise
    // rectangle test, or (not precise) every cell of its bounding box unless
    // its sprite is tested as a rotated rectangle.
    void AddInstance(CInstance* instance, bool precise);
    // Breadth-first search from the start's cell to the goal's; on success
    // the path becomes straight and open: the start, the centres of the
    // cells between, the goal. False, and the path untouched, when either
    // point lies outside the grid or on a forbidden cell, or no way leads
    // there.
    bool ComputePath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool allowDiagonal);
    // Every cell as a filled rectangle, red when forbidden, else green.
    void Draw() const;

private:
    int32_t& Cell(int32_t h, int32_t v) { return cells_[Index(h, v)]; }
    int32_t Value(int32_t h, int32_t v) const { return cells_[Index(h, v)]; }
    size_t Index(int32_t h, int32_t v) const {
        return static_cast<size_t>(h) * static_cast<size_t>(vcells_) + static_cast<size_t>(v);
    }
    // The cell column or row of a room coordinate, truncating toward zero.
    int64_t Column(int64_t x) const { return (x - left_) / cellWidth_; }
    int64_t Row(int64_t y) const { return (y - top_) / cellHeight_; }
    void BuildPath(CPath* path, int32_t startH, int32_t startV, int32_t goalH, int32_t goalV, float xstart,
                   float ystart, float xgoal, float ygoal, bool allowDiagonal);

    int32_t left_, top_;
    int32_t cellWidth_, cellHeight_;
    int32_t hcells_, vcells_;
    // Cell (h, v) at h * vcells + v. During a search reached cells hold
    // their distance from the start (1 for the start).
    std::vector<int32_t> cells_;
};

// The grid table. Create answers the new grid's index, -1 after reporting
// sizes out of range.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                          int32_t cellHeight);
// Null when the index names no grid.
CGrid* MotionGrid_Get(int32_t id);
void MotionGrid_Destroy(int32_t id);
void MotionGrid_FreeAll();
// Copies the cells into the ds_grid as reals, reporting a bad grid or
// ds_grid or a size that differs.
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid);
// Test hook: the columns the grids' walks have stepped through since
// start-up. A grid without cells takes no step.
uint64_t MotionGrid_ColumnSteps();
