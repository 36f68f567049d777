#include "game/gameplay/ItemGemCtrler.h"

#include "game/ground/DFolderM.h"
#include "game/ground/HMapM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<ItemGemCtrler>("ItemGemCtrler");
constexpr float GEM_H = 0.03f; // height above the ground, game units
} // namespace

void ItemGemCtrler::SetMarker(Transform* mkTra, int32_t posTyp, int worth) {
    _mkTra = mkTra;
    _posTyp = static_cast<TypPos>(posTyp);
    _worth = worth;
    Update();
}

void ItemGemCtrler::Update() {
    Transform* mk = _mkTra.Get();
    if (!mk) return;
    glm::vec3 own = DFolderM::SubPos(mk->Position());
    glm::vec3 p = own;
    if (_posTyp != TypPos::Fix) {
        glm::vec3 land = HMapM::GetLandY(own, GEM_H);
        p = _posTyp == TypPos::Land || land.y > own.y ? land : own;
    }
    transform()->SetLocalPosition(p);
}
