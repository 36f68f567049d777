#pragma once
// Layout and visibility helpers placed on UI objects: the safe area and canvas-scale adaptation, a two-state
// cross-fade of two groups (optionally scaling them), and the reset of a UI tree to its authored layout when
// a screen closes (UIStoreDefaultTransform with its markers). Tweens run on unscaled real time under the
// component's own identity number and are killed when it is destroyed.
// Layering: game/ui builds on the engine, game/core and game/rendering.

#include "engine/core/Reflect.h"
#include "engine/math/Rect.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <vector>

namespace engine {
class CanvasGroup;
}

// Marks a component that owns its canvas group's visibility: fades leave such a group's default alone.
class ICanvGrpVisibleSetter {
public:
    virtual ~ICanvGrpVisibleSetter() = default;
};
// Whether g carries an enabled-or-not component marked as owning its canvas group's visibility.
bool HasCanvGrpVisibleSetter(const engine::GameObject* g);

// Anchors its rect to the platform's safe area, with a small margin: 10 UI units on a side without inset,
// the inset less 5 units on a side with one.
class UIScrnSafeArea : public engine::Component {
public:
    // The rect the anchors are set from, screen pixels, origin lower left.
    static engine::Rect SafeRect(glm::vec4 safeArea, glm::vec2 screen);
    void Apply();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Rect _lastSafeArea;
};

// The loading screen's form: every frame the screen's size changed, anchors to the safe area's vertical
// extent only (no margins, full width).
class UIScrnSafeAreaForLoadingScene : public engine::Component {
public:
    void Update() override;

private:
    engine::Rect _lastSafeArea;
    int preW = 0, preH = 0;
};

// Cancels a canvas scale set from the canvas reference size: local scale (r / 1000, r / 1000, 1).
class UICanvScaleCanceller : public engine::Component {
public:
    void Apply();
    void OnEnable() override;
    void OnDisable() override;
};

// Lets its child cover the whole screen again inside a safe-area rect.
class UIScrnSafeAreaCanceller : public engine::Component {
public:
    engine::Ref<UIScrnSafeArea> SafeArea;
    void Apply();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(engine::TypeBuilder<UIScrnSafeAreaCanceller>& b);
};

// Keeps the canvas scaler's reference resolution at (r, r) for the screen's canvas reference size r.
class UICanvasScaleCtrler : public engine::Component {
public:
    engine::Ref<engine::CanvasScaler> CanvScaler;
    void Apply();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(engine::TypeBuilder<UICanvasScaleCtrler>& b);
};

// Shows one of two groups: A or B, faded across or at once.
class UISwapCanvasGroup : public engine::Component {
public:
    enum class DefaultState : int32_t { NotSet = 0, A = 1, B = 2 };

    engine::Ref<engine::RectTransform> ObjA, ObjB;
    float DurBToA = 0.25f, DurAToB = 0.25f; // seconds
    engine::Ease EaseToA = engine::Ease::OutCubic, EaseToB = engine::Ease::OutCubic;
    DefaultState DefaultVal = DefaultState::NotSet;
    bool CanTchWhile = true; // both groups take touches while fading

    void swapGroup(bool isA, bool isAnim);
    void SetActive(bool isA, bool isAnim) { swapGroup(isA, isAnim); }
    void SetA(bool isAnim) { swapGroup(true, isAnim); }
    void SetB(bool isAnim) { swapGroup(false, isAnim); }
    bool IsA() const { return _isA; }

    void OnCreate() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UISwapCanvasGroup>& b);

protected:
    virtual void OnSwap(bool isA, bool isAnim, float dur, engine::Ease ease);
    bool Init();
    engine::Ref<engine::CanvasGroup> _cgA, _cgB;
    bool _isA = true;
};

// As the swap, and scales the groups: SizeA while A is shown, SizeB while B is.
class UISwapCanvasGroupWithSize : public UISwapCanvasGroup {
public:
    float SizeA = 1.0f, SizeB = 1.2f;
    static void Reflect(engine::TypeBuilder<UISwapCanvasGroupWithSize>& b);

protected:
    void OnSwap(bool isA, bool isAnim, float dur, engine::Ease ease) override;
};

