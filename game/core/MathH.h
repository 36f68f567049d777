#pragma once
// Range mapping used by gameplay tuning: value in [inMin, inMax] mapped onto [outMin, outMax].

#include <algorithm>

struct MathH {
    // outMin + (outMax - outMin) * clamp((value - inMin) / (inMax - inMin), 0, 1). Either range may run
    // backwards. An empty input range (inMin == inMax) is a step: outMin below inMin, outMax from it on.
    static float LerpWithCrop(float value, float inMin, float inMax, float outMin, float outMax) {
        if (inMin == inMax) return value < inMin ? outMin : outMax;
        return outMin + (outMax - outMin) * std::clamp((value - inMin) / (inMax - inMin), 0.0f, 1.0f);
    }

    // The same line without the clamp: extrapolates outside the input range. An empty input range is the
    // same step as LerpWithCrop, since the line would be vertical.
    static float LerpNonCrop(float value, float inMin, float inMax, float outMin, float outMax) {
        if (inMin == inMax) return value < inMin ? outMin : outMax;
        return outMin + (outMax - outMin) * ((value - inMin) / (inMax - inMin));
    }
};
