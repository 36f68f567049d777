#pragma once
// Easing curves of the tweening library.
// Layering: engine/tween includes engine/core, glm and the standard library only; never game/.

namespace engine {

// The standard Penner curves. Back overshoots by 1.70158; Elastic uses amplitude 1 and period 0.3 (0.45 for
// InOutElastic, as in Penner's original).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Number of Ease values (for tables and loops over all eases).
inline constexpr int EASE_COUNT = static_cast<int>(Ease::InOutBounce) + 1;

// Eased progress for a linear progress t in 0..1 (clamped). 0 maps to 0 and 1 to 1; Back and Elastic leave
// 0..1 in between.
float EaseValue(Ease ease, float t);

} // namespace engine
