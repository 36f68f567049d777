/*
 * Answers height, normal and visibility questions from the CPU copy of the height map. Positions
 * become UVs through posToUV, a Cell blends the four surrounding texels, and single texel reads go
 * through GetH to the current reader. Some functions check the area and return OUT_OF_AREA_H
 * outside it, while others leave that to the caller, so the choice of function matters near the
 * border.
 */
#include "game/ground/HMapM.h"

#include "engine/math/Math.h"
#include "game/ground/DFolderM.h"
#include "game/ground/HMapReaderM.h"

#include <algorithm>
#include <cassert>
#include <cmath>

using engine::Lerp;

namespace {

// Bilinear sample with its cell: p = uv * 64 split into the cell's lower corner and the fraction inside it.
struct Cell {
    int ix, iy;
    float fx, fy;
    float h00, h10, h01, h11;

    // For example, u = 0.51 gives p.x = 32.64, so ix = 32 and fx = 0.64. The cast rounds toward
    // zero, which finds the lower corner only for UVs that are not negative.
    explicit Cell(glm::vec2 uv) {
        glm::vec2 p = uv * HMapM::CAPTURE_WIDE_F;
        ix = static_cast<int>(p.x);
        iy = static_cast<int>(p.y);
        fx = p.x - static_cast<float>(ix);
        fy = p.y - static_cast<float>(iy);
        h00 = HMapM::GetH(ix, iy);
        h10 = HMapM::GetH(ix + 1, iy);
        h01 = HMapM::GetH(ix, iy + 1);
        h11 = HMapM::GetH(ix + 1, iy + 1);
    }
    float Height() const { return Lerp(Lerp(h00, h10, fx), Lerp(h01, h11, fx), fy); }
};

// Upward normal of the surface spanned by a rise dz over one texel along +z and dx over one along +x.
glm::vec3 NormalFromRises(float dx, float dz) {
    const float s = HMapM::CAP_TEXEL_SIZE;
    // The cross product is s * (-dx, s, -dz), so y stays positive: level ground gives (0, 1, 0),
    // and dx = s leans the normal 45 degrees toward -x.
    return glm::normalize(glm::cross(glm::vec3(0.0f, dz, s), glm::vec3(s, dx, 0.0f)));
}

} // namespace

float HMapM::GetH(int x, int y) {
    const HMapReaderM* m = HMapReaderM::ST();
    return m ? m->ReadH(x, y) : HMapReader::H_BEFORE_READ;
}

glm::vec2 HMapM::posToUV(glm::vec3 pos) {
    return {pos.x * UV_SCALE + 0.5f, pos.z * UV_SCALE + 0.5f};
}

bool HMapM::OutOfAreaUV(glm::vec2 uv) {
    // The lower limits belong to the area and the upper ones do not.
    return uv.y >= UV_MAX || uv.y < UV_MIN || uv.x < UV_MIN || uv.x >= UV_MAX;
}

float HMapM::getHLinearUV(glm::vec2 uv) {
    return Cell(uv).Height();
}

float HMapM::getHLinearUV_AreaCheck(glm::vec2 uv) {
    return OutOfAreaUV(uv) ? OUT_OF_AREA_H : getHLinearUV(uv);
}

float HMapM::getHNearestUV(glm::vec2 uv) {
    return GetH(static_cast<int>(uv.x * CAPTURE_WIDE_F), static_cast<int>(uv.y * CAPTURE_WIDE_F));
}

float HMapM::GetHLinearPos(glm::vec3 pos) {
    if (pos.z >= 0.5f || pos.z < -0.5f || pos.x < -0.5f || pos.x >= 0.5f) return OUT_OF_AREA_H;
    return getHLinearUV(posToUV(pos));
}

glm::vec3 HMapM::GetNormal(glm::vec3 pos) {
    // The clamp keeps the samples around the point inside the map; a position beyond the border
    // gets the normal found at the nearest allowed point.
    glm::vec2 uv = glm::clamp(posToUV(pos), CAP_TEXEL_SIZE_DOUBLE, 1.0f - CAP_TEXEL_SIZE_DOUBLE);
    const float d = CAP_TEXEL_SIZE_HALF;
    float hE = getHLinearUV({uv.x + d, uv.y});
    float hW = getHLinearUV({uv.x - d, uv.y});
    float hN = getHLinearUV({uv.x, uv.y + d});
    float hS = getHLinearUV({uv.x, uv.y - d});
    return NormalFromRises(hE - hW, hN - hS);
}

