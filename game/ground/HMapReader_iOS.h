#pragma once
// The slot for a platform-specific reader. This one declines at Setup, so the manager never picks it.

#include "game/ground/HMapReader.h"

class HMapReader_iOS : public HMapReader {
public:
    bool Setup() override { return false; }
    void ReadHMap() override {}
    float GetHeight(int, int) const override { return 0.0f; }
    void FillBuffers() override {}
};
