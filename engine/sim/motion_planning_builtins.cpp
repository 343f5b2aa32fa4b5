// The motion-planning builtins: the straight and potential-field steps and
// paths of the calling instance, and the grids.
#include <cmath>
#include <utility>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/motion_planning.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/motion_grid.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"

namespace {

// A path resource as the planners' path forms record into it. The points
// are kept here and handed to the path once, when the planner is done
// (Commit): adding them one by one recomputed the whole path at every step,
// so the work grew with the square of the path's length. The length is
// summed as the path sums a straight open path's segments, so the planner
// reads the very value the path will hold.
class RecordedPath final : public MotionPlanPath {
public:
    explicit RecordedPath(CPath* path) : path_(path) {}
    void Restart() override {
        restarted_ = true;
        points_.clear();
        length_ = 0.0f;
    }
    void AddPoint(float x, float y, float speed) override {
        if (!points_.empty()) {
            const PathPoint& before = points_.back();
            const float dx = x - before.x, dy = y - before.y;
            length_ += std::sqrt(dx * dx + dy * dy);
        }
        points_.push_back({x, y, speed});
    }
    float Length() const override { return length_; }
    // A restarted path becomes straight and open with the recorded points.
    void Commit() {
        if (restarted_) path_->SetFromData(0, false, path_->GetPrecision(), std::move(points_));
    }

private:
    CPath* path_;
    std::vector<PathPoint> points_;
    float length_ = 0.0f;
    bool restarted_ = false;
};

void SetFlag(ScriptValue& result, bool flag) { result.setReal(flag ? 1.0 : 0.0); }

// The path named by argument 0 of a path form, or null after reporting it.
CPath* TargetPath(ScriptValue* args) {
    CPath* path = PathResource_Get(DVGI32(args, 0));
    if (path == nullptr) Error_Report("Trying to assign to a non-existing path.", false);
    return path;
}

// --- Straight and potential-field planning. Arguments: goal x, goal y, step
// size, then check-all flag or target (the object forms check everything).

template <bool Potential>
void Step(ScriptValue& result, CInstance* self, ScriptValue* args, int32_t target, bool checkAll) {
    const float xgoal = DVGF(args, 0), ygoal = DVGF(args, 1), stepSize = DVGF(args, 2);
    if (self == nullptr) return SetFlag(result, false);
    SetFlag(result, Potential ? self->MpPotentialStep(target, checkAll, xgoal, ygoal, stepSize)
                              : self->MpLinearStep(target, checkAll, xgoal, ygoal, stepSize));
}

BUILTIN_FUNCTION(F_MpLinearStep) { Step<false>(result, self, args, kTargetAll, DVGB(args, 3)); }
BUILTIN_FUNCTION(F_MpLinearStepObject) { Step<false>(result, self, args, DVGI32(args, 3), true); }
BUILTIN_FUNCTION(F_MpPotentialStep) { Step<true>(result, self, args, kTargetAll, DVGB(args, 3)); }
BUILTIN_FUNCTION(F_MpPotentialStepObject) { Step<true>(result, self, args, DVGI32(args, 3), true); }

// Path, goal x, goal y, step size, then check-all flag or target.
void LinearPath(ScriptValue& result, CInstance* self, ScriptValue* args, int32_t target, bool checkAll) {
    CPath* path = TargetPath(args);
    if (path == nullptr) return;
    const float xgoal = DVGF(args, 1), ygoal = DVGF(args, 2), stepSize = DVGF(args, 3);
    RecordedPath recorded(path);
    SetFlag(result, self != nullptr && self->MpLinearPath(&recorded, target, checkAll, xgoal, ygoal, stepSize));
    recorded.Commit();
}

BUILTIN_FUNCTION(F_MpLinearPath) { LinearPath(result, self, args, kTargetAll, DVGB(args, 4)); }
BUILTIN_FUNCTION(F_MpLinearPathObject) { LinearPath(result, self, args, DVGI32(args, 4), true); }

// Path, goal x, goal y, step size, factor, then check-all flag or target.
void PotentialPath(ScriptValue& result, CInstance* self, ScriptValue* args, int32_t target, bool checkAll) {
    CPath* path = TargetPath(args);
    if (path == nullptr) return;
    const float xgoal = DVGF(args, 1), ygoal = DVGF(args, 2), stepSize = DVGF(args, 3), factor = DVGF(args, 4);
    RecordedPath recorded(path);
    SetFlag(result, self != nullptr &&
                        self->MpPotentialPath(&recorded, target, checkAll, xgoal, ygoal, stepSize, factor));
    recorded.Commit();
}

BUILTIN_FUNCTION(F_MpPotentialPath) { PotentialPath(result, self, args, kTargetAll, DVGB(args, 5)); }
BUILTIN_FUNCTION(F_MpPotentialPathObject) { PotentialPath(result, self, args, DVGI32(args, 5), true); }

BUILTIN_FUNCTION(F_MpPotentialSettings) {
    MotionPlanning_SetPotentialSettings(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGB(args, 3));
}

// --- Grids: argument 0 is the grid; a missing grid does nothing.

CGrid* GridArgument(ScriptValue* args) { return MotionGrid_Get(DVGI32(args, 0)); }

BUILTIN_FUNCTION(F_MpGridCreate) {
    result.setReal(MotionGrid_Create(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3),
                                     DVGI32(args, 4), DVGI32(args, 5)));
}
BUILTIN_FUNCTION(F_MpGridDestroy) { MotionGrid_Destroy(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_MpGridClearAll) {
    if (CGrid* grid = GridArgument(args)) grid->SetAll(0);
}
BUILTIN_FUNCTION(F_MpGridClearCell) {
    if (CGrid* grid = GridArgument(args)) grid->SetCell(DVGI32(args, 1), DVGI32(args, 2), 0);
}
BUILTIN_FUNCTION(F_MpGridAddCell) {
    if (CGrid* grid = GridArgument(args)) grid->SetCell(DVGI32(args, 1), DVGI32(args, 2), -1);
}
BUILTIN_FUNCTION(F_MpGridGetCell) {
    const CGrid* grid = GridArgument(args);
    result.setReal(grid != nullptr ? grid->GetCell(DVGI32(args, 1), DVGI32(args, 2)) : -1);
}
BUILTIN_FUNCTION(F_MpGridClearRectangle) {
    if (CGrid* grid = GridArgument(args))
        grid->SetRectangle(DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4), 0);
}
BUILTIN_FUNCTION(F_MpGridAddRectangle) {
    if (CGrid* grid = GridArgument(args))
        grid->SetRectangle(DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4), -1);
}
BUILTIN_FUNCTION(F_MpGridAddInstances) {
    CGrid* grid = GridArgument(args);
    const int32_t target = DVGI32(args, 1);
    const bool precise = DVGB(args, 2);
    if (grid == nullptr) return;
    InstanceIterator it;
    for (it.Begin(target, self, other); CInstance* i = it.Get(); it.Next())
        if (i->IsActive()) grid->AddInstance(i, precise);
}
BUILTIN_FUNCTION(F_MpGridPath) {
    CGrid* grid = GridArgument(args);
    CPath* path = PathResource_Get(DVGI32(args, 1));
    if (path == nullptr) {
        Error_Report("Trying to assign to a non-existing path.", false);
        return;
    }
    const bool found = grid != nullptr && grid->ComputePath(path, DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4),
                                                            DVGI32(args, 5), DVGB(args, 6));
    SetFlag(result, found);
}
BUILTIN_FUNCTION(F_MpGridDraw) {
    if (const CGrid* grid = GridArgument(args)) grid->Draw();
}
BUILTIN_FUNCTION(F_MpGridToDsGrid) { MotionGrid_ToDsGrid(DVGI32(args, 0), DVGI32(args, 1)); }

}  // namespace

