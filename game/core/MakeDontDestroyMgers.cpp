#include "game/core/MakeDontDestroyMgers.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/SettingForWholeGame.h"
#include "game/persistence/PrefsM.h"

using namespace engine;

GameObject* MakeDontDestroyMgers::OnBeforeSceneLoad() {
    GameObject* g = GameObject::Create("Manager");
    World::KeepAcrossLoads(g);
    // Each creation hook runs as its component is added: this is also the order in which they initialise.
    g->AddComponent<SettingForWholeGame>();
    g->AddComponent<PrefsM>();
    return g;
}
