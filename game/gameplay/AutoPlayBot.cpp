#include "game/gameplay/AutoPlayBot.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "game/core/GLevelM.h"
#include "game/core/GmStateM.h"
#include "game/core/LevelM.h"
#include "game/core/MainCamM.h"
#include "game/gameplay/ItemGoalCtrler.h"
#include "game/gameplay/PThumbM.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/HMapM.h"

#include <algorithm>
#include <cmath>
#include <queue>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<AutoPlayBot>("AutoPlayBot");

constexpr int N = 40;                  // planning grid cells per side over the patch
constexpr float CELL = 0.96f / N;      // game units; the grid spans -0.48..0.48
constexpr float HOLE_H = 0.008f;       // ground at or below this counts as a hole
constexpr float WALL_RISE = 0.03f;     // a rise steeper than this per cell is a wall
constexpr float LEAD = 0.065f;         // how far ahead of the ball the dent is kept, game units
constexpr float LOOK_AHEAD = 0.08f;    // the path point steered for lies this far along the path
constexpr float REPLAN_SECONDS = 1.5f; // the ground changes under gimmicks: plan again this often

glm::vec3 cellPos(int x, int z) {
    return {-0.48f + (static_cast<float>(x) + 0.5f) * CELL, 0.0f,
            -0.48f + (static_cast<float>(z) + 0.5f) * CELL};
}
glm::ivec2 cellOf(glm::vec3 p) {
    return glm::clamp(
        glm::ivec2(static_cast<int>((p.x + 0.48f) / CELL), static_cast<int>((p.z + 0.48f) / CELL)),
        glm::ivec2(0), glm::ivec2(N - 1));
}
} // namespace

std::vector<glm::vec3> AutoPlayBot::PlanPath(glm::vec3 from, glm::vec3 to) {
    std::vector<float> h(N * N);
    for (int z = 0; z < N; ++z)
        for (int x = 0; x < N; ++x) h[z * N + x] = HMapM::GetHLinearPos(cellPos(x, z));
    // Distance in cells to the nearest hole (breadth first): the path keeps well away from holes, since the
    // ground slopes into them and the dent next to one tilts the ball toward it.
    std::vector<int> holeDist(N * N, 1 << 20);
    std::queue<int> q;
    for (int i = 0; i < N * N; ++i)
        if (h[i] <= HOLE_H) holeDist[i] = 0, q.push(i);
    while (!q.empty()) {
        int i = q.front();
        q.pop();
        int x = i % N, z = i / N;
        const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : nb) {
            int xx = x + d[0], zz = z + d[1];
            if (xx < 0 || zz < 0 || xx >= N || zz >= N) continue;
            int j = zz * N + xx;
            if (holeDist[j] > holeDist[i] + 1) holeDist[j] = holeDist[i] + 1, q.push(j);
        }
    }
    std::vector<char> blocked(N * N, 0);
    for (int i = 0; i < N * N; ++i) blocked[i] = holeDist[i] <= 2;
    const glm::ivec2 s = cellOf(from), g = cellOf(to);
    blocked[s.y * N + s.x] = 0;
    blocked[g.y * N + g.x] = 0;
    // A* over 8 neighbours; uphill steps cost more, walls are impassable, the patch border is avoided.
    std::vector<float> cost(N * N, 1e30f);
    std::vector<int> prev(N * N, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    auto heur = [&](int i) { return glm::length(glm::vec2(i % N - g.x, i / N - g.y)); };
    int si = s.y * N + s.x, gi = g.y * N + g.x;
    cost[si] = 0.0f;
    open.push({heur(si), si});
    while (!open.empty()) {
        auto [f, i] = open.top();
        open.pop();
        if (i == gi) break;
        if (f - heur(i) > cost[i] + 1e-4f) continue;
        int x = i % N, z = i / N;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                int xx = x + dx, zz = z + dz;
                if ((!dx && !dz) || xx < 0 || zz < 0 || xx >= N || zz >= N) continue;
                int j = zz * N + xx;
                if (blocked[j]) continue;
                float rise = h[j] - h[i];
                float step = std::sqrt(static_cast<float>(dx * dx + dz * dz));
                if (rise > WALL_RISE * step) continue;
                float edge = (xx < 2 || zz < 2 || xx > N - 3 || zz > N - 3) ? 3.0f : 0.0f;
                float nearHole =
                    holeDist[j] < 8 ? 4.0f / static_cast<float>(holeDist[j] * holeDist[j]) : 0.0f;
                float c = cost[i] + step * (1.0f + std::max(rise, 0.0f) * 200.0f + nearHole) + edge;
                if (c < cost[j]) {
                    cost[j] = c;
                    prev[j] = i;
                    open.push({c + heur(j), j});
                }
            }
    }
    std::vector<glm::vec3> path;
    if (prev[gi] < 0 && gi != si) return path;
    for (int i = gi; i >= 0; i = prev[i]) {
        glm::vec3 p = cellPos(i % N, i / N);
        p.y = h[i];
        path.push_back(p);
        if (i == si) break;
    }
    std::reverse(path.begin(), path.end());
    path.front() = from;
    path.back() = to;
    return path;
}