// A layout element whose min and preferred sizes are the H fields in landscape and the V fields otherwise.
class LayoutElementWidthDivHorizonVertical : public engine::LayoutElement {
public:
    float m_MinWidthH = -1, m_MinWidthV = -1, m_MinHeightH = -1, m_MinHeightV = -1;
    float m_PreferredWidthH = -1, m_PreferredWidthV = -1, m_PreferredHeightH = -1, m_PreferredHeightV = -1;

    // Copies the fields of the screen's orientation into the element (layout reads them each frame).
    void Apply();
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
    static void Reflect(engine::TypeBuilder<LayoutElementWidthDivHorizonVertical>& b);
};

// Matches a target rect on screen whatever the scales of its own ancestors: after the frame's updates it
// rescales itself to the target's world scale and takes the target's rect, measured in its own space.
class UIAvoidAncestorScale : public engine::Component {
public:
    engine::Ref<engine::RectTransform> m_MimicTarget;

    void OnCreate() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<UIAvoidAncestorScale>& b);

private:
    engine::Rect _lastTarRect;
};

class LayoutElementRemoteReceiver;

// A layout element that has its receiver copy its rect whenever the rect changes (the layout moved or
// sized it).
class LayoutElementRemote : public engine::LayoutElement {
public:
    engine::Ref<LayoutElementRemoteReceiver> m_Receiver;

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<LayoutElementRemote>& b);

private:
    engine::Rect _lastRect;
    glm::vec2 _lastAnchors[2]{};
};

// Copies the anchors, pivot, size and position of the chosen axes from a remote element's rect, while
// enabled and the remote is active and enabled.
class LayoutElementRemoteReceiver : public engine::Component {
public:
    enum class Axis : int32_t { X = 1, Y = 2, XY = 3 };
    Axis m_Axis = Axis::X;
    engine::Ref<LayoutElementRemote> m_Remote;

    void Copy();
    bool Driven() const { return _driven; }
    void OnEnable() override;
    void OnDisable() override { _driven = false; }
    static void Reflect(engine::TypeBuilder<LayoutElementRemoteReceiver>& b);

private:
    bool _driven = false;
};

// Markers of the layout reset.
class UIIgnoreResetOnAncestorDisable : public engine::Component {};

class UISetOpaqueOnAncestorDisable : public engine::Component, public ICanvGrpVisibleSetter {
public:
    engine::CanvasGroup* Group();
    void OnDestroy() override;

private:
    engine::Ref<engine::CanvasGroup> _cg;
};

class UISetInvisibleOnAncestorDisable : public engine::Component, public ICanvGrpVisibleSetter {
public:
    engine::CanvasGroup* Group();
    void OnDestroy() override;

private:
    engine::Ref<engine::CanvasGroup> _cg;
};

// On a UI root: remembers every rect's authored layout below it, so screens can return to it.
class UIStoreDefaultTransform : public engine::Component {
public:
    struct StoreTra {
        glm::vec3 localPos{0.0f};
        glm::quat localRot{1, 0, 0, 0};
        glm::vec3 localScale{1.0f};
        glm::vec2 ancMin{0.5f}, ancMax{0.5f}, ancPos{0.0f}, sizeDelta{100.0f}, pivot{0.5f};
    };

    // Kills the neurons' and the rects' tweens below root and puts every stored, not ignored rect back;
    // then makes the opaque markers' groups shown and the invisible markers' hidden (root's own object is
    // left active or not when notSetSelfActive).
    static void RestoreTransform(engine::RectTransform* root, bool notSetSelfActive);
    static bool IsStored(const engine::RectTransform* rt);

    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline std::map<int, StoreTra> s_storeDic; // by the rect's identity number
    static inline std::vector<int> _ignoreList;
};

// Returns its rect's tree to the authored layout each time its object is deactivated.
class UIResetRectTraOnDeactivate : public engine::Component {
public:
    void OnDisable() override;
};
