#pragma once
// One extra gem of a stack, above the bottom gem (its boss): follows the boss's figure with a lag that grows
// with its place in the stack, turned a little further back than the one below, and goes through the boss's
// states a moment after it: collected one after another, each with its own star and award count (and its
// own `gem <x> <z>` trace line).

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/gameplay/ItemGemCtrler.h"

namespace engine {
class MeshRenderer;
}

class ItemGemForAdd : public engine::Component {
public:
    static constexpr float DIST_ADD_GEM = 0.015f;

    engine::Ref<engine::MeshRenderer> GemRender;
    engine::Ref<engine::GameObject> GemGO; // the visible object

    // idx 1 for the first extra gem above the boss, 2 for the next...
    void SetBoss(int idx, ItemGemCtrler* boss, engine::Transform* tarFigTra, engine::Transform* tarGemTra);
    void BossStateChanged(ItemGemCtrler::ItemState cur);
    int Idx() const { return _idx; }
    // Seconds after the boss's hit at which the gem idx is collected: x - 0.4 x^2 with x = 0.1 idx.
    static float HitDelay(int idx);

    void OnCreate() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<ItemGemForAdd>& b);

private:
    void hit();

    int _idx = 1;
    engine::Transform* _tra = nullptr;
    engine::Ref<engine::Transform> _tarFigTra;
    engine::Ref<engine::Transform> _tarGemTra;
    glm::vec3 _addPos{0.0f};
    engine::Ref<ItemGemCtrler> _boss;
    float _damp = 0.0f;
    glm::quat _rotPlus{1.0f, 0.0f, 0.0f, 0.0f};
};
