// The straight and potential-field planners: an instance steps toward a goal
// point, going straight and stopping where the next place is blocked, or
// turning away from what blocks it. The path forms run the steps from the
// instance's place, record the places into a path and put the instance back.
//
// "Blocked" at a place: with target -3 (all), meeting any instance when
// `checkAll` is set, else meeting a solid one; with an object or instance
// target, meeting an instance of it.
#pragma once

#include <cstdint>

// What a path form records into; the path area hands in its paths this way.
class MotionPlanPath {
public:
    // No points, straight and open.
    virtual void Restart() = 0;
    virtual void AddPoint(float x, float y, float speed) = 0;
    // The length of the path as recorded so far.
    virtual float Length() const = 0;

protected:
    ~MotionPlanPath() = default;
};

// The potential-field settings, one set for the whole game.
struct PotentialSettings {
    float maxRotation = 30.0f;  // degrees the direction may turn in one step
    float rotationStep = 10.0f;  // degrees between two directions tried
    float ahead = 3.0f;  // steps ahead a direction must be free
    bool rotateOnSpot = true;  // turn by maxRotation when no direction works
};

const PotentialSettings& MotionPlanning_PotentialSettings();
// mp_potential_settings: each number at least 1.
void MotionPlanning_SetPotentialSettings(float maxRotation, float rotationStep, float ahead, bool rotateOnSpot);
void MotionPlanning_ResetPotentialSettings();

// The direction from (x, y) toward (tx, ty) in degrees (0 right, 90 up);
// 0 when the points are the same.
float MotionPlanning_Direction(float x, float y, float tx, float ty);
