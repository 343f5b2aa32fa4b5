// The straight and potential-field planners on an instance.
#include "engine/instance/motion_planning.h"

#include <algorithm>
#include <cmath>

#include "engine/instance/instance.h"
#include "engine/instance/instance_iterator.h"

namespace {

constexpr float kMotionPlanningPi = 3.1415927f;

PotentialSettings g_Potential;

float MotionPlanningRadians(float degrees) { return degrees * kMotionPlanningPi / 180.0f; }

float Distance(float x, float y, float tx, float ty) {
    const float dx = tx - x, dy = ty - y;
    return std::sqrt(dx * dx + dy * dy);
}

bool Blocked(CInstance* self, int32_t target, bool checkAll, float x, float y) {
    if (target == kTargetAll) return checkAll ? !self->PlaceEmpty(kTargetAll, x, y) : !self->PlaceFree(x, y);
    return self->PlaceMeeting(target, x, y);
}

// Into [0, 360). The one subtraction or addition the planner's directions
// need is exact; fmod keeps huge values from turning forever.
float Normalised(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// Whether a step can be planned at all: a goal or a place that is not a
// finite number, or a step size that is NaN or minus infinity, would put the
// instance (and the places the planner tests) at no position a room holds.
// An infinite step size reaches any goal at once.
bool Steppable(float x, float y, float xgoal, float ygoal, float stepSize) {
    return Finite(x, y) && Finite(xgoal, ygoal) && !std::isnan(stepSize) && stepSize != -INFINITY;
}

// Saves the instance's place and direction and puts them back at the end of
// a path form.
class SavedPlace {
public:
    explicit SavedPlace(CInstance* instance)
        : instance_(instance), x_(instance->x), y_(instance->y), direction_(instance->direction) {}
    ~SavedPlace() {
        instance_->SetPosition(x_, y_);
        instance_->SetDirection(direction_);
    }
    SavedPlace(const SavedPlace&) = delete;
    SavedPlace& operator=(const SavedPlace&) = delete;

private:
    CInstance* instance_;
    float x_, y_, direction_;
};

// The most steps in a row a potential path may take without growing.
constexpr int32_t kIdleSteps = 100;

// The most steps a path form takes: a goal far away at a small step size
// (or a potential walk that circles under a huge factor) would otherwise
// record points without end. A path that needs more fails. A potential
// step may try 36 directions where a straight one tries one.
constexpr int32_t kMaxLinearPathSteps = 100000;
constexpr int32_t kMaxPotentialPathSteps = 20000;

}  // namespace

const PotentialSettings& MotionPlanning_PotentialSettings() { return g_Potential; }

void MotionPlanning_SetPotentialSettings(float maxRotation, float rotationStep, float ahead, bool rotateOnSpot) {
    g_Potential.maxRotation = std::max(1.0f, maxRotation);
    g_Potential.rotationStep = std::max(1.0f, rotationStep);
    g_Potential.ahead = std::max(1.0f, ahead);
    g_Potential.rotateOnSpot = rotateOnSpot;
}

void MotionPlanning_ResetPotentialSettings() { g_Potential = PotentialSettings{}; }

float MotionPlanning_Direction(float x, float y, float tx, float ty) {
    const float dx = tx - x, dy = ty - y;
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : (dy < 0.0f ? 90.0f : 0.0f);
    const float a = std::atan2(dy, dx) * 180.0f / kMotionPlanningPi;
    return a <= 0.0f ? -a : 360.0f - a;
}

bool CInstance::MpLinearStep(int32_t target, bool checkAll, float xgoal, float ygoal, float stepSize) {
    if (x == xgoal && y == ygoal) return true;
    // Mended: such a goal or step size moved the instance to NaN.
    if (!Steppable(x, y, xgoal, ygoal, stepSize)) return false;
    const float d = Distance(x, y, xgoal, ygoal);
    bool arrived = true;
    float nx = xgoal, ny = ygoal;
    if (!(d <= stepSize)) {
        nx = x + stepSize * (xgoal - x) / d;
        ny = y + stepSize * (ygoal - y) / d;
        arrived = false;
    }
    if (Blocked(this, target, checkAll, nx, ny)) return arrived;
    SetDirection(MotionPlanning_Direction(x, y, nx, ny));
    SetPosition(nx, ny);
    return arrived;
}

bool CInstance::MpLinearPath(MotionPlanPath* path, int32_t target, bool checkAll, float xgoal, float ygoal,
                             float stepSize) {
    // Mended: a goal or a place that is not a finite number made every step
    // "move" to NaN, so the path grew without end.
    if (path == nullptr || !(stepSize > 0.0f) || !Finite(xgoal, ygoal) || !Finite(x, y)) return false;
    SavedPlace saved(this);
    path->Restart();
    // Mended: the walk had no bound (see kMaxLinearPathSteps).
    for (int32_t steps = 0; steps < kMaxLinearPathSteps; ++steps) {
        path->AddPoint(x, y, 100.0f);
        const float ox = x, oy = y;
        if (MpLinearStep(target, checkAll, xgoal, ygoal, stepSize)) {
            path->AddPoint(xgoal, ygoal, 100.0f);
            return true;
        }
        if ((x == ox && y == oy) || !Finite(x, y)) return false;
    }
    return false;
}

bool CInstance::MpPotentialTry(int32_t target, bool checkAll, float dir, float stepSize) {
    float turn = std::fabs(Normalised(dir) - Normalised(direction));
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > g_Potential.maxRotation) return false;
    const float c = std::cos(MotionPlanningRadians(dir)), s = std::sin(MotionPlanningRadians(dir));
    if (Blocked(this, target, checkAll, x + c * g_Potential.ahead * stepSize, y - s * g_Potential.ahead * stepSize))
        return false;
    const float nx = x + c * stepSize, ny = y - s * stepSize;
    if (Blocked(this, target, checkAll, nx, ny)) return false;
    SetDirection(dir);
    SetPosition(nx, ny);
    return true;
}

