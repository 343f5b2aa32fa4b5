/*
 * Trains a self-organising net of kNetSize colour neurons on a sample of 32-bit pixels to pick a
 * palette, then finds the nearest palette entry for a colour. The leading kSpecials neurons are
 * fixed (black, white and a background slot) and never trained. The rest start on a grey ramp, and
 * each sample pulls its winner and that winner's neighbours toward it, with a step size and radius
 * that shrink as training goes on. The calls must come in order: NeuQuant_Learn fills network and
 * colourMap, NeuQuant_BuildIndex sorts colourMap by green and fills greenIndex, and only then can
 * NeuQuant_Search answer.
 */
#include "engine/gfx/gif/neu_quant.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kNetSize = NeuQuant::kNetSize;
constexpr int kSpecials = NeuQuant::kSpecials;
// Setup makes this neuron black, like neuron 0.
constexpr int kBackground = 2;
constexpr int kCutNetSize = kNetSize - kSpecials;
constexpr int kHighestPosition = kNetSize - 1;
// Alpha and the radius decay once every samples / kCycles samples, so about 100 times per run.
constexpr int kCycles = 100;
// One pixel in 30 is sampled: 300000 pixels give 10000 samples, decaying every 100.
constexpr int kSampleFactor = 30;
constexpr int kInitialRadius = 32;
constexpr int kRadiusBiasShift = 6;
// The radius is kept with 6 fraction bits: an initial radius of 32 is stored as 2048.
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kInitialBiasRadius = kInitialRadius * kRadiusBias;
constexpr int kRadiusDecrement = 30;
// Alpha is scaled by 1024, so alpha / kInitialAlpha starts at 1 and the first winner lands exactly
// on its sample.
constexpr double kInitialAlpha = 1 << 10;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;
// Learn takes the first of the first three primes that does not divide the pixel count, or 503
// when all three do, so consecutive samples land far apart.
constexpr int kPrimes[4] = {499, 491, 487, 503};

void Setup(NeuQuant& q) {
    for (int c = 0; c < 3; ++c) {
        q.network[0][c] = 0.0;
        q.network[1][c] = 255.0;
        q.network[kBackground][c] = 0.0;
    }
    for (int i = 0; i < kCutNetSize; ++i) {
        // With kCutNetSize ordinary neurons, neuron i + kSpecials starts at grey i * 255 /
        // kCutNetSize, from 0 up to just below 255.
        const double grey = i * 255.0 / kCutNetSize;
        for (int c = 0; c < 3; ++c) q.network[i + kSpecials][c] = grey;
    }
    for (int i = 0; i < kNetSize; ++i) {
        q.frequency[i] = 1.0 / kNetSize;
        q.bias[i] = 0.0;
    }
}

// A sample that equals a special neuron exactly is claimed by it and trains nothing.
int SpecialFind(const NeuQuant& q, double b, double g, double r) {
    for (int i = 0; i < kSpecials; ++i) {
        if (q.network[i][0] == b && q.network[i][1] == g && q.network[i][2] == r) return i;
    }
    return -1;
}

// The best neuron by biased distance among the ordinary ones; moves the
// frequencies and biases on.
int Contest(NeuQuant& q, double b, double g, double r) {
    // Distances are summed absolute differences per channel. The plain winner gains frequency and
    // loses bias, while every ordinary neuron's frequency decays. The biased winner is returned,
    // so neurons that rarely win get pulled in.
    double bestDistance = 1e30, bestBiasDistance = 1e30;
    int best = -1, bestBias = -1;
    for (int i = kSpecials; i < kNetSize; ++i) {
        const double* n = q.network[i];
        const double distance = std::fabs(n[0] - b) + std::fabs(n[1] - g) + std::fabs(n[2] - r);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
        const double biasDistance = distance - q.bias[i];
        if (biasDistance < bestBiasDistance) {
            bestBiasDistance = biasDistance;
            bestBias = i;
        }
        q.frequency[i] -= kBeta * q.frequency[i];
        q.bias[i] += kBetaGamma * q.frequency[i];
    }
    q.frequency[best] += kBeta;
    q.bias[best] -= kBetaGamma;
    return bestBias;
}

void AlterSingle(NeuQuant& q, double a, int i, double b, double g, double r) {
    double* n = q.network[i];
    n[0] -= a * (n[0] - b);
    n[1] -= a * (n[1] - g);
    n[2] -= a * (n[2] - r);
}

void AlterNeighbours(NeuQuant& q, const double* radiusPower, int radius, int i, double b, double g, double r) {
    int low = i - radius;
    // The bounds are exclusive and low never drops below kSpecials - 1, so special neurons are
    // never moved as neighbours. Each neighbour at distance m uses radiusPower[m], and m stays
    // below radius.
    if (low < kSpecials - 1) low = kSpecials - 1;
    int high = i + radius;
    if (high > kNetSize) high = kNetSize;
    int j = i + 1, k = i - 1, m = 1;
    while (j < high || k > low) {
        const double a = radiusPower[m++];
        if (j < high) AlterSingle(q, a, j++, b, g, r);
        if (k > low) AlterSingle(q, a, k--, b, g, r);
    }
}

// Weights fall off as (radius² - i²) / radius² times alpha / 1024. For example, radius 32 at i =
// 16 gives 0.75 of the current alpha.
void RadiusPowers(double* out, int radius, double alpha) {
    for (int i = 0; i < radius; ++i) {
        out[i] = alpha * static_cast<double>(radius * radius - i * i) / static_cast<double>(radius * radius) /
                 kInitialAlpha;
    }
}

}  // namespace

