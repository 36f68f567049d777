#pragma once
// A reader copies the ground height texture of the graphics side into the CPU height map: 64 x 64 floats,
// column x and row y at index x + 64 * y, true heights in world units (the stored 0.05 offset removed).
// HMapReaderM picks one reader at start and asks it for one read per refresh of the height texture.

#include "engine/core/Component.h"

class HMapReader : public engine::Component {
public:
    static constexpr int C_WIDE = 64;
    // What every element reads until the first read-back has landed.
    static constexpr float H_BEFORE_READ = 0.065f;

    // Prepares the reader; false when the device cannot use it.
    virtual bool Setup() = 0;
    // Starts one read of the current height texture.
    virtual void ReadHMap() = 0;
    // Height at column x, row y, both 0..63 (the manager clamps them).
    virtual float GetHeight(int x, int y) const = 0;
    // Makes the next GetHeight answers show the newest height texture, whatever the reader's latency.
    virtual void FillBuffers() = 0;
};
