#pragma once
// The game's pseudo-random numbers: one generator, seeded once at start (from --seed for reproducible runs).

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(uint32_t seed) { Gen().seed(seed); }
    // Uniform in [min, max].
    static float Range(float min, float max) {
        return std::uniform_real_distribution<float>(min, max)(Gen());
    }
    // Uniform in [min, max) like an index range; min when the range is empty.
    static int RangeInt(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Gen());
    }
    static float Value() { return Range(0.0f, 1.0f); }
    static std::mt19937& Gen() {
        static std::mt19937 gen(12345u);
        return gen;
    }
};

} // namespace engine
