#pragma once
// A height map reader on a hand-made grid, for tests without a GPU: heights are set directly, and every
// call the manager makes is logged.

#include "game/ground/HMapReader.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

struct CpuHMapReader : HMapReader {
    std::array<float, C_WIDE * C_WIDE> heights;
    bool setupOk = true;
    std::string name = "cpu";
    std::vector<std::string>* log = nullptr; // "<name>.Setup", "<name>.Read", "<name>.Fill"

    CpuHMapReader() { heights.fill(H_BEFORE_READ); }

    float& At(int x, int y) { return heights[static_cast<size_t>(x + C_WIDE * y)]; }
    void Fill(float h) { heights.fill(h); }

    bool Setup() override {
        Log("Setup");
        return setupOk;
    }
    void ReadHMap() override { Log("Read"); }
    float GetHeight(int x, int y) const override { return heights[static_cast<size_t>(x + C_WIDE * y)]; }
    void FillBuffers() override { Log("Fill"); }

private:
    void Log(const char* what) {
        if (log) log->push_back(name + "." + what);
    }
};
