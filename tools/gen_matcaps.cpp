// Paints the ground's matcap source images: a lit sphere per look, seen head on, as 256 x 256 PNGs.
// Usage: gen_matcaps OUTPUT_DIR        (writes clay.png, jelly.png, sand.png, ice.png, candy.png)
//
// Each look is a small shading recipe: base colour, a soft key light from the upper left, a fill from below,
// a rim, a glossy highlight and, for some, grain or translucency. The ground looks these up by surface
// normal.

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Normalize(Vec3 a) {
    float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1.0f / l) : a;
}
Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a * (1.0f - t) + b * t;
}

// Repeatable value noise for grain.
float Hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
float Noise(float x, float y) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

struct Look {
    std::string name;
    Vec3 base;          // albedo
    Vec3 shadow;        // colour of the side turned away from the key light
    Vec3 rim;           // colour of the grazing edge
    float rimPower;     // larger: thinner rim
    float spec;         // highlight strength
    float shininess;    // larger: smaller highlight
    float wrap;         // 0 hard terminator .. 1 very soft (clay-like scattering)
    float grain;        // amount of surface grain
    float translucency; // light bleeding through the far side (jelly, ice)
};

Vec3 Shade(const Look& L, Vec3 n, float px, float py) {
    const Vec3 key = Normalize({-0.55f, 0.65f, 0.55f});
    const Vec3 fill = Normalize({0.4f, -0.7f, 0.6f});
    const Vec3 view = {0, 0, 1};
    float ndk = Dot(n, key);
    float diffuse = std::clamp((ndk + L.wrap) / (1.0f + L.wrap), 0.0f, 1.0f);
    float fillAmt = std::max(0.0f, Dot(n, fill)) * 0.25f;
    Vec3 c = Mix(L.shadow, L.base, diffuse) + L.base * fillAmt;
    if (L.grain > 0) {
        float g = Noise(px * 0.35f, py * 0.35f) * 0.6f + Noise(px * 1.3f, py * 1.3f) * 0.4f;
        c = c * (1.0f + (g - 0.5f) * L.grain);
    }
    float facing = std::max(0.0f, Dot(n, view));
    float rim = std::pow(1.0f - facing, L.rimPower);
    c = Mix(c, L.rim, rim * 0.8f);
    if (L.translucency > 0) {
        float back = std::pow(std::max(0.0f, -ndk), 1.5f) * L.translucency;
        c = c + L.base * back * 0.5f;
    }
    Vec3 h = Normalize(key + view);
    float spec = std::pow(std::max(0.0f, Dot(n, h)), L.shininess) * L.spec;
    c = c + Vec3{1, 1, 1} * spec;
    return c;
}

bool Paint(const Look& L, const std::string& dir, int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Normal of the sphere at this pixel; outside the disc, the edge normal (lookups never go past
            // it).
            float u = (x + 0.5f) / size * 2.0f - 1.0f;
            float v = 1.0f - (y + 0.5f) / size * 2.0f;
            float r2 = u * u + v * v;
            if (r2 > 0.995f) {
                float s = std::sqrt(0.995f / r2);
                u *= s;
                v *= s;
                r2 = 0.995f;
            }
            Vec3 n = Normalize({u, v, std::sqrt(1.0f - r2)});
            Vec3 c = Shade(L, n, static_cast<float>(x), static_cast<float>(y));
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(c.x, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.y, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.z, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = 255;
        }
    }
    std::string path = dir + "/" + L.name + ".png";
    if (!stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4)) {
        std::fprintf(stderr, "gen_matcaps: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_matcaps OUTPUT_DIR\n");
        return 2;
    }
    const Look looks[] = {
        // name    base                      shadow                    rim                  rimP spec shin
        // wrap grain transl
        {"clay",
         {0.86f, 0.55f, 0.40f},
         {0.42f, 0.20f, 0.16f},
         {0.98f, 0.80f, 0.66f},
         3.0f,
         0.12f,
         12.0f,
         0.6f,
         0.10f,
         0.0f},
        {"jelly",
         {0.45f, 0.85f, 0.45f},
         {0.08f, 0.35f, 0.18f},
         {0.85f, 1.0f, 0.75f},
         2.0f,
         0.90f,
         60.0f,
         0.3f,
         0.0f,
         0.8f},
        {"sand",
         {0.93f, 0.80f, 0.55f},
         {0.55f, 0.40f, 0.25f},
         {1.0f, 0.93f, 0.78f},
         4.0f,
         0.05f,
         8.0f,
         0.5f,
         0.22f,
         0.0f},
        {"ice",
         {0.70f, 0.88f, 0.98f},
         {0.25f, 0.42f, 0.65f},
         {0.95f, 1.0f, 1.0f},
         1.6f,
         1.00f,
         90.0f,
         0.2f,
         0.04f,
         0.6f},
        {"candy",
         {0.98f, 0.52f, 0.70f},
         {0.55f, 0.16f, 0.35f},
         {1.0f, 0.85f, 0.92f},
         2.5f,
         0.75f,
         40.0f,
         0.35f,
         0.0f,
         0.2f},
    };
    bool ok = true;
    for (const Look& l : looks) ok = Paint(l, argv[1], 256) && ok;
    return ok ? 0 : 1;
}