void MotionPlanning_RegisterBuiltins() {
    Function_Register("mp_linear_step", F_MpLinearStep, 4);
    Function_Register("mp_linear_path", F_MpLinearPath, 5);
    Function_Register("mp_linear_step_object", F_MpLinearStepObject, 4);
    Function_Register("mp_linear_path_object", F_MpLinearPathObject, 5);
    Function_Register("mp_potential_settings", F_MpPotentialSettings, 4);
    Function_Register("mp_potential_step", F_MpPotentialStep, 4);
    Function_Register("mp_potential_path", F_MpPotentialPath, 6);
    Function_Register("mp_potential_step_object", F_MpPotentialStepObject, 4);
    Function_Register("mp_potential_path_object", F_MpPotentialPathObject, 6);
    Function_Register("mp_grid_create", F_MpGridCreate, 6);
    Function_Register("mp_grid_destroy", F_MpGridDestroy, 1);
    Function_Register("mp_grid_clear_all", F_MpGridClearAll, 1);
    Function_Register("mp_grid_clear_cell", F_MpGridClearCell, 3);
    Function_Register("mp_grid_clear_rectangle", F_MpGridClearRectangle, 5);
    Function_Register("mp_grid_add_cell", F_MpGridAddCell, 3);
    Function_Register("mp_grid_get_cell", F_MpGridGetCell, 3);
    Function_Register("mp_grid_add_rectangle", F_MpGridAddRectangle, 5);
    Function_Register("mp_grid_add_instances", F_MpGridAddInstances, 3);
    Function_Register("mp_grid_path", F_MpGridPath, 7);
    Function_Register("mp_grid_draw", F_MpGridDraw, 1);
    // Mended: registered with one argument, a call read its second (the
    // ds_grid) past the arguments it was given.
    Function_Register("mp_grid_to_ds_grid", F_MpGridToDsGrid, 2);
}

void MotionPlanning_Reset() {
    MotionGrid_FreeAll();
    MotionPlanning_ResetPotentialSettings();
}
