/*
 * Holds the values of a matcap look, compares and copies them, and loads the source image on
 * request. Reflect, IsEqual and CopyFrom each list the fields by hand, so a new field has to be
 * added to all three or it will be missed in loading, comparison or copying.
 */
#include "game/ground/MatcapSetting.h"

#include "engine/gfx/Texture.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<MatcapSetting>("MatcapSetting") &&
                          RegisterComponent<MatcapSettingForGnd, MatcapSetting>("MatcapSettingForGnd");
}

void MatcapSetting::Reflect(TypeBuilder<MatcapSetting>& b) {
    b.Field("Tex", &MatcapSetting::Tex);
    b.Field("Rot", &MatcapSetting::Rot);
    b.Field("Flip", &MatcapSetting::Flip);
    b.Field("LvW", &MatcapSetting::LvW);
    b.Field("LvG", &MatcapSetting::LvG);
    b.Field("LvB", &MatcapSetting::LvB);
    b.Field("OutW", &MatcapSetting::OutW);
    b.Field("OutB", &MatcapSetting::OutB);
    b.Field("Hue", &MatcapSetting::Hue);
    b.Field("Sat", &MatcapSetting::Sat);
    b.Field("Tint", &MatcapSetting::Tint);
}

bool MatcapSetting::IsEqual(const MatcapSetting* o) const {
    if (o == this) return true;
    if (!o) return false;
    // Tint alone is compared approximately, so two settings can count as equal with slightly
    // different tints; a change in any other field, however small, makes them differ.
    return Tex == o->Tex && Rot == o->Rot && Flip == o->Flip && LvW == o->LvW && LvG == o->LvG &&
           LvB == o->LvB && OutW == o->OutW && OutB == o->OutB && Hue == o->Hue && Sat == o->Sat &&
           Approximately(Tint, o->Tint);
}

void MatcapSetting::CopyFrom(const MatcapSetting& o) {
    Tex = o.Tex;
    Rot = o.Rot;
    Flip = o.Flip;
    LvW = o.LvW;
    LvG = o.LvG;
    LvB = o.LvB;
    OutW = o.OutW;
    OutB = o.OutB;
    Hue = o.Hue;
    Sat = o.Sat;
    Tint = o.Tint;
}

std::shared_ptr<Texture2D> MatcapSetting::SourceTexture() const {
    return Tex.Empty() ? nullptr : Texture2D::Load(Tex.path);
}
