/*
 * Keeps the single generator state of the process: sixteen words, a position and the last seed.
 * Random_Seed refills the words and Random_Next steps them. Every other draw shapes one
 * Random_Next result.
 */
#include "engine/foundation/random.h"

#include <array>

namespace {

struct RandomState {
    std::array<uint32_t, 16> words;
    uint32_t position;
    int32_t lastSeed;
    bool oldVersion;
};

// Each word is one step of a linear congruential sequence started at the seed and kept to 31 bits.
// constexpr lets the seed-0 state below be built as a constant.
constexpr std::array<uint32_t, 16> SeedWords(int32_t seed) {
    std::array<uint32_t, 16> w{};
    uint32_t x = static_cast<uint32_t>(seed);
    for (auto& word : w) {
        x = x * 214013u + 2531011u;
        // Arithmetic shift of the signed product: the sign reaches bits 16..30.
        x = static_cast<uint32_t>(static_cast<int32_t>(x) >> 16) & 0x7FFFFFFFu;
        word = x;
    }
    return w;
}

// Seeded with 0 from the start, so draws are deterministic before the game
// seeds the generator itself.
RandomState g_Random = {SeedWords(0), 0, 0, false};

}  // namespace

int32_t Random_Seed(int32_t seed) {
    g_Random.lastSeed = seed;
    g_Random.words = SeedWords(seed);
    g_Random.position = 0;
    return g_Random.lastSeed;
}

int32_t Random_GetSeed() { return g_Random.lastSeed; }

uint32_t Random_Next() {
    auto& s = g_Random.words;
    uint32_t i = g_Random.position;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = b ^ c;
    s[i] = a;
    // The old-version flag changes only this mask word.
    const uint32_t mask = g_Random.oldVersion ? 0xDA442D20u : 0xDA442D24u;
    const uint32_t d = a ^ ((a << 5) & mask);
    // The position moves back one word per step (15 is -1 modulo 16), wrapping from 0 to 15.
    i = (i + 15) & 15;
    g_Random.position = i;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    // The answer is the word just written at the new position.
    return s[i];
}

// The top bit is cleared, giving 0..2^31 - 1.
uint32_t Random_Next31() { return Random_Next() & 0x7FFFFFFFu; }

double Random_Real(double x) {
    // Scaling by 2^-32 keeps the result below 1: the largest draw gives 1 - 2^-32.
    const double r = static_cast<double>(Random_Next()) * (1.0 / 4294967296.0);
    return x == 1.0 ? r : r * x;
}

int32_t Random_Int(int32_t n) {
    if (n == 0) return 0;
    // The magnitude is taken unsigned so that n = INT32_MIN works (m = 2^31). n = -6 gives 0..5,
    // the same as 6.
    const uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return static_cast<int32_t>(Random_Next() % m);
}

void Random_SetOldVersion(bool old) { g_Random.oldVersion = old; }

bool Random_GetOldVersion() { return g_Random.oldVersion; }
