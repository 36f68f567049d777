// Paints the tilt-shift blur mask: a 64 x 64 PNG whose red channel says how much blur each row of the
// (square, centred) picture gets: none in the middle band, rising smoothly to full at the top and bottom
// edges. The columns are all alike; the merge stretches the mask over the picture.
// Usage: gen_tiltmask OUTPUT.png

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stb_image_write.h>
#include <vector>

namespace {
constexpr int SIZE = 64;
constexpr float SHARP_HALF = 0.22f; // half the height of the sharp band, in mask heights
constexpr float FULL_HALF = 0.5f;   // distance from the centre where blur is full

float Amount(float v) {
    float d = std::fabs(v - 0.5f);
    float t = std::clamp((d - SHARP_HALF) / (FULL_HALF - SHARP_HALF), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_tiltmask OUTPUT.png\n");
        return 2;
    }
    std::vector<uint8_t> px(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; ++y) {
        float v = (static_cast<float>(y) + 0.5f) / SIZE;
        auto a = static_cast<uint8_t>(std::lround(Amount(v) * 255.0f));
        for (int x = 0; x < SIZE; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * SIZE + x) * 4)];
            p[0] = p[1] = p[2] = a;
            p[3] = 255;
        }
    }
    if (!stbi_write_png(argv[1], SIZE, SIZE, 4, px.data(), SIZE * 4)) {
        std::fprintf(stderr, "gen_tiltmask: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
