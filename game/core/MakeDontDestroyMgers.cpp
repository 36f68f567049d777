/*
 * Builds the one object that carries the game-wide managers. The ad managers are only added here;
 * the loading screen calls their Init later, through their singletons.
 */
#include "game/core/MakeDontDestroyMgers.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/ads/AdBannerM.h"
#include "game/ads/AdIStitialM.h"
#include "game/ads/AdNetM.h"
#include "game/ads/AdRewardM.h"
#include "game/core/SettingForWholeGame.h"
#include "game/persistence/PrefsM.h"
#include "game/services/AnalyticM.h"
#include "game/services/AndroidBackkey.h"
#include "game/services/AppSettingM.h"
#include "game/services/LocalizeM.h"

using namespace engine;

GameObject* MakeDontDestroyMgers::OnBeforeSceneLoad() {
    GameObject* g = GameObject::Create("Manager");
    // Marked before the managers are added, so the object is already persistent when their
    // creation hooks run.
    World::KeepAcrossLoads(g);
    // Each creation hook runs as its component is added: this is also the order in which they initialise.
    g->AddComponent<SettingForWholeGame>();
    g->AddComponent<PrefsM>();
    g->AddComponent<AppSettingM>();
    g->AddComponent<LocalizeM>();
    g->AddComponent<AnalyticM>();
    // The same order, network first and then the ad kinds, is used by the loading screen's Init
    // calls.
    g->AddComponent<AdNetM>();
    g->AddComponent<AdRewardM>();
    g->AddComponent<AdIStitialM>();
    g->AddComponent<AdBannerM>();
    g->AddComponent<AndroidBackkey>();
    return g;
}
