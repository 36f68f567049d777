// The UI gallery run headless: where controls land on screen at two phone sizes and inside a notched safe
// area (checked on the screenshot by colour, not pixel by pixel), and scripted touches that press a button,
// centre a card, drag the stage strip and centre another.

#include "RunGame.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb; // top row first
    bool Load(const std::string& path) {
        int n = 0;
        unsigned char* d = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!d) return false;
        rgb.assign(d, d + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        stbi_image_free(d);
        return true;
    }
    // Pixel (x, y) from the top left is within tol of the colour in every channel.
    bool Is(int x, int y, int r, int g, int b, int tol = 12) const {
        const unsigned char* p =
            &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
        return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    }
};

// The gallery's palette: background, the primary blue of the Play button, the title's ink.
constexpr int BG[3] = {0xF3, 0xEF, 0xE8};
constexpr int PRIMARY[3] = {0x3D, 0x8B, 0xDB};

struct Insets {
    int l = 0, t = 0, r = 0, b = 0;
};

struct Shot {
    GameOutput run;
    Picture pic;
};

Shot RunGallery(int w, int h, Insets in, const std::string& name) {
    fs::path png = fs::temp_directory_path() / ("dripdale-gallery-" + name + ".png");
    fs::remove(png);
    std::string args = "--headless --scene scenes/UIGallery.json --fixed-dt 0.0166667 --frames 12 --size " +
                       std::to_string(w) + "x" + std::to_string(h) + " --screenshot " + png.string() + "@11";
    if (in.l || in.t || in.r || in.b)
        args += " --safe-area " + std::to_string(in.l) + "," + std::to_string(in.t) + "," +
                std::to_string(in.r) + "," + std::to_string(in.b);
    Shot s;
    s.run = RunGame(args);
    EXPECT_TRUE(s.pic.Load(png.string())) << s.run.out;
    fs::remove(png);
    return s;
}

// The Play button's rect on screen, pixels from the top left, as the gallery lays it out: the canvas is
// 1000 units across the short side; the safe area keeps 10 units on a side without inset and the inset less
// 5 units on one with; the button is 264 x 110 units, 300 left of the middle, 254 units below the safe
// area's top.
struct Box {
    float x0, y0, x1, y1;
};
Box PlayRect(int w, int h, Insets in) {
    const float s = static_cast<float>(std::min(w, h)) / 1000.0f;
    auto margin = [s](int inset) { return inset > 0 ? static_cast<float>(inset) - 5 * s : 10 * s; };
    const float top = margin(in.t);
    const float cx = (margin(in.l) + static_cast<float>(w) - margin(in.r)) * 0.5f - 300 * s;
    return {cx - 132 * s, top + 254 * s, cx + 132 * s, top + 364 * s};
}

void ExpectPlayAt(const Picture& p, Box b) {
    const int cx = static_cast<int>((b.x0 + b.x1) / 2), cy = static_cast<int>((b.y0 + b.y1) / 2);
    const int in = 4, out = 4;
    EXPECT_TRUE(p.Is(cx, cy, PRIMARY[0], PRIMARY[1], PRIMARY[2])) << "the button's middle";
    EXPECT_TRUE(p.Is(static_cast<int>(b.x0) + in, cy, PRIMARY[0], PRIMARY[1], PRIMARY[2]))
        << "inside its left";
    EXPECT_FALSE(p.Is(static_cast<int>(b.x0) - out, cy, PRIMARY[0], PRIMARY[1], PRIMARY[2])) << "left of it";
    EXPECT_TRUE(p.Is(static_cast<int>(b.x1) - in, cy, PRIMARY[0], PRIMARY[1], PRIMARY[2]))
        << "inside its right";
    EXPECT_FALSE(p.Is(static_cast<int>(b.x1) + out, cy, PRIMARY[0], PRIMARY[1], PRIMARY[2])) << "right of it";
    EXPECT_TRUE(p.Is(cx + 40, static_cast<int>(b.y0) + in, PRIMARY[0], PRIMARY[1], PRIMARY[2]))
        << "inside its top";
    EXPECT_FALSE(p.Is(cx + 40, static_cast<int>(b.y0) - out, PRIMARY[0], PRIMARY[1], PRIMARY[2]))
        << "above it";
    EXPECT_TRUE(p.Is(cx + 40, static_cast<int>(b.y1) - in, PRIMARY[0], PRIMARY[1], PRIMARY[2]))
        << "inside its foot";
    EXPECT_FALSE(p.Is(cx + 40, static_cast<int>(b.y1) + out, PRIMARY[0], PRIMARY[1], PRIMARY[2]))
        << "below it";
}

