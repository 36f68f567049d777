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

constexpr int N = 40;             // planning grid cells per side over the patch
constexpr float CELL = 0.96f / N; // game units; the grid spans -0.48..0.48
constexpr float HOLE_H = 0.05f;   // ground at or below this is a hole or the edge of one: surfaces to roll on
                                  // stand at 0.08 and higher, and fall steeply into holes; on a lower base
                                  // ground the line lies at half its height
constexpr float WALL_RISE = 0.012f; // a rise steeper than this per cell (about 27 degrees) stops the ball;
                                    // ramps rise about 0.005 a cell, softened steps and ridges 0.025 and more
constexpr float GOAL_FREE = 0.05f;  // the goal may sit on a mound: climbing is allowed this close to it
constexpr float LEAD = 0.065f;      // how far ahead of the ball the dent is kept, game units
constexpr float LOOK_AHEAD = 0.08f; // the path point steered for lies this far along the path
constexpr float REPLAN_SECONDS = 1.5f; // the ground changes under gimmicks: plan again this often
constexpr float THUMB_IGNORE = 0.16f;  // around the thumb the ground holds the bot's own dent: plan on the
                                       // ground as it was before the finger came down there
constexpr float STUCK_SECONDS = 2.0f;  // a ball that moved less than STUCK_MOVE in this time is stuck
constexpr float STUCK_MOVE = 0.015f;
constexpr float STUCK_COST = 40.0f; // extra cost of the cells a ball got stuck in front of

glm::vec3 cellPos(int x, int z) {
    return {-0.48f + (static_cast<float>(x) + 0.5f) * CELL, 0.0f,
            -0.48f + (static_cast<float>(z) + 0.5f) * CELL};
}
std::vector<glm::vec3> planWithMargin(const std::vector<float>& h, const std::vector<float>& penalty,
                                      const std::vector<int>& holeDist, const std::vector<int>& steepDist,
                                      glm::ivec2 s, glm::ivec2 g, int margin);
// Breadth first from the cells already at 0 (queued in q): each cell's distance in cells to the nearest.
void spread(std::vector<int>& dist, std::queue<int>& q);
glm::ivec2 cellOf(glm::vec3 p) {
    return glm::clamp(
        glm::ivec2(static_cast<int>((p.x + 0.48f) / CELL), static_cast<int>((p.z + 0.48f) / CELL)),
        glm::ivec2(0), glm::ivec2(N - 1));
}
} // namespace

std::vector<float> AutoPlayBot::SampleGround() {
    std::vector<float> h(N * N);
    for (int z = 0; z < N; ++z)
        for (int x = 0; x < N; ++x) h[z * N + x] = HMapM::GetHLinearPos(cellPos(x, z));
    return h;
}

std::vector<glm::vec3> AutoPlayBot::PlanPathOn(const std::vector<float>& h, const std::vector<float>& penalty,
                                               glm::vec3 from, glm::vec3 to, float holeLevel,
                                               std::vector<int>* holeDistOut) {
    // Distance in cells to the nearest hole (breadth first): the path keeps well away from holes, since the
    // ground slopes into them and the dent next to one tilts the ball toward it.
    std::vector<int>& holeDist = *holeDistOut;
    holeDist.assign(N * N, 1 << 20);
    std::queue<int> q;
    for (int i = 0; i < N * N; ++i)
        if (h[i] <= holeLevel) holeDist[i] = 0, q.push(i);
    spread(holeDist, q);
    // Distance in cells to the nearest steep cell (the foot or the brink of a step, a ridge, a ramp's side):
    // the path keeps off them, since a ball there runs along the wall or drops off the side.
    std::vector<int> steepDist(N * N, 1 << 20);
    for (int z = 0; z < N; ++z)
        for (int x = 0; x < N; ++x) {
            const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : nb) {
                int xx = x + d[0], zz = z + d[1];
                if (xx < 0 || zz < 0 || xx >= N || zz >= N) continue;
                if (std::abs(h[zz * N + xx] - h[z * N + x]) > WALL_RISE) {
                    steepDist[z * N + x] = 0;
                    q.push(z * N + x);
                    break;
                }
            }
        }
    spread(steepDist, q);
    const glm::ivec2 s = cellOf(from), g = cellOf(to);
    // The widest margin from holes that still leaves a way: 3 cells keeps the ball on the middle of a bridge.
    for (int margin = 3; margin >= 1; --margin) {
        std::vector<glm::vec3> path = planWithMargin(h, penalty, holeDist, steepDist, s, g, margin);
        if (!path.empty()) {
            path.front() = from;
            path.back() = to;
            return path;
        }
    }
    return {};
}

