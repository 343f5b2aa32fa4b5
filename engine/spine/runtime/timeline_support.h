// Private helpers shared by the timeline sources: the angle wrap, the test
// for a time before the first key, and the step between two keyed frames of a
// fixed-size record timeline.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/spine/runtime/animation.h"

namespace spine_timeline {

// Maps an angle in degrees into -180..180: r / 360 in single precision, the
// subtraction from 16384.5 in double precision, cut toward zero.
inline float WrapDegrees(float r) {
    const float turns = r / 360.0f;
    const double shifted = 16384.499999999996 - static_cast<double>(turns);
    // Mended: an angle of more than about 7.7e11 degrees (or not a number)
    // overflowed the whole-turn count; such angles count their turns in
    // double precision.
    if (!(shifted > -2147483648.0 && shifted < 2147483647.0)) {
        return r - static_cast<float>((16384.0 - std::trunc(shifted)) * 360.0);
    }
    const int32_t whole = static_cast<int32_t>(shifted);
    return r - static_cast<float>(16384 - whole) * 360.0f;
}

// Whether a time lies before a timeline's first key. A time that is not a
// number counts as before it: every other time is then either before the
// first key, at or after the last, or between two keys, which is where a
// frame search answers inside the keys. Mended: tested as "time < first
// key", a time that is not a number passed both end tests, and a one-key
// timeline searched past its keys.
inline bool BeforeFirstKey(float time, float firstKeyTime) { return !(time >= firstKeyTime); }

// Where a time falls inside the keyed range of a record timeline with n
// floats per frame: the next frame's offset and the eased fraction from the
// previous frame (at frame - n) to it.
struct FrameStep {
    int32_t frame;
    float percent;
};

inline FrameStep FindFrameStep(const BaseTimeline* self, float time, int32_t n) {
    const float* frames = self->frames;
    const int32_t frame = Timeline_BinarySearch(frames, self->framesCount, time, n);
    const float frameTime = frames[frame];
    const float percent =
        CurveTimeline_GetCurvePercent(self, frame / n - 1, 1 - (time - frameTime) / (frames[frame - n] - frameTime));
    return {frame, percent};
}

inline float Sign(float t) { return t < 0 ? -1.0f : (t > 0 ? 1.0f : 0.0f); }

}  // namespace spine_timeline
