/*
 * Checks the library's easing curves against formulas of the test's own. EaseValue is sampled at
 * fixed points of progress and compared with a table that pairs each Ease with a name and a
 * double-precision function. Since that table could itself be wrong, a second test pins a few
 * results to literal numbers, and a third covers progress outside 0..1. The table is built on
 * first use and then shared read-only, so the tests can run in any order.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using engine::Ease;
using engine::EaseValue;

namespace {

// Reference curves in their closed forms (written independently of the library's code).
constexpr double PI = std::numbers::pi;
// C1 scales the square term of the Back curves and so sets how far they swing past the ends.
// InBack at 0.5 gives 2.70158 / 8 - 1.70158 / 4 = -0.0876975.
constexpr double C1 = 1.70158;
constexpr double C2 = C1 * 1.525;
constexpr double C3 = C1 + 1;
// C4 and C5 set the period of the Elastic sines. With x * 10 inside the sine, 2 * PI / 3 makes one
// wave last 0.3 of the progress; with x * 20, 2 * PI / 4.5 makes it 0.225.
constexpr double C4 = 2 * PI / 3;
constexpr double C5 = 2 * PI / 4.5;

// Four parabolas with the same curvature, split at 1, 2 and 2.5 over d1. As n1 is d1 squared, the
// pieces all reach 1 where they meet: the first gives n1 / (d1 * d1) = 1 at x = 1 / d1, and the
// next gives 0.25 + 0.75 there.
double OutBounce(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    // The parabola's lowest point is top, reached at x = centre / d1. For x = 0.5 the second piece
    // applies: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.015625 + 0.75 = 0.765625.
    auto arc = [&](double centre, double top) { return n1 * (x - centre / d1) * (x - centre / d1) + top; };
    if (x < 2 / d1) return arc(1.5, 0.75);
    if (x < 2.5 / d1) return arc(2.25, 0.9375);
    return arc(2.625, 0.984375);
}

struct EaseCase {
    Ease ease;
    const char* name;
    std::function<double(double)> f;
};

// Give each ease exactly one row when adding to the enum. The test compares just the number of
// rows with EASE_COUNT; the name is used in failure messages.
const std::vector<EaseCase>& Cases() {
    static const std::vector<EaseCase> cases = {
        {Ease::Linear, "Linear", [](double x) { return x; }},
        {Ease::InSine, "InSine", [](double x) { return 1 - std::cos(x * PI / 2); }},
        {Ease::OutSine, "OutSine", [](double x) { return std::sin(x * PI / 2); }},
        {Ease::InOutSine, "InOutSine", [](double x) { return -(std::cos(PI * x) - 1) / 2; }},
        {Ease::InQuad, "InQuad", [](double x) { return x * x; }},
        {Ease::OutQuad, "OutQuad", [](double x) { return 1 - (1 - x) * (1 - x); }},
        {Ease::InOutQuad, "InOutQuad",
         [](double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2; }},
        {Ease::InCubic, "InCubic", [](double x) { return x * x * x; }},
        {Ease::OutCubic, "OutCubic", [](double x) { return 1 - std::pow(1 - x, 3); }},
        {Ease::InOutCubic, "InOutCubic",
         [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }},
        {Ease::InQuart, "InQuart", [](double x) { return std::pow(x, 4); }},
        {Ease::OutQuart, "OutQuart", [](double x) { return 1 - std::pow(1 - x, 4); }},
        {Ease::InOutQuart, "InOutQuart",
         [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2; }},
        {Ease::InQuint, "InQuint", [](double x) { return std::pow(x, 5); }},
        {Ease::OutQuint, "OutQuint", [](double x) { return 1 - std::pow(1 - x, 5); }},
        {Ease::InOutQuint, "InOutQuint",
         [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2; }},
        {Ease::InExpo, "InExpo", [](double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); }},
        {Ease::OutExpo, "OutExpo", [](double x) { return x == 1 ? 1 : 1 - std::pow(2, -10 * x); }},
        {Ease::InOutExpo, "InOutExpo",
         [](double x) {
             // The ends are returned exactly because the powers do not quite reach them. At 0 the
             // formula would give 2^-10 / 2, about 0.0005, far outside the 1e-6 allowed at the
             // ends.
             if (x == 0 || x == 1) return x;
             return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
         }},
        {Ease::InCirc, "InCirc", [](double x) { return 1 - std::sqrt(1 - x * x); }},
        {Ease::OutCirc, "OutCirc", [](double x) { return std::sqrt(1 - (x - 1) * (x - 1)); }},
        {Ease::InOutCirc, "InOutCirc",
         [](double x) {
             // Splitting at the middle keeps both squares within 0..1, so neither root gets a
             // negative argument. Both halves give 0.5 at x = 0.5.
             return x < 0.5 ? (1 - std::sqrt(1 - std::pow(2 * x, 2))) / 2
                            : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
         }},
        {Ease::InElastic, "InElastic",
         [](double x) {
             // At 0 the bare formula would leave -2^-10 * sin(150 degrees), about -0.0005, instead
             // of 0.
             if (x == 0 || x == 1) return x;
             return -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * C4);
         }},
        {Ease::OutElastic, "OutElastic",
         [](double x) {
             // Here it is the far end that needs the exact value: at 1 the fading wave would still
             // add about 0.0005.
             if (x == 0 || x == 1) return x;
             return std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * C4) + 1;
         }},
        {Ease::InOutElastic, "InOutElastic",
         [](double x) {
             if (x == 0 || x == 1) return x;
             return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * C5)) / 2
                            : (std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * C5)) / 2 + 1;
         }},
        {Ease::InBack, "InBack", [](double x) { return C3 * x * x * x - C1 * x * x; }},
        {Ease::OutBack, "OutBack",
         [](double x) { return 1 + C3 * std::pow(x - 1, 3) + C1 * std::pow(x - 1, 2); }},
        {Ease::InOutBack, "InOutBack",
         [](double x) {
             // Each half is a Back curve squeezed into half the range. At x = 0.5 the C2 terms
             // cancel, leaving (-1 + 2) / 2 = 0.5, so the halves join whatever C2 is.
             return x < 0.5 ? (std::pow(2 * x, 2) * ((C2 + 1) * 2 * x - C2)) / 2
                            : (std::pow(2 * x - 2, 2) * ((C2 + 1) * (x * 2 - 2) + C2) + 2) / 2;
         }},
        {Ease::InBounce, "InBounce", [](double x) { return 1 - OutBounce(1 - x); }},
        {Ease::OutBounce, "OutBounce", [](double x) { return OutBounce(x); }},
        {Ease::InOutBounce, "InOutBounce",
         [](double x) { return x < 0.5 ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2; }},
    };
    return cases;
}

} // namespace

TEST(Ease, EveryEaseMatchesItsFormulaAndHitsBothEnds) {
    // Stops the test at once on a mismatch, so an ease added without a row here is reported
    // instead of being passed over.
    ASSERT_EQ(Cases().size(), static_cast<size_t>(engine::EASE_COUNT)) << "an ease has no reference formula";
    // The points cover both ends, the middle where the InOut curves switch formula, and each of
    // the four OutBounce pieces: 0.1 and 0.25, then 0.4 to 0.6, then 0.75 and 0.9, then 1.
    const float points[] = {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f};
    for (const EaseCase& c : Cases()) {
        for (float t : points) {
            // The formula gets the same float widened to double, so the rounding of 0.1f is shared
            // by both sides and the tolerance covers just the arithmetic.
            EXPECT_NEAR(EaseValue(c.ease, t), c.f(t), 1e-5) << c.name << " at " << t;
        }
        // The ends are held to a tighter bound than the curve between them, since a tween has to
        // land on its end value.
        EXPECT_NEAR(EaseValue(c.ease, 0.0f), 0.0f, 1e-6) << c.name;
        EXPECT_NEAR(EaseValue(c.ease, 1.0f), 1.0f, 1e-6) << c.name;
    }
}

TEST(Ease, KnownValuesOfTheOvershootingCurves) {
    // Anchors for the reference formulas themselves.
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 0.5f), 0.765625f, 1e-6);
    // InBack and OutBack mirror each other, so the two values add up to 1.
    EXPECT_NEAR(EaseValue(Ease::InBack, 0.5f), -0.0876975f, 1e-6);
    EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f), 1.0876975f, 1e-6);
    EXPECT_NEAR(EaseValue(Ease::InOutBack, 0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(EaseValue(Ease::OutElastic, 0.075f), 1.0f, 1e-6); // a zero of the sine: on the target
    EXPECT_NEAR(EaseValue(Ease::InOutElastic, 0.5f), 0.5f, 1e-6);
}

TEST(Ease, ProgressOutside0To1IsClamped) {
    // Compared with the curve's own value at 0, not a literal, so this tests the clamping alone.
    // Unclamped, OutBack at -0.5 would be about -4.29.
    EXPECT_EQ(EaseValue(Ease::OutBack, -0.5f), EaseValue(Ease::OutBack, 0.0f));
    // Without clamping the InElastic formula would give -2^5 * sin(150 degrees) = -16 here.
    EXPECT_EQ(EaseValue(Ease::InElastic, 1.5f), 1.0f);
    EXPECT_EQ(EaseValue(Ease::Linear, 2.0f), 1.0f);
}