namespace {
void spread(std::vector<int>& dist, std::queue<int>& q) {
    while (!q.empty()) {
        int i = q.front();
        q.pop();
        int x = i % N, z = i / N;
        const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : nb) {
            int xx = x + d[0], zz = z + d[1];
            if (xx < 0 || zz < 0 || xx >= N || zz >= N) continue;
            int j = zz * N + xx;
            if (dist[j] > dist[i] + 1) dist[j] = dist[i] + 1, q.push(j);
        }
    }
}

std::vector<glm::vec3> planWithMargin(const std::vector<float>& h, const std::vector<float>& penalty,
                                      const std::vector<int>& holeDist, const std::vector<int>& steepDist,
                                      glm::ivec2 s, glm::ivec2 g, int margin) {
    std::vector<char> blocked(N * N, 0);
    for (int i = 0; i < N * N; ++i) blocked[i] = holeDist[i] <= margin;
    blocked[s.y * N + s.x] = 0;
    blocked[g.y * N + g.x] = 0;
    // A* over 8 neighbours; uphill steps cost more, walls are impassable, the patch border is avoided, and
    // the nearer a hole the dearer a cell, so the path keeps to the middle of a bridge.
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
                bool nearGoal = glm::length(glm::vec2(xx - g.x, zz - g.y)) * CELL < GOAL_FREE;
                if (rise > WALL_RISE * step && !nearGoal) continue;
                float edge = (xx < 2 || zz < 2 || xx > N - 3 || zz > N - 3) ? 3.0f : 0.0f;
                float nearHole =
                    holeDist[j] < 8 ? 24.0f / static_cast<float>(holeDist[j] * holeDist[j]) : 0.0f;
                float nearSteep = steepDist[j] < 4
                                      ? 6.0f / static_cast<float>((steepDist[j] + 1) * (steepDist[j] + 1))
                                      : 0.0f;
                float stuck = penalty.empty() ? 0.0f : penalty[j];
                float c = cost[i] +
                          step * (1.0f + std::max(rise, 0.0f) * 200.0f + nearHole + nearSteep + stuck) + edge;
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
    return path;
}
} // namespace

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
        _base.clear();
        _penalty.clear();
        return;
    }
    glm::vec3 b = ball->GmSpcPos();
    glm::vec3 target = goal->GmSpcPos();
    const float dt = Time::UnscaledDeltaTime();
    // The ground before the finger first comes down: the plan reads it where the bot's own dent lies.
    if (_base.empty()) {
        _base = SampleGround();
        _penalty.assign(N * N, 0.0f);
        _stuckAt = b;
        _stuckTime = 0.0f;
    }
    // A ball that hardly moves for a while, away from the goal, is held by something the plan took for
    // passable: the cells just ahead of it cost more from now on, and the plan is made again.
    _stuckTime += dt;
    if (glm::length(glm::vec2(b.x - _stuckAt.x, b.z - _stuckAt.z)) > STUCK_MOVE) {
        _stuckAt = b;
        _stuckTime = 0.0f;
    } else if (_stuckTime > STUCK_SECONDS && glm::length(glm::vec2(target.x - b.x, target.z - b.z)) > 0.06f) {
        glm::vec2 ahead = glm::vec2(b.x, b.z) + _lastDir * 0.04f;
        for (int z = 0; z < N; ++z)
            for (int x = 0; x < N; ++x) {
                glm::vec3 c = cellPos(x, z);
                if (glm::length(glm::vec2(c.x, c.z) - ahead) < 0.045f) _penalty[z * N + x] += STUCK_COST;
            }
        _stuckTime = 0.0f;
        _sincePlan = 1e9f;
    }
    _sincePlan += dt;
    if (_sincePlan >= REPLAN_SECONDS || _path.empty()) {
        std::vector<float> h = SampleGround();
        glm::vec3 t = thumb->SurfacePos();
        for (int z = 0; z < N; ++z)
            for (int x = 0; x < N; ++x) {
                glm::vec3 c = cellPos(x, z);
                if (glm::length(glm::vec2(c.x - t.x, c.z - t.z)) < THUMB_IGNORE)
                    h[z * N + x] = _base[z * N + x];
            }
        _path = PlanPathOn(h, _penalty, b, target, std::min(HOLE_H, 0.5f * lv->GroundHeight), &_holeDist);
        _sincePlan = 0.0f;
        if (_path.empty()) _path = {b, target};
    }
    // Careful near holes and near the goal (a fast ball rolls through the goal item without scoring): there
    // the dent stays closer to the ball and brakes it harder.
    glm::ivec2 bc = cellOf(b);
    int hole = _holeDist.empty() ? 1 << 20 : _holeDist[bc.y * N + bc.x];
    float safe = std::clamp((static_cast<float>(hole) - 2.0f) / 6.0f, 0.35f, 1.0f);
    float toGoal = glm::length(glm::vec2(target.x - b.x, target.z - b.z));
    float care = safe * std::clamp(toGoal / 0.15f, 0.45f, 1.0f);
    // The path point a look-ahead beyond the point nearest the ball; shorter with care, so corners are
    // followed rather than cut.
    size_t near = 0;
    float best = 1e9f;
    for (size_t i = 0; i < _path.size(); ++i) {
        float d = glm::length(glm::vec2(_path[i].x - b.x, _path[i].z - b.z));
        if (d < best) best = d, near = i;
    }
    const float lookAhead = LOOK_AHEAD * std::max(care, 0.5f);
    glm::vec3 aim = _path.back();
    float along = 0.0f;
    for (size_t i = near; i + 1 < _path.size(); ++i) {
        along += glm::length(glm::vec2(_path[i + 1].x - _path[i].x, _path[i + 1].z - _path[i].z));
        if (along >= lookAhead) {
            aim = _path[i + 1];
            break;
        }
    }
    glm::vec2 dir(aim.x - b.x, aim.z - b.z);
    float len = glm::length(dir);
    dir = len > 1e-5f ? dir / len : glm::vec2(0.0f);
    if (len > 1e-5f) _lastDir = dir;
    // Keep the dent ahead of the ball, less far when the ball already runs fast (it brakes in the dent).
    glm::vec3 v = ball->Rigid ? ball->Rigid->Velocity() : glm::vec3(0.0f);
    glm::vec2 lead = dir * std::min(LEAD * care, len + 0.01f) - glm::vec2(v.x, v.z) * 0.25f;
    glm::vec3 want(b.x + lead.x, b.y, b.z + lead.y);

    // A dent pressed into ground this low reaches below the ball's death height: hands off, the ball rolls
    // on its own there.
    if (_base[bc.y * N + bc.x] <= HOLE_H) {
        lift();
        return;
    }
    const glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    if (!_down) {
        // The finger comes down where the dent is wanted, as a player presses next to the ball.
        _finger =
            glm::clamp(screenOf(want), screen * glm::vec2(0.1f, 0.15f), screen * glm::vec2(0.9f, 0.85f));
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
