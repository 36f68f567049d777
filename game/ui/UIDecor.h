#pragma once
// Small graphics and animators of the UI: an image that is never touched, invisible touch areas (a rect or
// a circle), a flip-book of sprites, and a group that fades with its targets.
// Layering: game/ui builds on the engine and game/core.

#include "engine/core/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"

#include <vector>

namespace engine {
class CanvasGroup;
}

// An image pointers never hit.
class UIImageSimple : public engine::Image {
public:
    void OnCreate() override;
    bool IsRaycastLocationValid(glm::vec2) const override { return false; }
};

// Draws nothing but catches touches over its rect.
class UIDummyTouchArea : public engine::Graphic {
public:
    const engine::UiTexture* PopulateMesh(engine::UiMesh& mesh, float) override {
        mesh.Clear();
        return nullptr;
    }
};

// Draws nothing; catches touches strictly inside the circle about its pivot whose radius is half its height.
class UIDummyTouchAreaCircle : public UIDummyTouchArea {
public:
    bool IsRaycastLocationValid(glm::vec2 screenPoint) const override;
};

// A ring in place of a rectangle: outer radius half the smaller side of its size delta, inner radius
// (1 - thickness) of that; the drawn fraction is the fill amount (or its rest with m_revAngle), cut into
// equal segments of at most m_divide of a turn, from m_origin turns, counter-clockwise or (m_clockwise)
// clockwise. The sprite is mapped as onto a disc filling its rect, m_scale scaling the directions.
class UIImageCircle : public engine::Image {
public:
    float m_thickness = 0.2f; // 0..1 of the radius
    float m_origin = 0.0f;    // turns
    bool m_clockwise = false;
    bool m_revAngle = false;
    float m_scale = 1.0f;
    float m_divide = 1.0f / 32.0f; // largest segment, turns

    float Thickness() const { return m_thickness; }
    void SetThickness(float v) { m_thickness = v; }
    float AngleOffset() const { return m_origin; }
    void SetAngleOffset(float v) { m_origin = v; }
    bool Flip() const { return m_clockwise; }
    void SetFlip(bool v) { m_clockwise = v; }

    const engine::UiTexture* PopulateMesh(engine::UiMesh& mesh, float pixelScale) override;
    static void Reflect(engine::TypeBuilder<UIImageCircle>& b);
};

// A waiting spinner on a ring image: the ring's start turns once every RotDur seconds while its fill grows
// and shrinks over Dur seconds with ease, the drawing direction flipping at each turn. Unscaled time.
class UIGuruGuru : public engine::Component {
public:
    float Dur = 2.0f, RotDur = 2.0f; // seconds
    engine::Ease ease = engine::Ease::InOutSine;

    void OnEnable() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<UIGuruGuru>& b);

private:
    engine::Ref<UIImageCircle> _img;
    double _t = 0.0;
};

// Shows Sprites in turn, one every Rate frames (backwards when IsReverse), on the image of its object.
class UIParaParaAnim : public engine::Component {
public:
    bool IsReverse = false;
    int Rate = 1; // frames a sprite, at least 1
    std::vector<engine::AssetRef> Sprites;
    engine::Ref<engine::Image> image;

    void Update() override;
    static void Reflect(engine::TypeBuilder<UIParaParaAnim>& b);
};

// Its opacity is the product of its targets' group opacities (targets without a group count as 1), unless
// its own group is being tweened; when a target is inactive, so is it.
class UIFadeOutWithTarget : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Targets;

    void OnCreate() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<UIFadeOutWithTarget>& b);

private:
    void Follow();
    engine::Ref<engine::CanvasGroup> cg;
};

// Draws a hidden text for one frame shortly after start, so its glyphs are in the atlas before they are
// first needed (a loading screen's title, for one).
class UIFontPreDrawForLoad : public engine::Component {
public:
    engine::Ref<engine::GameObject> PreDrawText;

    void OnCreate() override;
    void Start() override { _frames = 0; }
    void Update() override;
    static void Reflect(engine::TypeBuilder<UIFontPreDrawForLoad>& b);

private:
    int _frames = -1; // frames since start; -1 before it
};