bool CInstance::MpPotentialStep(int32_t target, bool checkAll, float xgoal, float ygoal, float stepSize) {
    if (x == xgoal && y == ygoal) return true;
    // Mended: such a goal or step size tested places (and moved the instance)
    // at NaN.
    if (!Steppable(x, y, xgoal, ygoal, stepSize)) return false;
    if (Distance(x, y, xgoal, ygoal) <= stepSize) {
        if (Blocked(this, target, checkAll, xgoal, ygoal)) return true;
        SetDirection(MotionPlanning_Direction(x, y, xgoal, ygoal));
        SetPosition(xgoal, ygoal);
        return true;
    }
    const float goal = MotionPlanning_Direction(x, y, xgoal, ygoal);
    for (float s = 0.0f; s < 180.0f; s += g_Potential.rotationStep) {
        if (MpPotentialTry(target, checkAll, goal - s, stepSize)) return false;
        if (MpPotentialTry(target, checkAll, goal + s, stepSize)) return false;
    }
    if (g_Potential.rotateOnSpot) SetDirection(direction + g_Potential.maxRotation);
    return false;
}

bool CInstance::MpPotentialPath(MotionPlanPath* path, int32_t target, bool checkAll, float xgoal, float ygoal,
                                float stepSize, float factor) {
    // Mended: with a goal, a place or a factor that is not a finite number
    // the length limit never stopped the walk.
    if (path == nullptr || !(stepSize > 0.0f) || !(factor >= 1.0f) || !std::isfinite(factor) ||
        !Finite(xgoal, ygoal) || !Finite(x, y))
        return false;
    const float limit = Distance(x, y, xgoal, ygoal) * factor;
    SavedPlace saved(this);
    path->Restart();
    path->AddPoint(x, y, 100.0f);
    float before = path->Length();
    int32_t idle = 0;
    // Mended: the walk had no bound (see kMaxPotentialPathSteps).
    for (int32_t steps = 0; steps < kMaxPotentialPathSteps; ++steps) {
        if (MpPotentialStep(target, checkAll, xgoal, ygoal, stepSize)) {
            path->AddPoint(xgoal, ygoal, 100.0f);
            return true;
        }
        path->AddPoint(x, y, 100.0f);
        const float length = path->Length();
        if (length > limit) return false;
        idle = length != before ? 0 : idle + 1;
        if (idle > kIdleSteps) return false;
        before = length;
    }
    return false;
}
