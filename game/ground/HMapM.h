#pragma once
// Questions gameplay asks about the shape of the ground, answered from the 64 x 64 CPU height map that the
// read-back refreshes once per rendered frame of the sculpt camera. Stateless: every answer comes from the
// grid as it stands.
//
// Spaces:
//   game space    the ball, thumb, items and camera; y up; the ground square spans x and z in [-0.5, 0.5).
//   sculpt space  game space moved 2 units along +x (level content under DFolderM; see DFolderM::SubPos).
//   map space     u = x * 0.90625 + 0.5, v = z * 0.90625 + 0.5 (y ignored). UV 0..1 covers game x and z
//                 within +-16/29; the ground square is UV [0.046875, 0.953125), texels 3..60.
// The grid: element (x, y) at x + 64 * y; columns run along game +x, rows along +z; heights are game-space
// y in world units; 0.065 everywhere until the first read-back lands.
//
// Layering: game/ground builds on the engine, game/core, game/rendering and game/services. It never
// includes gameplay (the thumb listens to the ground's events instead), scripting, ui or screens.

#include <glm/glm.hpp>

class HMapM {
public:
    static constexpr int CAP_WIDE = 64;
    static constexpr float CAPTURE_WIDE_F = 64.0f;
    static constexpr float CAP_TEXEL_SIZE = 0.015625f;
    static constexpr float CAP_TEXEL_SIZE_HALF = 0.0078125f;
    static constexpr float CAP_TEXEL_SIZE_DOUBLE = 0.03125f;
    static constexpr float UV_SCALE = 0.90625f;
    static constexpr float UV_MIN = 0.046875f; // UV of game -0.5
    static constexpr float UV_MAX = 0.953125f; // UV of game +0.5
    static constexpr float OUT_OF_AREA_H = -0.3f;
    static constexpr float H0_IN_HMAP = 0.05f; // stored value of zero height in the height textures
    static constexpr int ARY_MIN = 3;          // first texel index inside the ground square
    static constexpr int ARY_MAX = 61;         // texel index bound of the ground square (exclusive)

    // Raw grid value at column x, row y through the read-back manager (indexes clamped to 0..63).
    static float GetH(int x, int y);
    static glm::vec2 posToUV(glm::vec3 pos);

    // Bilinear height on texel corners: u = ix / 64 returns texel ix exactly. No area check.
    static float getHLinearUV(glm::vec2 uv);
    // OUT_OF_AREA_H outside UV [UV_MIN, UV_MAX) on either axis.
    static float getHLinearUV_AreaCheck(glm::vec2 uv);
    static float getHNearestUV(glm::vec2 uv);
    // OUT_OF_AREA_H outside game x, z in [-0.5, 0.5).
    static float GetHLinearPos(glm::vec3 pos);

    // Smoothed upward unit normal from central differences a half texel either side, clamped to the grid.
    // Slopes are measured over UV distance, so they come out 1 / 0.90625 times steeper than the world's.
    static glm::vec3 GetNormal(glm::vec3 pos);
    // (normal x, y, z, height) from the one cell under pos: four grid reads; the normal is the cell's lower
    // corner's, not interpolated. For per-frame use by many objects.
    static glm::vec4 GetNormAndH_Lite(glm::vec3 pos);

    // How steeply the terrain rises between target tPos and camera cPos, as a fraction of a right angle:
    // about 0 when nothing rises above the target, towards 1 for a wall.
    static float GetPeekAngleRate(glm::vec3 tPos, glm::vec3 cPos);

    // pos moved onto the ground surface, raised by addH; no area check.
    static glm::vec3 GetLandY(glm::vec3 pos, float addH = 0.0f);
    // The same for a sculpt-space point; the result is in game space.
    static glm::vec3 GetLandY_ScSpc(glm::vec3 scPos, float addH);
    // pos lifted to at least minH above the ground (OUT_OF_AREA_H + minH outside the square).
    static glm::vec3 MakeHigherThanGnd(glm::vec3 pos, float minH);

    // (highest minus lowest, mean) over every second texel of the ground square, 29 x 29 samples.
    static glm::vec2 DifferenceAndAverage();
    // Highest height on the ground square sampled every div texels; div >= 1.
    static float MaxHeight(int div);

private:
    static bool OutOfAreaUV(glm::vec2 uv);
};