void NeuQuant_Learn(NeuQuant& q, const uint32_t* pixels, int32_t count) {
    Setup(q);
    if (pixels != nullptr && count > 0) {
        int step = kPrimes[3];
        for (int p = 0; p < 3; ++p) {
            if (count % kPrimes[p] != 0) {
                step = kPrimes[p];
                break;
            }
        }
        // Fewer than 30 pixels give 0 samples: no training, and the net keeps its Setup colours.
        const int32_t samples = count / kSampleFactor;
        int32_t delta = samples / kCycles;
        if (delta == 0) delta = 1;
        // 30 + 29 / 3 = 39 in integer arithmetic, so each decay removes 1/39 of alpha.
        const int alphaDecrement = 30 + (kSampleFactor - 1) / 3;
        double alpha = kInitialAlpha;
        int biasRadius = kInitialBiasRadius;
        int radius = biasRadius >> kRadiusBiasShift;
        // A radius of 1 counts as 0, so no neighbours move and AlterNeighbours is skipped.
        if (radius <= 1) radius = 0;
        double radiusPower[kInitialRadius + 1] = {};
        RadiusPowers(radiusPower, radius, alpha);
        // The walk through the pixels stays inside them whatever their count:
        // a step longer than the picture wraps by the remainder.
        const int64_t wrappedStep = step % count;
        // For example, with 100 pixels the step is 499 and wrappedStep is 99. A position below
        // count plus a step below count needs at most one subtraction to stay in range.
        int64_t position = 0;
        for (int32_t i = 0; i < samples;) {
            const uint32_t pixel = pixels[position];
            // Red is read from bits 0-7, green from 8-15 and blue from 16-23; bits 24-31 are
            // ignored.
            const double r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
            int j = SpecialFind(q, b, g, r);
            if (j < 0) j = Contest(q, b, g, r);
            // A sample claimed by a special neuron moves nothing.
            if (j >= kSpecials) {
                AlterSingle(q, alpha / kInitialAlpha, j, b, g, r);
                if (radius > 0) AlterNeighbours(q, radiusPower, radius, j, b, g, r);
            }
            position += wrappedStep;
            if (position >= count) position -= count;
            ++i;
            if (i % delta == 0) {
                alpha -= alpha / alphaDecrement;
                biasRadius -= biasRadius / kRadiusDecrement;
                radius = biasRadius >> kRadiusBiasShift;
                if (radius <= 1) radius = 0;
                RadiusPowers(radiusPower, radius, alpha);
            }
        }
    }
    // Rounds to the nearest integer and clamps to 0..255. Column 3 keeps the neuron's own index,
    // so after sorting Search still returns a network index.
    for (int i = 0; i < kNetSize; ++i) {
        for (int c = 0; c < 3; ++c) {
            int v = static_cast<int>(q.network[i][c] + 0.5);
            if (v < 0) v = 0;
            if (v > 255) v = 255;
            q.network[i][c] = v;
            q.colourMap[i][c] = v;
        }
        q.colourMap[i][3] = i;
    }
}

// Sorts colourMap by green with a selection sort. greenIndex[g] gets the midpoint of the run of
// entries with green g, and green values that fall between runs point to the start of the next
// run.
void NeuQuant_BuildIndex(NeuQuant& q) {
    int previous = 0, start = 0;
    for (int i = 0; i < kNetSize; ++i) {
        int smallest = i;
        int smallValue = q.colourMap[i][1];
        for (int j = i + 1; j < kNetSize; ++j) {
            if (q.colourMap[j][1] < smallValue) {
                smallest = j;
                smallValue = q.colourMap[j][1];
            }
        }
        if (smallest != i) {
            for (int c = 0; c < 4; ++c) std::swap(q.colourMap[i][c], q.colourMap[smallest][c]);
        }
        if (smallValue != previous) {
            q.greenIndex[previous] = (start + i) >> 1;
            for (int j = previous + 1; j < smallValue; ++j) q.greenIndex[j] = i;
            previous = smallValue;
            start = i;
        }
    }
    // Closes the last run and sends every higher green to the final entry.
    q.greenIndex[previous] = (start + kHighestPosition) >> 1;
    for (int j = previous + 1; j < 256; ++j) q.greenIndex[j] = kHighestPosition;
}

// Walks up and down from greenIndex[g] and picks the entry with the smallest summed absolute
// channel difference. The starting best of 1000 is above the largest possible sum of 765, so any
// entry can win. Returns the original neuron index, or 0 if none was found.
int32_t NeuQuant_Search(const NeuQuant& q, int32_t b, int32_t g, int32_t r) {
    // Only green is masked to index greenIndex; b and r are used as given.
    g &= 0xFF;
    int bestDistance = 1000, best = -1;
    int i = q.greenIndex[g], j = i - 1;
    while (i < kNetSize || j >= 0) {
        if (i < kNetSize) {
            const int32_t* p = q.colourMap[i];
            int distance = p[1] - g;
            if (distance >= bestDistance) {
                // colourMap is sorted by green, so once the green gap alone reaches the best
                // distance, nothing further up can win.
                i = kNetSize;
            } else {
                ++i;
                if (distance < 0) distance = -distance;
                distance += std::abs(p[0] - b);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - r);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = p[3];
                    }
                }
            }
        }
        if (j >= 0) {
            const int32_t* p = q.colourMap[j];
            int distance = g - p[1];
            if (distance >= bestDistance) {
                // The same cut-off going down.
                j = -1;
            } else {
                --j;
                if (distance < 0) distance = -distance;
                distance += std::abs(p[0] - b);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - r);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = p[3];
                    }
                }
            }
        }
    }
    return best < 0 ? 0 : best;
}
