#pragma once
// Start-up step run once before the first scene is loaded: creates the persistent "Manager" object with the
// managers that outlive scene changes, in their initialisation order.

namespace engine {
class GameObject;
}

class MakeDontDestroyMgers {
public:
    static engine::GameObject* OnBeforeSceneLoad();
};
