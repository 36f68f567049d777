#pragma once
// Small graphics and animators of the UI: an image that is never touched, invisible touch areas (a rect or
// a circle), a flip-book of sprites, and a group that fades with its targets.
// Layering: game/ui builds on the engine and game/core.

#include "engine/core/Reflect.h"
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
