#pragma once
// Loading a scene additively in the background. The work is spread over frames, one step in each frame's
// end-of-frame phase: read and parse the file; build one root object (inactive, no hook run); ...; resolve
// references and run the after-load hooks. The operation then holds at progress 0.9 until
// allowSceneActivation is set; activation makes the scene, runs its objects' lifecycle hooks (their Start
// comes in the next frame) and finishes the operation at progress 1. The active scene stays the active one.
//
//   auto op = SceneLoads::LoadAsync("scenes/Main.json");
//   op->allowSceneActivation = false;
//   ... later: op->allowSceneActivation = true; wait until op->isDone()
//
// Layering: engine/core only.

#include "engine/core/Template.h"

#include <memory>
#include <string>

namespace engine {

class Scene;

class SceneLoadOp {
public:
    explicit SceneLoadOp(std::string path);
    ~SceneLoadOp();
    SceneLoadOp(const SceneLoadOp&) = delete;
    SceneLoadOp& operator=(const SceneLoadOp&) = delete;

    // When false, a finished build waits (progress 0.9) until it is set.
    bool allowSceneActivation = true;

    // 0..0.9 while building, 0.9 while activation is held back, 1 once done.
    float progress() const { return _progress; }
    // Activated, or failed.
    bool isDone() const { return _done; }
    // The loaded scene once done; null when the file could not be used.
    Scene* scene() const { return _scene; }
    const std::string& path() const { return _path; }
    // Every problem found while loading, with file, object path, component and key.
    const LoadReport& report() const { return _report; }

    // One step of work. The end-of-frame phase calls it through SceneLoads::StepAll.
    void Step();

private:
    enum class Stage { Parse, Build, Resolve, Activate, Done };

    std::string _path;
    LoadReport _report;
    std::unique_ptr<SceneBuild> _build;
    Stage _stage = Stage::Parse;
    float _progress = 0.0f;
    bool _done = false;
    Scene* _scene = nullptr;
};

class SceneLoads {
public:
    // Starts a background load of the scene template at path; its first step runs at this frame's end.
    static std::shared_ptr<SceneLoadOp> LoadAsync(const std::string& path);
    // Advances every running load by one step and forgets the finished ones (the world's end of frame).
    static void StepAll();
    static int RunningCount();
    // Drops every running load; their built objects are freed unhooked (World::Reset).
    static void Clear();
};

} // namespace engine
