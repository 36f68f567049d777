/*
 * Builds the manager table from the tagged root; without a root the table stays null, so a later
 * lookup tries again.
 */
#include "game/core/StonBase.h"

using namespace engine;

GameObject* StonBase::FindRoot() {
    if (GameObject* r = World::FindWithTag("Root", false)) return r;
    return World::FindWithTag("Root", true);
}

void StonBase::makeStonList() {
    if (s_stonsDic) return;
    GameObject* root = FindRoot();
    if (!root) return;
    s_stonsDic = std::make_unique<Dic>();
    std::vector<StonBase*> all;
    root->GetComponentsInChildren<StonBase>(all, true);
    // Keyed by dynamic type; emplace keeps the first of two instances of one type.
    for (StonBase* s : all) s_stonsDic->emplace(std::type_index(typeid(*s)), s);
}

void StonBase::deleteStonDic() {
    s_stonsDic.reset();
}