// Takes height and normal from a single cell, where GetNormal blends four. The normal comes from
// the rises at the cell's lower corner, so it stays constant across a cell. There is no area check
// or clamp.
glm::vec4 HMapM::GetNormAndH_Lite(glm::vec3 pos) {
    Cell c(posToUV(pos));
    glm::vec3 n = NormalFromRises(c.h10 - c.h00, c.h01 - c.h00);
    return {n, c.Height()};
}

// Finds how high the ground rises above tPos on the way to cPos, as an elevation angle divided by
// a right angle: a slope of 1 gives 0.5. Points less than a texel apart take no steps and return
// almost 0.
float HMapM::GetPeekAngleRate(glm::vec3 tPos, glm::vec3 cPos) {
    const float MIN_SLOPE = 0.00001f;
    const float RIGHT_ANGLE_RATE = 0.63661975f; // 2 / pi
    glm::vec2 t = posToUV(tPos);
    glm::vec2 d = posToUV(cPos) - t;
    float len = glm::length(d);
    int n = static_cast<int>(len * CAPTURE_WIDE_F); // one step per texel
    float best = MIN_SLOPE;
    if (n > 0) {
        glm::vec2 step = d / static_cast<float>(n);
        float stepLen = len / static_cast<float>(n); // at least one texel, so dist - 0.01 stays positive
        glm::vec2 p = t;
        float dist = 0.0f;
        float runMax = tPos.y;
        bool inside = false;
        for (int i = 0; i < n; ++i) {
            p += step;
            dist += stepLen;
            // A march that starts off the square walks on until it enters; once in, leaving ends it.
            if (OutOfAreaUV(p)) {
                if (inside) break;
                continue;
            }
            inside = true;
            float h = getHLinearUV(p);
            // A farther point that is no higher than an earlier one cannot be steeper, so only new
            // maxima are tested.
            if (h > runMax) {
                best = std::max(best, (h - tPos.y) / (dist - 0.01f));
                runMax = h;
            }
        }
    }
    return std::atan2(best, 1.0f) * RIGHT_ANGLE_RATE;
}

glm::vec3 HMapM::GetLandY(glm::vec3 pos, float addH) {
    return {pos.x, getHLinearUV(posToUV(pos)) + addH, pos.z};
}

glm::vec3 HMapM::GetLandY_ScSpc(glm::vec3 scPos, float addH) {
    return GetLandY(DFolderM::SubPos(scPos), addH);
}

// Only ever raises y. Off the square, the lower limit is OUT_OF_AREA_H + minH.
glm::vec3 HMapM::MakeHigherThanGnd(glm::vec3 pos, float minH) {
    return {pos.x, std::max(pos.y, GetHLinearPos(pos) + minH), pos.z};
}

// Returns highest minus lowest in x and the mean in y, sampling every second texel.
glm::vec2 HMapM::DifferenceAndAverage() {
    float hi = -100.0f, lo = 100.0f, sum = 0.0f;
    int cnt = 0;
    for (int y = ARY_MIN; y <= 59; y += 2)
        for (int x = ARY_MIN; x <= 59; x += 2) {
            float h = GetH(x, y);
            hi = std::max(hi, h);
            lo = std::min(lo, h);
            sum += h;
            ++cnt;
        }
    return {hi - lo, sum / static_cast<float>(cnt)};
}

float HMapM::MaxHeight(int div) {
    assert(div >= 1 && "MaxHeight needs a sampling step of at least one texel");
    // Where assert is compiled out, this still prevents an endless loop for a step of 0. Larger
    // steps read less but can miss a peak between samples.
    div = std::max(div, 1);
    float hi = -100.0f;
    for (int y = ARY_MIN; y <= 60; y += div)
        for (int x = ARY_MIN; x <= 60; x += div) hi = std::max(hi, GetH(x, y));
    return hi;
}
