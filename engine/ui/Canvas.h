#pragma once
// The UI canvas: screen-space overlay canvases, drawn after the world in sort order, each over its tree of
// rect transforms and graphics (images, texts), with canvas groups, layout groups and ray casting.
//
// Layering: engine/ui includes engine/core, engine/math, engine/input and the platform's Screen facts
// (engine/platform/Application.h, header only); its batch renderer builds on engine/gfx's shaders and
// self-freeing GL handles (only in its sources); it never includes game/.
//
// Space: a root canvas (one with no enabled canvas above it) covers the screen. Its rect is the screen's
// size divided by its scale factor, in canvas units, with its lower left corner at the world origin; world
// space under it is screen pixels, origin lower left, so a root canvas's own object should sit unmoved at the
// origin (a scene root, or under unmoved holders). A canvas below another one is laid out and drawn as a
// part of its root canvas.
//
// Each frame: Canvas::UpdateLayouts sizes the root canvases to the screen, then walks each tree parents
// first, updating rects and running layout groups; RenderAll (in the frame's UI phase) does that and draws;
// UiRaycast does it and hits.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Rect.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Graphic;
class RectTransform;

// A graphic as its canvas sees it in one pass.
struct CanvasGraphic {
    Graphic* graphic;
    RectTransform* rect;
    float alpha;          // the canvas groups' product
    bool raycastable;     // raycastTarget set and no group above blocks raycasts
    bool clipped = false; // a RectMask2D on or above it
    engine::Rect clip;    // screen pixels: where it may be drawn and hit
};

class Canvas : public Component {
public:
    int sortingOrder = 0; // root canvases draw in increasing order; equal orders in the order enabled

    // Screen pixels per canvas unit (a nested canvas has its root's).
    float ScaleFactor() const;
    bool IsRootCanvas() const;
    // The outermost enabled canvas at or above this one.
    Canvas* RootCanvas() const;

    // This canvas's enabled graphics on active objects, in draw order (depth first, in hierarchy order, an
    // object's own graphics before its children's). Canvases below it that are disabled hide their trees.
    void CollectGraphics(std::vector<CanvasGraphic>& out) const;

    // Root canvases that are enabled on active objects, in draw order.
    static void RootCanvases(std::vector<Canvas*>& out);
    // Sizes every root canvas to the screen and lays out its tree.
    static void UpdateLayouts();
    // Lays out, then draws every root canvas over the bound framebuffer, which has the screen's size. Draws
    // nothing, and touches no GL state, when there is no canvas.
    static void RenderAll();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Canvas>& b);

private:
    void FitScreen();
    float _scaleFactor = 1.0f;
};

// How big canvas units are on the screen (on the canvas's own object; root canvases only).
// ScaleWithScreenSize follows the common rule: the scale is the reference resolution's ratio to the screen,
// width's and height's taken on a log scale and blended by matchWidthOrHeight (0: width only, 1: height
// only); Expand takes the smaller ratio (the whole reference area stays on screen), Shrink the larger.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                // ConstantPixelSize: screen pixels per canvas unit
    glm::vec2 referenceResolution{800, 600}; // ScaleWithScreenSize: canvas units the design was made for
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f; // 0..1

    // Screen pixels per canvas unit on a screen of this size (pixels).
    float ScaleFactorFor(glm::vec2 screenSize) const;

    static void Reflect(TypeBuilder<CanvasScaler>& b);
};

} // namespace engine