glm::vec2 AutoPlayBot::screenOf(glm::vec3 gamePos) const {
    MainCamM* mc = MainCamM::ST();
    Camera* cam = mc ? mc->Cam.Get() : nullptr;
    if (!cam) return glm::vec2(0.0f);
    glm::vec3 sp = cam->WorldToScreenPoint(gamePos);
    return {sp.x, static_cast<float>(Screen::Height()) - sp.y};
}

void AutoPlayBot::lift() {
    if (_down) Input::PushTouchUp(7, _finger);
    _down = false;
}

void AutoPlayBot::OnDisable() {
    lift();
}

void AutoPlayBot::Update() {
    ++_frame;
    PlayerBallM* ball = PlayerBallM::ST();
    PThumbM* thumb = PThumbM::ST();
    GLevelM* cat = GLevelM::ST();
    LevelM* lv = cat ? cat->CurLvMger() : nullptr;
    ItemGoalCtrler* goal = lv ? lv->GoalItem() : nullptr;
    if (GmStateM::Cur() != GmState::Play || !ball || !ball->CanUseAsTar() || !thumb || !goal) {
        lift();
        _path.clear();
        _sincePlan = 1e9f;
        return;
    }
    glm::vec3 b = ball->GmSpcPos();
    glm::vec3 target = goal->GmSpcPos();
    _sincePlan += Time::UnscaledDeltaTime();
    if (_sincePlan >= REPLAN_SECONDS || _path.empty()) {
        _path = PlanPath(b, target);
        _sincePlan = 0.0f;
        if (_path.empty()) _path = {b, target};
    }
    // The path point LOOK_AHEAD beyond the point nearest the ball.
    size_t near = 0;
    float best = 1e9f;
    for (size_t i = 0; i < _path.size(); ++i) {
        float d = glm::length(glm::vec2(_path[i].x - b.x, _path[i].z - b.z));
        if (d < best) best = d, near = i;
    }
    glm::vec3 aim = _path.back();
    float along = 0.0f;
    for (size_t i = near; i + 1 < _path.size(); ++i) {
        along += glm::length(glm::vec2(_path[i + 1].x - _path[i].x, _path[i + 1].z - _path[i].z));
        if (along >= LOOK_AHEAD) {
            aim = _path[i + 1];
            break;
        }
    }
    glm::vec2 dir(aim.x - b.x, aim.z - b.z);
    float len = glm::length(dir);
    dir = len > 1e-5f ? dir / len : glm::vec2(0.0f);
    // Keep the dent ahead of the ball, less far when the ball already runs fast (it brakes in the dent).
    glm::vec3 v = ball->Rigid ? ball->Rigid->Velocity() : glm::vec3(0.0f);
    glm::vec2 lead = dir * std::min(LEAD, len + 0.01f) - glm::vec2(v.x, v.z) * 0.25f;
    glm::vec3 want(b.x + lead.x, b.y, b.z + lead.y);

    const glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    if (!_down) {
        _finger = screen * glm::vec2(0.5f, 0.62f);
        Input::PushTouchDown(7, _finger);
        _down = true;
        return;
    }
    // Both at the ball's height: the screen direction between two ground points.
    glm::vec3 at = thumb->SurfacePos();
    at.y = want.y;
    glm::vec2 err = screenOf(want) - screenOf(at);
    float shortSide = std::min(screen.x, screen.y);
    glm::vec2 step = err * 0.06f;
    float maxStep = shortSide * 0.02f;
    if (glm::length(step) > maxStep) step *= maxStep / glm::length(step);
    // A small rub keeps the thumb active even when it stands still.
    step.x += (_frame % 2 ? 1.0f : -1.0f) * shortSide * 0.012f;
    glm::vec2 next = _finger + step;
    if (next.x < screen.x * 0.05f || next.x > screen.x * 0.95f || next.y < screen.y * 0.1f ||
        next.y > screen.y * 0.9f) {
        // Out of room: lift and grab again in the middle, as a player would.
        lift();
        return;
    }
    _finger = next;
    Input::PushTouchMove(7, _finger);
}