// Rows [y0, y1) hold nothing but the background.
bool OnlyBackground(const Picture& p, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < p.w; ++x)
            if (!p.Is(x, y, BG[0], BG[1], BG[2], 3)) return false;
    return true;
}

} // namespace

TEST(GalleryRun, ControlsLandWhereTheLayoutPutsThemOnTwoPhoneSizes) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{720, 1280}, Case{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Shot s = RunGallery(c.w, c.h, {}, std::to_string(c.w));
        ASSERT_EQ(s.run.status, 0) << s.run.out;
        ASSERT_EQ(s.pic.w, c.w);
        ExpectPlayAt(s.pic, PlayRect(c.w, c.h, {}));
        // Nothing but the 10-unit margin above the title.
        const int margin = static_cast<int>(10.0f * static_cast<float>(c.w) / 1000.0f);
        EXPECT_TRUE(OnlyBackground(s.pic, 0, margin));
        EXPECT_FALSE(OnlyBackground(s.pic, 0, margin + static_cast<int>(0.09f * static_cast<float>(c.w))))
            << "the title sits right below it";
    }
}

TEST(GalleryRun, ANotchedSafeAreaKeepsEveryControlOutOfItsInsets) {
    const Insets notch{0, 88, 0, 68};
    Shot s = RunGallery(720, 1280, notch, "notch");
    ASSERT_EQ(s.run.status, 0) << s.run.out;
    EXPECT_TRUE(OnlyBackground(s.pic, 0, 84)) << "the notch band is empty";
    EXPECT_TRUE(OnlyBackground(s.pic, 1280 - 64, 1280)) << "so is the bottom inset";
    ExpectPlayAt(s.pic, PlayRect(720, 1280, notch));
}

TEST(GalleryRun, ScriptedTouchesPressAButtonAndDragAndCentreTheStageStrip) {
    // At 720 x 1280 the Play button's middle is at (144, 236) pixels and the strip's at y 756; cards are
    // 144 pixels apart. Fractions of the screen, origin top left.
    fs::path script = fs::temp_directory_path() / "dripdale-gallery-touches.txt";
    std::ofstream(script) << "# press Play, tap the card right of the middle, drag the strip far left, tap\n"
                             "0.2 down 0 0.2 0.1844\n"
                             "0.3 up 0 0.2 0.1844\n"
                             "0.6 down 0 0.7 0.5906\n"
                             "0.7 up 0 0.7 0.5906\n"
                             "1.2 down 0 0.8 0.5906\n"
                             "1.25 move 0 0.7 0.5906\n"
                             "1.3 move 0 0.55 0.5906\n"
                             "1.35 move 0 0.4 0.5906\n"
                             "1.4 move 0 0.25 0.5906\n"
                             "1.45 up 0 0.25 0.5906\n"
                             "3.5 down 0 0.5 0.5906\n"
                             "3.6 up 0 0.5 0.5906\n";
    GameOutput r =
        RunGame("--headless --scene scenes/UIGallery.json --fixed-dt 0.0166667 --frames 260 --trace "
                "--input " +
                script.string());
    fs::remove(script);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> ui;
    for (const TraceLine& t : ParseTrace(r.out))
        if (t.event == "ui" && !t.fields.empty())
            ui.push_back(t.fields[0] + " " + (t.fields.size() > 1 ? t.fields[1] : ""));
    ASSERT_EQ(ui.size(), 3u) << r.out;
    EXPECT_EQ(ui[0], "click Canvas/Safe/Buttons/Play");
    EXPECT_EQ(ui[1], "centre 1");
    ASSERT_EQ(ui[2].rfind("centre ", 0), 0u);
    const int last = std::stoi(ui[2].substr(7));
    EXPECT_GE(last, 3) << "the strip moved several cards to the left";
    EXPECT_LT(last, 12);
}
