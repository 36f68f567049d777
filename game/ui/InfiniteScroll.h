#pragma once
// The endless strip of level cards: HScrollRect (a one-axis scroll view moved by first-touch drags, with
// smoothing, inertia after release and an optional rubber band), HScrollBar (its bar, fading out while
// calm) and InfiniteScroll (an odd number of cards, at most 31, recycled from one end of the strip to the
// other as the content moves). UIStageItem is a card's touch part: a tap selects and centres it.
//
// Per-frame factors are scaled by k = unscaled frame time x the game's global time factor x 60, so they
// are frame-rate independent and stand still while the game is paused.
// Layering: game/ui builds on the engine, game/core and game/rendering.

#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/HCallback.h"
#include "game/ui/TchHandlers.h"
#include "game/ui/TouchAreaControls.h"

#include <cfloat>
#include <vector>

namespace engine {
class CanvasGroup;
}

class HScrollRect : public engine::Component, public ITchDragEventPassCatcher {
public:
    engine::Ref<engine::RectTransform> Content;
    float DragPower = 0.42f;         // per-frame smoothing toward the finger
    float DecelerationRate = 0.977f; // per-frame velocity factor after release
    float VelocityPw = 0.66f;        // per-frame smoothing of the measured velocity
    AxisType Axis = AxisType::X_Holizontal;
    bool isFitContentSize = false; // keep the content inside the view with a rubber band
    float FitMax = 0.2f;           // largest overshoot, fraction of the view's length
    float FitPowCoef = 0.7f;
    float FitVelCoef = 5.0f;

    bool IsDragging() const { return _dragging; }
    bool IsTching() const { return _isTching; }
    float DragAmount() const;
    float Velocity() const { return _velocity; } // UI units per 60 Hz frame
    void StopMove();
    void calcFitAdjust();
    float FitContentAdjust() const { return _fitContentAdjust; }
    // The content's position along the axis.
    float ContentPos() const;

    engine::GameObject* GameObj() const override { return gameObject(); }
    bool CanReceivePassTch() const override;

    void OnFirstTchDown(engine::PointerEventData& p) override;
    void OnFirstTchUp(engine::PointerEventData& p) override;
    void OnFirstTchCancel(engine::PointerEventData& p) override;
    void OnFirstTchBeginDrag(engine::PointerEventData& p) override;
    void OnFirstTchDrag(engine::PointerEventData& p, bool isBegin) override;
    void OnFirstTchEndDrag(engine::PointerEventData& p) override;
    void OnFirstTchCancelDrag(engine::PointerEventData& p) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<HScrollRect>& b);

private:
    void SetContentPos(float v);
    void ForceFit();
    // View and content extents along the axis, in the view's own space.
    bool Extents(float& vMin, float& vMax, float& cMin, float& cMax) const;

    bool _isTching = false;
    int _x = 0;
    float _velocity = 0.0f;
    bool _dragging = false;
    float _aimPos = 0.0f;
    float _dragPos = 0.0f;
    float _dragStartPos = 0.0f;
    bool _isFirst = false;
    float _fitContentAdjust = 0.0f;
};

class HScrollBar : public engine::Component {
public:
    engine::Ref<engine::RectTransform> m_ScrollRect, m_ContentRect, m_BarRect;
    AxisType Axis = AxisType::X_Holizontal;
    bool m_IsHideWhenCalm = true;

    void OnCreate() override;
    void OnDisable() override;
    void LateUpdate() override;
    float Alpha() const { return _alpha; }

    static void Reflect(engine::TypeBuilder<HScrollBar>& b);

private:
    int _x = 0;
    engine::Ref<engine::CanvasGroup> _cg;
    engine::Ref<engine::GameObject> _barGO;
    engine::Ref<HScrollRect> _scroll;
    float _alpha = 0.0f;
    float _lastPosC = -FLT_MAX, _lastSizeC = -FLT_MAX, _lastSizeA = -FLT_MAX;
    bool _useBar = false;
};

class InfiniteScroll;

// A card of the strip. Its touch part: released inside, it asks its list to select and centre it. Its look
// shows the level number in LvText (when set) and dims while not selected.
class UIStageItem : public engine::Component, public IFirstTchUpInsideHandler {
public:
    engine::Ref<engine::Text> LvText;
    engine::Ref<engine::Graphic> SelectedMark; // shown while this card is the selected one

    int LvIdx() const { return _lvIdx; }
    void SetLvIdxAndPos(int idx, float posX);
    void SetupFig();
    void BeButtonsDeactive(bool isForce, bool isAnim);
    void SetList(InfiniteScroll* list);

    void OnFirstTchUpInside(engine::PointerEventData& p) override;
    static void Reflect(engine::TypeBuilder<UIStageItem>& b);

private:
    int _lvIdx = 0;
    engine::Ref<InfiniteScroll> _list;
};

class InfiniteScroll : public engine::Component {
public:
    static constexpr int MAX_ITEM_CNT = 31;
    static constexpr float DESELECT_DRAG = 150.0f; // UI units

    engine::Ref<UIStageItem> ItemSource;
    // Cards in the endless strip when there is no level manager (a gallery); 0 takes the level count.
    int ItemTotal = 0;

    int SelectedLvIdx() const { return _selectedLvIdx; }
    int ItemCnt() const { return _itemCnt; }
    const std::vector<engine::Ref<UIStageItem>>& Items() const { return stList; }
    int CenterIdx() const { return _centerIdx; }
    void ItemSelected(UIStageItem* st);
    void SetupFigAll();
    // Level index of relative index r, wrapped around the level count.
    int LvIdxRelative(int r) const;
    int calcItemCnt() const;
    // Centres card n of the list (0-based, left to right), as a tap on it does.
    void CentreOnCard(int n);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

    static void Reflect(engine::TypeBuilder<InfiniteScroll>& b);

private:
    void setupItems();
    void DeselectAll();
    float ContentScaleX() const;

    int _itemCnt = 0;
    std::vector<engine::Ref<UIStageItem>> stList;
    int _selectedLvIdx = -1;
    engine::Ref<engine::RectTransform> _tra;
    int _centerIdx = 0;
    float _itemW = 100.0f;
    int _centerIdxDist = 0;
    engine::Ref<HScrollRect> _scrollM;
    glm::vec2 _preAncPos{0.0f};
    bool _refreshNextFrame = false;
    void OnSizeChanged0();
    void OnSizeChanged2();
};
