#include "engine/core/SceneLoad.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Shares of the progress bar: reading the file, building the roots, resolving. They add up to 0.9, the
// value a load holds at while its activation waits.
constexpr float PARSE_SHARE = 0.1f;
constexpr float BUILD_SHARE = 0.7f;
constexpr float HELD_PROGRESS = 0.9f;

std::vector<std::shared_ptr<SceneLoadOp>>& Running() {
    static std::vector<std::shared_ptr<SceneLoadOp>> running;
    return running;
}

} // namespace

SceneLoadOp::SceneLoadOp(std::string path) : _path(std::move(path)) {}

SceneLoadOp::~SceneLoadOp() = default;

void SceneLoadOp::Step() {
    switch (_stage) {
    case Stage::Parse:
        _build = std::make_unique<SceneBuild>(_path, &_report);
        if (!_build->Parse()) {
            _build.reset();
            _stage = Stage::Done;
            _progress = 1.0f;
            _done = true;
            return;
        }
        _progress = PARSE_SHARE;
        _stage = _build->RootCount() > 0 ? Stage::Build : Stage::Resolve;
        return;
    case Stage::Build:
        _build->BuildNext();
        _progress = PARSE_SHARE + BUILD_SHARE * static_cast<float>(_build->BuiltCount()) /
                                      static_cast<float>(_build->RootCount());
        if (_build->BuiltCount() >= _build->RootCount()) _stage = Stage::Resolve;
        return;
    case Stage::Resolve:
        _build->Resolve();
        _progress = HELD_PROGRESS;
        _stage = Stage::Activate;
        return;
    case Stage::Activate:
        if (!allowSceneActivation) return;
        _scene = _build->Activate(true);
        _build.reset();
        _stage = Stage::Done;
        _progress = 1.0f;
        _done = true;
        return;
    case Stage::Done:
        return;
    }
}

std::shared_ptr<SceneLoadOp> SceneLoads::LoadAsync(const std::string& path) {
    auto op = std::make_shared<SceneLoadOp>(path);
    Running().push_back(op);
    return op;
}

void SceneLoads::StepAll() {
    auto& running = Running();
    // An activation's hooks may start another load: it takes its first step in the next frame.
    const size_t n = running.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<SceneLoadOp> op = running[i];
        op->Step();
    }
    std::erase_if(running, [](const std::shared_ptr<SceneLoadOp>& op) { return op->isDone(); });
}

int SceneLoads::RunningCount() {
    return static_cast<int>(Running().size());
}

void SceneLoads::Clear() {
    Running().clear();
}

} // namespace engine
