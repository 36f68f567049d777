#pragma once
// A two-state fade of a UI rectangle: shown at full opacity or hidden at a low one, by a canvas group that it
// takes (or adds) on the target. Tweens run on real time under this component's identifier.

#include "engine/core/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"
#include "game/core/StonBase.h"

#include <cstdint>

namespace engine {
class CanvasGroup;
}

class UIHideAndAppear : public engine::Component {
public:
    enum class DefaultState : int32_t { NotSet = 0, Show = 1, Hide = 2 };

    engine::Ref<engine::RectTransform> Target; // its own rectangle when not set
    float HideAlpha = 0.1f;
    float DurHide = 0.25f, DurShow = 0.25f; // seconds
    float DelayHide = 0.0f, DelayShow = 0.0f;
    engine::Ease EaseHide = engine::Ease::OutCubic, EaseShow = engine::Ease::OutCubic;
    DefaultState DefaultVal = DefaultState::Show;
    bool CanTchWhile = true; // touches go through while it fades

    void SetShow(bool isShow, bool isAnim);
    void Show(bool isAnim) { SetShow(true, isAnim); }
    void Hide(bool isAnim) { SetShow(false, isAnim); }
    bool IsShown() const { return _shown; }

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<UIHideAndAppear>& b);

private:
    bool Init();

    engine::Ref<engine::CanvasGroup> _cg;
    bool _shown = true;
};

// The in-play UI that fades out while a finger steers on the whole-screen touch area.
class UIHideWhileMainScTch : public UIHideAndAppear {};
