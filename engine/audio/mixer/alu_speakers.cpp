/*
 * Sets a device's speaker layout from its channel count and fills the panning table that
 * ALu_SourceGains indexes by horizontal direction. A mono device gets one front-centre speaker at
 * full gain in every entry; any other device gets left and right speakers, and each entry's angle
 * is shared between the two speakers around it with cosine and sine gains, so the summed power is
 * 1.
 */
#include <cmath>

#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/sample_format.h"

namespace zezurava {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Horizontal angle of panning entry p: 0 ahead, 128 right, 256 behind,
// 384 left.
double EntryAngle(int p) {
    // Each quarter maps 128 entries through atan, so entry 64 sits at 45 degrees; the angles run
    // from -180 to 180 degrees, with the last quarter from -90 up to 0.
    if (p < 128) return std::atan(static_cast<double>(p) / (128 - p));
    if (p < 256) return std::atan(static_cast<double>(p - 128) / (256 - p)) + kPi / 2;
    if (p < 384) return std::atan(static_cast<double>(p - 256) / (384 - p)) - kPi;
    return std::atan(static_cast<double>(p - 384) / (512 - p)) - kPi / 2;
}

}  // namespace

void ALu_InitSpeakers(ALCdevice_struct* device) {
    double angles[2];
    for (int& slot : device->speakerToChannel) slot = 0;
    if (ALu_FormatChannels(device->format) == 1) {
        device->speakerCount = 1;
        device->speakerToChannel[0] = 2;  // front centre
        angles[0] = 0.0;
    } else {
        device->speakerCount = 2;
        device->speakerToChannel[0] = 0;  // front left
        device->speakerToChannel[1] = 1;  // front right
        angles[0] = -kPi / 2;
        angles[1] = kPi / 2;
    }
    const int count = device->speakerCount;
    const int* map = device->speakerToChannel;
    for (int p = 0; p < kPanningEntries; ++p) {
        float* entry = device->panning[p];
        for (int s = 0; s < 9; ++s) entry[s] = 0.0f;
        if (count == 1) {
            entry[map[0]] = 1.0f;
            continue;
        }
        double theta = EntryAngle(p);
        bool placed = false;
        for (int s = 0; s + 1 < count; ++s) {
            // The front half between left (-90 degrees) and right (90 degrees) is panned here:
            // entry 0 at 0 degrees gives alpha 45 degrees, so both speakers get about 0.707.
            if (angles[s] <= theta && theta < angles[s + 1]) {
                double alpha = (kPi / 2) * (theta - angles[s]) / (angles[s + 1] - angles[s]);
                entry[map[s]] = static_cast<float>(std::cos(alpha));
                entry[map[s + 1]] = static_cast<float>(std::sin(alpha));
                placed = true;
                break;
            }
        }
        // Angles outside that span, behind the listener, cross the gap from right round the back
        // to left: 180 degrees gives alpha 45 degrees again, so sound from behind shares both
        // speakers.
        if (!placed) {
            const int last = count - 1;
            if (theta < angles[0]) theta += 2 * kPi;
            double alpha = (kPi / 2) * (theta - angles[last]) / (2 * kPi + angles[0] - angles[last]);
            entry[map[last]] = static_cast<float>(std::cos(alpha));
            entry[map[0]] = static_cast<float>(std::sin(alpha));
        }
    }
}

}  // namespace zezurava
