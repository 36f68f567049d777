#pragma once
// A matcap look: a source image (a lit sphere) with rotation, mirroring, levels, hue, saturation and tint.
// Levels authored as designer records; the ground's own look is a MatcapSettingForGnd.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <memory>

namespace engine {
class Texture2D;
}

class MatcapSetting : public engine::Component {
public:
    engine::AssetRef Tex;                       // the source image (PNG); none: nothing is drawn
    float Rot = 0.0f;                           // degrees
    bool Flip = false;                          // mirror horizontally
    float LvW = 1.0f;                           // input white level
    float LvG = 0.5f;                           // input mid-tone position, 0..1
    float LvB = 0.0f;                           // input black level
    float OutW = 1.0f;                          // output white level
    float OutB = 0.0f;                          // output black level
    float Hue = 0.0f;                           // hue turn in half turns (1 = 180 degrees)
    float Sat = 1.0f;                           // saturation factor
    engine::Color Tint{0.5f, 0.5f, 0.5f, 1.0f}; // 0.5 grey leaves the colours as they are

    // Same object, or every field equal (the image by identity of its path, floats exactly).
    bool IsEqual(const MatcapSetting* o) const;
    void CopyFrom(const MatcapSetting& o);
    // The source image, loaded on first use; null without one.
    std::shared_ptr<engine::Texture2D> SourceTexture() const;

    static void Reflect(engine::TypeBuilder<MatcapSetting>& b);
};

class MatcapSettingForGnd : public MatcapSetting {};
