#pragma once
// A bot that plays (--autoplay): it steers with a finger the way a player does, through the platform's touch
// input, so that levels can be checked for being clearable and benchmarks can play whole levels. While the
// game is in Play it plans a path for the ball over the CPU height map (around holes and off steep
// walls), keeps the thumb's dent just ahead of the ball along it, and rubs the finger a little to keep the
// thumb active. Outside Play its finger is lifted.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <glm/glm.hpp>
#include <vector>

class AutoPlayBot : public engine::Component {
public:
    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<AutoPlayBot>&) {}

private:
    // A path over given heights on the planning grid (SampleGround's layout) from one game-space point to
    // another, avoiding holes and walls, with an extra cost per cell (empty: none); empty when none is found.
    // Points are game space at ground level, the first at from, the last at to. Ground at or below
    // holeLevel counts as a hole; holeDist receives each cell's distance in cells to the nearest hole.
    static std::vector<glm::vec3> PlanPathOn(const std::vector<float>& heights,
                                             const std::vector<float>& penalty, glm::vec3 from, glm::vec3 to,
                                             float holeLevel, std::vector<int>* holeDist);
    // The ground of the moment on the planning grid, row by row from the near left corner.
    static std::vector<float> SampleGround();
    void lift();
    glm::vec2 screenOf(glm::vec3 gamePos) const; // window pixels, origin top-left

    bool _down = false;
    glm::vec2 _finger{0.0f};
    int _frame = 0;
    float _sincePlan = 1e9f;
    std::vector<glm::vec3> _path;
    std::vector<float> _base;    // the ground before the finger came down, on the planning grid
    std::vector<float> _penalty; // extra cost of cells where the ball got stuck
    std::vector<int> _holeDist;  // from the last plan
    glm::vec3 _stuckAt{0.0f};
    float _stuckTime = 0.0f;
    glm::vec2 _lastDir{0.0f, 1.0f};
};
