/*
 * Turns linear progress into eased progress: EaseValue clamps t, then one switch case picks the
 * formula, either written in place or taken from a helper above it. Several helpers leave the
 * clamping to EaseValue, so they count on t being in 0..1. The only state is the name table, which
 * is registered while static variables are initialised. A new Ease value needs a row in that table
 * and a case in the switch; without the case it moves linearly.
 */
#include "engine/tween/Ease.h"

#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Content writes eases by name ("EaseShow": "OutCubic").
const bool s_easeNames = RegisterEnum<Ease>({{"Linear", Ease::Linear},
                                             {"InSine", Ease::InSine},
                                             {"OutSine", Ease::OutSine},
                                             {"InOutSine", Ease::InOutSine},
                                             {"InQuad", Ease::InQuad},
                                             {"OutQuad", Ease::OutQuad},
                                             {"InOutQuad", Ease::InOutQuad},
                                             {"InCubic", Ease::InCubic},
                                             {"OutCubic", Ease::OutCubic},
                                             {"InOutCubic", Ease::InOutCubic},
                                             {"InQuart", Ease::InQuart},
                                             {"OutQuart", Ease::OutQuart},
                                             {"InOutQuart", Ease::InOutQuart},
                                             {"InQuint", Ease::InQuint},
                                             {"OutQuint", Ease::OutQuint},
                                             {"InOutQuint", Ease::InOutQuint},
                                             {"InExpo", Ease::InExpo},
                                             {"OutExpo", Ease::OutExpo},
                                             {"InOutExpo", Ease::InOutExpo},
                                             {"InCirc", Ease::InCirc},
                                             {"OutCirc", Ease::OutCirc},
                                             {"InOutCirc", Ease::InOutCirc},
                                             {"InElastic", Ease::InElastic},
                                             {"OutElastic", Ease::OutElastic},
                                             {"InOutElastic", Ease::InOutElastic},
                                             {"InBack", Ease::InBack},
                                             {"OutBack", Ease::OutBack},
                                             {"InOutBack", Ease::InOutBack},
                                             {"InBounce", Ease::InBounce},
                                             {"OutBounce", Ease::OutBounce},
                                             {"InOutBounce", Ease::InOutBounce}});

constexpr float PI = std::numbers::pi_v<float>;
constexpr float BACK = 1.70158f;
// About 2.595. InOutBack draws each half at half height, so its constant must be larger to keep
// the same overshoot: this one dips by about 0.2, halved to 0.1, which is what BACK gives InBack
// at full height.
constexpr float BACK_IN_OUT = BACK * 1.525f;
constexpr float ELASTIC_PERIOD = 0.3f;
constexpr float ELASTIC_IN_OUT_PERIOD = 0.3f * 1.5f;

// Four parabolas with the same steepness, each shifted so that it touches 1 where it meets the
// next. Since n is d squared, the first reaches exactly 1 at t = 1/d; the second is centred on
// 1.5/d and half a unit to either side gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// With amplitude 1 the phase shift is a quarter period.
float InElastic(float t, float period) {
    // The ends are returned outright because the formula does not quite reach 0 at t = 0: it still
    // holds a swing scaled by 2^-10.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Near t = 1 the shifted angle is minus a quarter turn, so the sine is -1 and the leading
    // minus brings the curve to 1.
    const float s = period / 4.0f;
    t -= 1.0f;
    return -std::exp2(10.0f * t) * std::sin((t - s) * 2.0f * PI / period);
}

// InElastic turned by half a turn, equal to 1 - InElastic(1 - t, ELASTIC_PERIOD): it leaves 0 fast
// and swings around 1 with a fading amplitude.
float OutElastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float s = ELASTIC_PERIOD / 4.0f;
    return std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * PI / ELASTIC_PERIOD) + 1.0f;
}

float InOutElastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float p = ELASTIC_IN_OUT_PERIOD;
    const float s = p / 4.0f;
    // Maps 0..1 to -1..1, so 0.25 becomes -0.5. The swing grows up to the middle and fades after
    // it; both branches give 0.5 at 0.
    t = t * 2.0f - 1.0f;
    if (t < 0.0f) return -0.5f * std::exp2(10.0f * t) * std::sin((t - s) * 2.0f * PI / p);
    return 0.5f * std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * PI / p) + 1.0f;
}

// In/Out/InOut of a power curve t^n.
float InPow(float t, int n) {
    return std::pow(t, static_cast<float>(n));
}
float OutPow(float t, int n) {
    // The power curve mirrored in both axes: for n = 2, t = 0.5 gives 1 - 0.25 = 0.75.
    return 1.0f - std::pow(1.0f - t, static_cast<float>(n));
}
// Two half-size curves that meet at 0.5. For n = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float InOutPow(float t, int n) {
    if (t < 0.5f) return 0.5f * std::pow(2.0f * t, static_cast<float>(n));
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, static_cast<float>(n));
}

} // namespace

float EaseValue(Ease ease, float t) {
    // The circular curves depend on this: t = 1.2 would put a negative number under the square
    // root of InCirc.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * PI / 2.0f);
    case Ease::OutSine:
        return std::sin(t * PI / 2.0f);
    case Ease::InOutSine:
        return 0.5f * (1.0f - std::cos(PI * t));
    case Ease::InQuad:
        return InPow(t, 2);
    case Ease::OutQuad:
        return OutPow(t, 2);
    case Ease::InOutQuad:
        return InOutPow(t, 2);
    case Ease::InCubic:
        return InPow(t, 3);
    case Ease::OutCubic:
        return OutPow(t, 3);
    case Ease::InOutCubic:
        return InOutPow(t, 3);
    case Ease::InQuart:
        return InPow(t, 4);
    case Ease::OutQuart:
        return OutPow(t, 4);
    case Ease::InOutQuart:
        return InOutPow(t, 4);
    case Ease::InQuint:
        return InPow(t, 5);
    case Ease::OutQuint:
        return OutPow(t, 5);
    case Ease::InOutQuint:
        return InOutPow(t, 5);
    case Ease::InExpo:
        // Without the test, t = 0 would give 2^-10, about 0.001, and the value would start with a
        // small jump. OutExpo has the same gap at t = 1.
        return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo:
        return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
        return 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
        return 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
    case Ease::InElastic:
        return InElastic(t, ELASTIC_PERIOD);
    case Ease::OutElastic:
        return OutElastic(t);
    case Ease::InOutElastic:
        return InOutElastic(t);
    case Ease::InBack:
        // Negative until t is about 0.63, which is the pull back before the move: t = 0.5 gives
        // about -0.088.
        return t * t * ((BACK + 1.0f) * t - BACK);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return u * u * ((BACK + 1.0f) * u + BACK) + 1.0f;
    }
    case Ease::InOutBack: {
        float u = t * 2.0f;
        // u runs over 0..2. At u = 1 both halves give 0.5, so the join has no step.
        if (u < 1.0f) return 0.5f * (u * u * ((BACK_IN_OUT + 1.0f) * u - BACK_IN_OUT));
        u -= 2.0f;
        return 0.5f * (u * u * ((BACK_IN_OUT + 1.0f) * u + BACK_IN_OUT) + 2.0f);
    }
    case Ease::InBounce:
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half runs a whole bounce at double speed and half height: t = 0.25 uses
        // OutBounce(0.5), about 0.766, and gives about 0.117.
        if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
        return 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
    }
    // Reached only by a value that is not one of the enumerators, such as a cast integer.
    return t;
}

} // namespace engine
