// Sounds synthesised at pack time: short effects (one tone or noise under a
// linear envelope, optionally sweeping) and short music loops (chords played
// one after the other). The output is 16-bit mono PCM at kSampleRate, the
// same for the same recipe on every run (noise comes from a fixed seed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamepack::src {

constexpr int32_t kSampleRate = 22050;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct EffectRecipe {
    Wave wave = Wave::Sine;
    double duration = 0.1;  // seconds
    double frequency = 440.0, frequencyEnd = 440.0;
    double attack = 0.005, release = 0.05;  // seconds
    double gain = 0.5;                       // peak level, 0..1
};

struct MusicRecipe {
    Wave wave = Wave::Triangle;
    std::vector<std::vector<double>> chords;  // frequencies in Hz
    double chordSeconds = 0.5;
    int32_t repeats = 1;
    double gain = 0.5;
};

std::vector<int16_t> SynthesiseEffect(const EffectRecipe& r, uint32_t seed);
std::vector<int16_t> SynthesiseMusic(const MusicRecipe& r, uint32_t seed);

// A RIFF WAVE file of 16-bit mono samples.
std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, int32_t sampleRate = kSampleRate);

// "A4" = 440 Hz, "C4" middle C, sharps "F#3", flats "Bb2"; octaves 0..8.
// False when the text is not a note.
bool NoteFrequency(const std::string& note, double* hz);

}  // namespace gamepack::src
