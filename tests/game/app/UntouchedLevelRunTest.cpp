// Every shipped level, left untouched, is fair to a first-time player: the ball stands out (in a picture of
// the level as the player sees it, the ball's own pixels differ clearly in colour from the ground around it)
// and it is still alive two seconds after play begins, so nobody loses a ball before they can steer.

#include "RunGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int W = 360, H = 640;
// The ball is about 7 px across its radius at this size: its core, and a ring of ground around it.
constexpr float CORE_R = 3.0f, RING_IN = 11.0f, RING_OUT = 15.0f;
// Least colour distance (RGB, 0..255 a channel) between the ball's core and the ground around it.
constexpr float MIN_CONTRAST = 50.0f;
const int SHOT_FRAMES[] = {420, 450, 480};
// Play begins when the ball has appeared, near frame 480 on the shipped levels; the run lasts past 2 s of it.
constexpr int FRAMES = 700;
constexpr double GRACE_SECONDS = 2.0;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Mean colour of the pixels whose distance from (cx, cy) is in [r0, r1).
Rgb MeanIn(const stbi_uc* px, float cx, float cy, float r0, float r1) {
    Rgb sum;
    int n = 0;
    for (int y = static_cast<int>(cy - r1); y <= static_cast<int>(cy + r1); ++y) {
        for (int x = static_cast<int>(cx - r1); x <= static_cast<int>(cx + r1); ++x) {
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d < r0 || d >= r1) continue;
            const stbi_uc* p = px + (y * W + x) * 4;
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
            ++n;
        }
    }
    if (n > 0) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

class UntouchedLevel : public testing::TestWithParam<int> {};

TEST_P(UntouchedLevel, TheBallStandsOutAndIsAliveTwoSecondsIntoPlay) {
    const int number = GetParam();
    auto dir = std::filesystem::temp_directory_path() /
               ("dripdale-contrast-" + std::to_string(::getpid()) + "-" + std::to_string(number));
    std::filesystem::create_directories(dir);
    std::string shots;
    for (int f : SHOT_FRAMES)
        shots += " --screenshot " + (dir / (std::to_string(f) + ".png")).string() + "@" + std::to_string(f);
    GameOutput r = RunGame("--headless --size " + std::to_string(W) + "x" + std::to_string(H) +
                           " --fixed-dt 0.0166667 --trace --seed 3 --level " + std::to_string(number - 1) +
                           " --frames " + std::to_string(FRAMES) + shots);
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
    // The first picture taken while the ball rests on the ground in view.
    bool measured = false;
    for (const TraceLine& t : ParseTrace(r.out)) {
        if (t.event != "ball" || t.fields.size() != 5) continue;
        if (std::find(std::begin(SHOT_FRAMES), std::end(SHOT_FRAMES), t.frame) == std::end(SHOT_FRAMES))
            continue;
        if (std::stof(t.fields[1]) < 0.0f) continue; // below the ground: falling
        float cx = std::stof(t.fields[3]) * W, cy = std::stof(t.fields[4]) * H;
        if (cx < RING_OUT || cy < RING_OUT || cx > W - RING_OUT || cy > H - RING_OUT) continue;
        std::string file = (dir / (std::to_string(t.frame) + ".png")).string();
        int w = 0, h = 0, n = 0;
        stbi_uc* px = stbi_load(file.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << file;
        ASSERT_EQ(w, W);
        Rgb core = MeanIn(px, cx, cy, 0.0f, CORE_R);
        Rgb ring = MeanIn(px, cx, cy, RING_IN, RING_OUT);
        stbi_image_free(px);
        float d = std::sqrt((core.r - ring.r) * (core.r - ring.r) + (core.g - ring.g) * (core.g - ring.g) +
                            (core.b - ring.b) * (core.b - ring.b));
        EXPECT_GE(d, MIN_CONTRAST) << "level " << number << " at frame " << t.frame << ": ball (" << core.r
                                   << ", " << core.g << ", " << core.b << ") on ground (" << ring.r << ", "
                                   << ring.g << ", " << ring.b << ")";
        std::printf("contrast level %d frame %d: %.1f\n", number, t.frame, d);
        measured = true;
        break;
    }
    EXPECT_TRUE(measured) << "level " << number << ": no picture shows the ball resting in view";

    double play = -1.0, dead = -1.0;
    for (const TraceLine& t : ParseTrace(r.out)) {
        if (t.event == "state" && !t.fields.empty() && t.fields[0] == "Play" && play < 0.0) play = t.seconds;
        if (t.event == "ball" && !t.fields.empty() && t.fields[0] == "dead" && dead < 0.0) dead = t.seconds;
    }
    ASSERT_GE(play, 0.0) << "level " << number << ": play never began";
    ASSERT_LE(play + GRACE_SECONDS, FRAMES / 60.0) << "the run must last two seconds into play";
    if (dead >= 0.0) {
        EXPECT_GE(dead - play, GRACE_SECONDS)
            << "level " << number << ": the untouched ball is lost " << dead - play << " s after play begins";
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, UntouchedLevel, testing::Range(1, 13),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

} // namespace
