/*
 * Turns sound recipes into 16-bit sample lists and wraps samples in the bytes of a WAV file. An
 * effect is one wave whose frequency slides linearly across its length under an attack and release
 * envelope. A music loop plays each chord for a fixed time, repeated, with a short fade at both
 * ends of every chord. The Noise generator is seeded per call, so the same recipe and seed always
 * give the same samples. NoteFrequency turns note names into the Hz values a chord list holds.
 */
#include "tools/gamepack/sources/synth.h"

#include <algorithm>
#include <cmath>

namespace gamepack::src {

namespace {

constexpr double kPi = 3.14159265358979323846;

// xorshift32: the same numbers on every platform.
struct Noise {
    uint32_t state;
    // A zero state would make xorshift answer zero forever, so a zero seed is swapped for a fixed
    // nonzero one.
    explicit Noise(uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto about -1..1: 0 gives -1 and 0xFFFFFFFF gives just under 1.
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// One sample of a wave at phase p (cycles; the fraction is what matters).
double WaveAt(Wave w, double p, Noise& noise) {
    // Only the fraction of the cycle counts; for p = 2.25, f = 0.25 gives sine 1, square 1,
    // triangle 0 and saw -0.5.
    const double f = p - std::floor(p);
    switch (w) {
        case Wave::Sine: return std::sin(2.0 * kPi * f);
        case Wave::Square: return f < 0.5 ? 1.0 : -1.0;
        // Rises from -1 at f = 0 to 1 at f = 0.5, then falls back to -1 at f = 1.
        case Wave::Triangle: return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
        case Wave::Saw: return 2.0 * f - 1.0;
        case Wave::Noise: return noise.Next();
    }
    return 0.0;
}

// Linear attack to 1, hold, linear release to 0 over `length` seconds.
double Envelope(double t, double length, double attack, double release) {
    double e = 1.0;
    if (attack > 0.0 && t < attack) e = t / attack;
    // The release ramp reaches 0 at `length`; taking the min with the attack value keeps short
    // sounds from jumping up when the two ramps overlap.
    if (release > 0.0 && t > length - release) e = std::min(e, std::max(0.0, (length - t) / release));
    return e;
}

int16_t ToSample(double v) {
    // Clamping before scaling keeps loud sums from wrapping; -1 becomes -32767, so -32768 is never
    // produced.
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    // Little-endian, low half first, as RIFF needs.
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<int16_t> SynthesiseEffect(const EffectRecipe& r, uint32_t seed) {
    // For example, 0.1 s at 22050 Hz gives 2205 samples.
    const auto n = static_cast<size_t>(std::lround(r.duration * kSampleRate));
    std::vector<int16_t> out(n);
    Noise noise(seed);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Sweeps linearly from `frequency` at the first sample to `frequencyEnd` at the last; a
        // one-sample sound uses the start frequency and avoids dividing by zero.
        const double f = r.frequency + (r.frequencyEnd - r.frequency) * (n > 1 ? static_cast<double>(i) / (n - 1) : 0.0);
        out[i] = ToSample(r.gain * Envelope(t, r.duration, r.attack, r.release) * WaveAt(r.wave, phase, noise));
        // The phase is summed step by step rather than taken as f * t, so the wave stays
        // continuous while the frequency changes.
        phase += f / kSampleRate;
    }
    return out;
}

std::vector<int16_t> SynthesiseMusic(const MusicRecipe& r, uint32_t seed) {
    const auto perChord = static_cast<size_t>(std::lround(r.chordSeconds * kSampleRate));
    std::vector<int16_t> out;
    // The reservation counts at least one pass, but the loop below produces nothing when repeats
    // is zero or less.
    out.reserve(perChord * r.chords.size() * static_cast<size_t>(std::max(1, r.repeats)));
    Noise noise(seed);
    // A short fade at both ends of every chord keeps the joins click-free,
    // the loop's own join included.
    const double fade = std::min(0.01, r.chordSeconds / 4.0);
    for (int32_t rep = 0; rep < r.repeats; ++rep)
        for (const std::vector<double>& chord : r.chords) {
            // Dividing the gain by the number of notes keeps the summed notes within the gain.
            const double level = r.gain / static_cast<double>(chord.size());
            for (size_t i = 0; i < perChord; ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                double v = 0.0;
                // Each note's phase is hz * t from the chord's start, so every chord begins at
                // phase 0.
                for (double hz : chord) v += WaveAt(r.wave, hz * t, noise);
                out.push_back(ToSample(level * Envelope(t, r.chordSeconds, fade, fade) * v));
            }
        }
    return out;
}

std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, int32_t sampleRate) {
    std::vector<uint8_t> out;
    // Two bytes per mono 16-bit sample.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data header, plus the data.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    // Byte rate: samples per second times 2 bytes per sample.
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);   // block align
    Put16(out, 16);  // bits
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

bool NoteFrequency(const std::string& note, double* hz) {
    // Indexed by letter minus 'A'.
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note.size() > 3 || note[0] < 'A' || note[0] > 'G') return false;
    int semitone = kSemitone[note[0] - 'A'];
    size_t at = 1;
    if (note[at] == '#') {
        ++semitone;
        ++at;
    } else if (note[at] == 'b') {
        --semitone;
        ++at;
    }
    // Exactly one octave digit must follow the letter and any accidental.
    if (at + 1 != note.size() || note[at] < '0' || note[at] > '8') return false;
    const int octave = note[at] - '0';
    // For example, "Bb2" gives semitone 10 and midi 46, about 116.5 Hz; "Cb4" gives midi 59, the
    // same pitch as B3.
    const int midi = 12 * (octave + 1) + semitone;  // C4 = 60, A4 = 69
    *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

}  // namespace gamepack::src
