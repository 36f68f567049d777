/*
 * Turns marker transforms into game-space positions and creates gems from them. Positions pass
 * through DFolderM::SubPos first, and for MarkerRef then through Placed, which applies the ground
 * rule. MarkerGem makes its gem itself and hands it the marker's transform and placement rule.
 */
#include "game/core/Markers.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/EffectLoaderM.h"
#include "game/ground/DFolderM.h"
#include "game/ground/HMapM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<MarkerRef>("MarkerRef") &&
                          RegisterComponent<MarkerFocus, FocusPoint>("MarkerFocus") &&
                          RegisterComponent<MarkerGem>("MarkerGem");
// Content writes these by name.
const bool s_enumNames = RegisterEnum<MarkerRef::TypPos>({{"Land", MarkerRef::TypPos::Land},
                                                          {"Float", MarkerRef::TypPos::Float},
                                                          {"Fix", MarkerRef::TypPos::Fix}});

glm::vec3 Placed(MarkerRef::TypPos typ, float heightFromLand, glm::vec3 own) {
    switch (typ) {
    case MarkerRef::TypPos::Land:
        return HMapM::GetLandY(own, heightFromLand);
    case MarkerRef::TypPos::Float: {
        // With the raised ground at height 1, a marker at 2 stays at 2 and one at 0.5 is lifted to
        // 1.
        glm::vec3 land = HMapM::GetLandY(own, heightFromLand);
        return land.y > own.y ? land : own;
    }
    case MarkerRef::TypPos::Fix:
        return own;
    }
    // Reached only by a value outside the enum, which is treated like Fix.
    return own;
}
} // namespace

void MarkerRef::Reflect(TypeBuilder<MarkerRef>& b) {
    b.Field("PosTyp", &MarkerRef::PosTyp);
    b.Field("HeightFromLand", &MarkerRef::HeightFromLand);
}

glm::vec3 MarkerRef::GmSpcPos() const {
    // _tra is filled in OnCreate; before that the object's own transform is used.
    const Transform* t = _tra ? _tra.Get() : transform();
    return Placed(PosTyp, HeightFromLand, DFolderM::SubPos(t->Position()));
}

glm::vec3 MarkerRef::GmSpcPosNoPlaying() const {
    return Placed(PosTyp, HeightFromLand, DFolderM::SubPos(transform()->Position()));
}

glm::vec3 MarkerFocus::GmSpcPos() const {
    return DFolderM::SubPos(transform()->Position());
}

glm::vec3 MarkerFocus::UniqueCamPos() {
    if (Transform* t = TplTra_.Get()) return DFolderM::SubPos(t->Position());
    return FocusPoint::UniqueCamPos();
}

void MarkerGem::Reflect(TypeBuilder<MarkerGem>& b) {
    b.Field("Tpl", &MarkerGem::Tpl);
    b.Field("PosTyp", &MarkerGem::PosTyp);
    b.Field("Worth", &MarkerGem::Worth);
}

void MarkerGem::Update() {
    if (!_canMake) return;
    int frame = Time::FrameCount();
    // The start value of -999 keeps the first update from matching. A marker first updated in
    // frame 10 only records it and makes its gem in frame 11; if frame 11 is skipped, counting
    // restarts.
    if (frame == _prevFrame + 1) {
        EffectLoaderM* fx = EffectLoaderM::ST();
        Transform* t = fx ? fx->MakeObj(Tpl) : nullptr;
        ItemGemCtrler* gem = t ? t->gameObject()->GetComponent<ItemGemCtrler>() : nullptr;
        _gem = gem;
        if (gem) gem->SetMarker(_tra ? _tra.Get() : transform(), PosTyp, Worth);
        // Cleared even when nothing could be made, so a missing loader or template is not tried
        // again.
        _canMake = false;
    }
    _prevFrame = frame;
}
