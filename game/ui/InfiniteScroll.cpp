/*
 * Scrolls content along one axis, sizes and fades a bar to match, and runs an endless strip of
 * numbered cards from a small pool. First-touch events move an aim position; the scroll view's
 * LateUpdate eases the content towards it, glides on after release and pulls it back at the edges.
 * The strip's Update reads its own anchored position, moves the card at one end to the other and
 * renumbers it. A tapped card reports to the strip, which records the selection, halts the glide
 * and tweens itself until that card is centred.
 */
#include "game/ui/InfiniteScroll.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "game/core/GLevelM.h"
#include "game/core/TimeM.h"
#include "game/core/TwHelper.h"
#include "game/rendering/ScSizeM.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;

namespace {
// The constant exists to run the registrations during static initialisation; the && chain stops at
// the first one that returns false.
const bool s_registered =
    RegisterComponent<HScrollRect>("HScrollRect") && RegisterComponent<HScrollBar>("HScrollBar") &&
    RegisterComponent<UIStageItem>("UIStageItem") && RegisterComponent<InfiniteScroll>("InfiniteScroll");

// The frame's step in 60 Hz frames, standing still while the game is paused.
float FrameK() {
    // Rates below are therefore per 60 Hz frame: at scale 1 a 1/60 s frame gives 1, a 1/30 s frame
    // gives 2, and a scale of 0 gives 0.
    return Time::UnscaledDeltaTime() * TimeM::GlobalScale() * 60.0f;
}

// rt's rect in view's own space along axis x: min and max.
void RectInSpace(const RectTransform* rt, const RectTransform* view, int x, float& lo, float& hi) {
    // Going through world corners takes in the scale and rotation of everything between the two
    // transforms, so the result can be compared directly with view's LocalRect.
    auto corners = rt->WorldCorners();
    lo = FLT_MAX;
    hi = -FLT_MAX;
    glm::mat4 toView = glm::inverse(view->LocalToWorldMatrix());
    for (const glm::vec3& c : corners) {
        glm::vec3 v = toView * glm::vec4(c, 1.0f);
        lo = std::min(lo, v[x]);
        hi = std::max(hi, v[x]);
    }
}
} // namespace

// ---- scroll view
// -----------------------------------------------------------------------------------------

void HScrollRect::Reflect(TypeBuilder<HScrollRect>& b) {
    b.Field("Content", &HScrollRect::Content);
    b.Field("DragPower", &HScrollRect::DragPower);
    b.Field("DecelerationRate", &HScrollRect::DecelerationRate);
    b.Field("VelocityPw", &HScrollRect::VelocityPw);
    b.Field("Axis", &HScrollRect::Axis);
    b.Field("isFitContentSize", &HScrollRect::isFitContentSize);
    b.Field("FitMax", &HScrollRect::FitMax);
    b.Field("FitPowCoef", &HScrollRect::FitPowCoef);
    b.Field("FitVelCoef", &HScrollRect::FitVelCoef);
}

void HScrollRect::OnCreate() {
    _x = Axis == AxisType::X_Holizontal ? 0 : 1;
}

float HScrollRect::ContentPos() const {
    RectTransform* c = Content.Get();
    return c ? c->AnchoredPosition()[_x] : 0.0f;
}

void HScrollRect::SetContentPos(float v) {
    RectTransform* c = Content.Get();
    if (!c) return;
    glm::vec2 p = c->AnchoredPosition();
    if (p[_x] == v) return;
    p[_x] = v;
    c->SetAnchoredPosition(p);
}

float HScrollRect::DragAmount() const {
    return std::abs(ContentPos() - _dragStartPos);
}

// Bringing the aim and drag positions to where the content now stands keeps a later glide or drag
// from jumping back to an old value.
void HScrollRect::StopMove() {
    _velocity = 0.0f;
    _aimPos = _dragPos = ContentPos();
}

// Gives the view's and the content's spans in the view's space. On false the four outputs are left
// unset, so callers must test the result before reading them.
bool HScrollRect::Extents(float& vMin, float& vMax, float& cMin, float& cMax) const {
    auto* view = static_cast<RectTransform*>(transform());
    RectTransform* c = Content.Get();
    if (!c || !dynamic_cast<RectTransform*>(transform())) return false;
    engine::Rect vr = view->LocalRect();
    vMin = _x == 0 ? vr.x : vr.y;
    vMax = vMin + (_x == 0 ? vr.width : vr.height);
    RectInSpace(c, view, _x, cMin, cMax);
    return true;
}

// Works out how far the content must move to sit properly in the view, 0 when it already does. It
// only stores the distance; ForceFit applies it at once and LateUpdate applies it softly.
void HScrollRect::calcFitAdjust() {
    float vMin, vMax, cMin, cMax;
    _fitContentAdjust = 0.0f;
    if (!Extents(vMin, vMax, cMin, cMax)) return;
    const float vLen = vMax - vMin, cLen = cMax - cMin;
    if (cLen == 0.0f) return;
    // Content shorter than the view is centred: a view of 0..100 and content at 10..50 give (100 -
    // 60) * 0.5 = 20, so the content lands on 30..70.
    if (std::abs(cLen) < std::abs(vLen)) {
        _fitContentAdjust = ((vMin + vMax) - (cMin + cMax)) * 0.5f;
        return;
    }
    // The divisor is negative for longer content, so t below 0 means a gap at the low edge and t
    // above 1 a gap at the high edge. With a view of 0..100, content at 20..220 gives t = -0.2 and
    // a move of -20; content at -130..70 gives t = 1.3 and a move of 30. With equal lengths t is
    // infinite or NaN: either infinity picks a branch with the same move, and NaN means already
    // aligned and leaves 0.
    const float t = (cMin - vMin) / (vLen - cLen);
    if (t < 0.0f)
        _fitContentAdjust = vMin - cMin;
    else if (t > 1.0f)
        _fitContentAdjust = vMax - cMax;
}

// With fitting on, the view takes passed touches only when the content is longer than the view,
// which matches the test in OnFirstTchDrag.
bool HScrollRect::CanReceivePassTch() const {
    if (!isFitContentSize) return true;
    float vMin, vMax, cMin, cMax;
    if (!Extents(vMin, vMax, cMin, cMax)) return false;
    return cMax - cMin > vMax - vMin;
}

// Jumps straight to the fitted position with no glide left over. It serves both the first fit
// after enabling and the screen size event. StopMove comes first because it resets the positions
// that are then set here.
void HScrollRect::ForceFit() {
    StopMove();
    calcFitAdjust();
    _aimPos = _dragPos = ContentPos() + _fitContentAdjust;
    SetContentPos(_dragPos);
}

void HScrollRect::OnEnable() {
    if (RectTransform* c = Content.Get()) c->SetAnchoredPosition({0.0f, 0.0f});
    _aimPos = _dragPos = 0.0f;
    _velocity = 0.0f;
    _dragging = false;
    if (isFitContentSize) {
        _isFirst = true;
        // Throws the content far past one edge so that the first LateUpdate is sure to find a
        // large adjustment and snap with ForceFit. For long content, X then starts at the view's
        // low edge and Y at its high edge; short content ends up centred.
        SetContentPos(Axis == AxisType::X_Holizontal ? 100000.0f : -100000.0f);
    }
    ScSizeM::AddEventSizeChanged1(HCallback<>::Make(this, &HScrollRect::ForceFit));
}

void HScrollRect::OnDisable() {
    ScSizeM::RemEventSizeChanged1(HCallback<>::Make(this, &HScrollRect::ForceFit));
}

// A touch halts a running glide at once, even if it never becomes a drag.
void HScrollRect::OnFirstTchDown(PointerEventData&) {
    StopMove();
    _isTching = true;
}
void HScrollRect::OnFirstTchUp(PointerEventData&) {
    _isTching = false;
}
void HScrollRect::OnFirstTchCancel(PointerEventData&) {
    _isTching = false;
}
void HScrollRect::OnFirstTchBeginDrag(PointerEventData&) {
    _aimPos = _dragPos = _dragStartPos = ContentPos();
    _dragging = true;
}
void HScrollRect::OnFirstTchDrag(PointerEventData& p, bool) {
    // Covers a drag event that arrives with no drag in progress, so that the aim starts from the
    // current position rather than an old one.
    if (!_dragging) OnFirstTchBeginDrag(p);
    if (isFitContentSize) {
        float vMin, vMax, cMin, cMax;
        // Content that fits inside the view stays where it is: the finger's movement is dropped
        // before it reaches the aim.
        if (Extents(vMin, vMax, cMin, cMax) && vMax - vMin >= cMax - cMin) return;
    }
    _aimPos += ScSizeM::ScrnPxToUISpace(p.delta[_x]);
}
void HScrollRect::OnFirstTchEndDrag(PointerEventData&) {
    _dragging = false;
}
void HScrollRect::OnFirstTchCancelDrag(PointerEventData&) {
    _dragging = false;
}

// Moves the content first, by drag or by glide, and only then applies the edge fit, because the
// fit measures where that move put the content.
void HScrollRect::LateUpdate() {
    const float k = FrameK();
    if (_dragging) {
        const float old = _dragPos;
        _dragPos = std::lerp(_dragPos, _aimPos, std::clamp(k * DragPower, 0.0f, 1.0f));
        SetContentPos(_dragPos);
        // A paused frame has k = 0, and dividing by it would spoil the velocity. The velocity is
        // in UI units per 60 Hz frame, and it fades while the finger rests because the drag
        // position catches up with the aim.
        if (k > 0.0f)
            _velocity = std::lerp(_velocity, (_dragPos - old) / k, std::clamp(k * VelocityPw, 0.0f, 1.0f));
    } else if (_velocity != 0.0f) {
        // Raising the rate to the power k makes the slowdown the same at different frame rates.
        // Below 1 unit per frame the glide ends, as decay alone would never reach exactly zero.
        _velocity *= std::pow(DecelerationRate, k);
        if (std::abs(_velocity) < 1.0f) _velocity = 0.0f;
        _dragPos += k * _velocity;
        SetContentPos(_dragPos);
    }
    if (!isFitContentSize) return;
    calcFitAdjust();
    const float a = _fitContentAdjust;
    if (std::abs(a) <= 0.05f) return;
    // The first fit after enabling snaps, so the content is not seen springing in from the far
    // offset set by OnEnable.
    if (_isFirst) {
        _isFirst = false;
        ForceFit();
        return;
    }
    float vMin, vMax, cMin, cMax;
    if (!Extents(vMin, vMax, cMin, cMax)) return;
    const float m = (vMax - vMin) * FitMax;
    if (m <= 0.0f) return;
    // Turns an overshoot of a into one of m * f, which can never exceed m. For example, with m =
    // 200, a = 200 and FitPowCoef = 1, f is about 0.76 and the content stays about 152 beyond the
    // edge.
    const float f = std::tanh(a / m * FitPowCoef);
    // The content is held at most about m beyond the edge; the drag keeps its own aim.
    SetContentPos(ContentPos() + a - m * f);
    // Without a finger the squeezed position becomes the new base, so with FitPowCoef at or below
    // 1 the overshoot shrinks frame by frame. During a drag _dragPos stays unsqueezed; otherwise
    // the squeeze would build up while the finger holds still.
    if (!_dragging) {
        _dragPos = ContentPos();
        if (_velocity != 0.0f) {
            // The deeper the overshoot, the harder the glide is braked; close to the limit it is
            // stopped outright.
            _velocity *= std::pow(1.0f - std::abs(f), k * FitVelCoef);
            if (std::abs(f) > 0.95f) _velocity = 0.0f;
        }
    }
}

// ---- scroll bar
// ------------------------------------------------------------------------------------------

void HScrollBar::Reflect(TypeBuilder<HScrollBar>& b) {
    b.Field("m_ScrollRect", &HScrollBar::m_ScrollRect);
    b.Field("m_ContentRect", &HScrollBar::m_ContentRect);
    b.Field("m_BarRect", &HScrollBar::m_BarRect);
    b.Field("Axis", &HScrollBar::Axis);
    b.Field("m_IsHideWhenCalm", &HScrollBar::m_IsHideWhenCalm);
}

void HScrollBar::OnCreate() {
    _x = Axis == AxisType::X_Holizontal ? 0 : 1;
    CanvasGroup* cg = gameObject()->GetComponent<CanvasGroup>();
    _cg = cg ? cg : gameObject()->AddComponent<CanvasGroup>();
    if (RectTransform* bar = m_BarRect.Get()) _barGO = bar->gameObject();
    if (RectTransform* view = m_ScrollRect.Get()) _scroll = view->gameObject()->GetComponent<HScrollRect>();
}

// No real measurement equals -FLT_MAX, so the first LateUpdate after enabling again treats
// position and sizes as changed and rebuilds the bar.
void HScrollBar::OnDisable() {
    _lastPosC = _lastSizeC = _lastSizeA = -FLT_MAX;
}

// Compares position and sizes with the last frame's and moves the bar only when one differs. The
// fade runs outside that test because it must go on while nothing moves.
void HScrollBar::LateUpdate() {
    RectTransform *view = m_ScrollRect.Get(), *content = m_ContentRect.Get();
    if (!view || !content) return;
    const float p = content->AnchoredPosition()[_x];
    const float sizeC = content->Size()[_x] * content->LocalScale()[_x];
    const float sizeA = view->Size()[_x];
    const bool sizeChanged = sizeC != _lastSizeC || sizeA != _lastSizeA;
    const bool moved = p != _lastPosC;
    if (sizeChanged || moved) {
        if (sizeChanged) {
            // The bar is shown only when the content is longer than the view. This is settled
            // before the anchors, which are skipped for a hidden bar.
            _useBar = sizeC > sizeA;
            if (GameObject* g = _barGO.Get()) g->SetActive(_useBar);
        }
        if (RectTransform* bar = m_BarRect.Get(); bar && _useBar && sizeC > 0.0f) {
            engine::Rect vr = view->LocalRect();
            const float vMin = _x == 0 ? vr.x : vr.y, vMax = vMin + vr.Size()[_x];
            float cMin, cMax;
            RectInSpace(content, view, _x, cMin, cMax);
            glm::vec2 lo = bar->AnchorMin(), hi = bar->AnchorMax();
            // The anchors mark which fraction of the content is visible. A view of 0..100 over
            // content at -50..150 gives 50 / 200 = 0.25 and -50 / 200 + 1 = 0.75. Pulled past the
            // edge to 20..220, the clamp gives 0 and 0.4, so the bar gets shorter instead of
            // leaving its track.
            lo[_x] = std::clamp((vMin - cMin) / sizeC, 0.0f, 1.0f);
            hi[_x] = std::clamp((vMax - cMax) / sizeC + 1.0f, 0.0f, 1.0f);
            bar->SetAnchorMin(lo);
            bar->SetAnchorMax(hi);
        }
    }
    if (m_IsHideWhenCalm && _useBar) {
        const float k = FrameK();
        const bool busy = (_scroll && _scroll->IsTching()) || moved;
        // Alpha is counted up to 2 but shown only up to 1, so the surplus acts as a hold time.
        // From 2, a still bar stays opaque for about 100 frames at 60 Hz and then fades over
        // another 100; from 0 it is fully visible after about 7 busy frames.
        _alpha += k * (busy ? 0.16f : -0.01f);
        _alpha = std::clamp(_alpha, 0.0f, 2.0f);
        if (sizeChanged) _alpha = 2.0f;
        if (CanvasGroup* cg = _cg.Get()) cg->alpha = std::clamp(_alpha, 0.0f, 1.0f);
    }
    _lastPosC = p;
    _lastSizeC = sizeC;
    _lastSizeA = sizeA;
}

// ---- cards
// -----------------------------------------------------------------------------------------------

void UIStageItem::Reflect(TypeBuilder<UIStageItem>& b) {
    b.Field("LvText", &UIStageItem::LvText);
    b.Field("SelectedMark", &UIStageItem::SelectedMark);
}

void UIStageItem::SetList(InfiniteScroll* list) {
    _list = list;
}

// Gives a pooled card a new number and place while keeping its height. The figure is redrawn here
// because a moved card still shows its previous number and mark.
void UIStageItem::SetLvIdxAndPos(int idx, float posX) {
    _lvIdx = idx;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (rt) rt->SetAnchoredPosition({posX, rt->AnchoredPosition().y});
    SetupFig();
}

// Shows the zero-based index plus one, and asks the list for the selection rather than storing it,
// so the card must be redrawn whenever the selection changes.
void UIStageItem::SetupFig() {
    if (Text* t = LvText.Get()) t->text = std::to_string(_lvIdx + 1);
    const bool selected = _list && _list->SelectedLvIdx() == _lvIdx;
    if (Graphic* g = SelectedMark.Get()) g->gameObject()->SetActive(selected);
}

// Both arguments are ignored; the call just redraws the card from the list's current selection.
void UIStageItem::BeButtonsDeactive(bool, bool) {
    SetupFig();
}

void UIStageItem::OnFirstTchUpInside(PointerEventData&) {
    if (InfiniteScroll* l = _list.Get()) l->ItemSelected(this);
}

// ---- the strip
// -------------------------------------------------------------------------------------------

void InfiniteScroll::Reflect(TypeBuilder<InfiniteScroll>& b) {
    b.Field("ItemSource", &InfiniteScroll::ItemSource);
    b.Field("ItemTotal", &InfiniteScroll::ItemTotal);
}

// Maps an unbounded strip position to a level index. A positive ItemTotal takes priority;
// otherwise the level manager decides if it has levels, and failing that the result is 0.
int InfiniteScroll::LvIdxRelative(int r) const {
    if (ItemTotal <= 0)
        if (GLevelM* lv = GLevelM::ST(); lv && lv->AllLvCnt() > 0) return lv->LvIdxRelative(r);
    const int n = std::max(ItemTotal, 1);
    // The remainder of a negative number is negative in C++, hence the added n: with n = 10, r =
    // -1 gives -1, then 9.
    return ((r % n) + n) % n;
}

float InfiniteScroll::ContentScaleX() const {
    RectTransform* t = _tra.Get();
    return t ? t->LocalScale().x : 1.0f;
}

int InfiniteScroll::calcItemCnt() const {
    const float uiW = ScSizeM::ScrnPxToUISpace(ScSizeM::ScrnW());
    const float cardW = _itemW * ContentScaleX();
    const int n = cardW > 0.0f ? static_cast<int>(uiW / cardW) : MAX_ITEM_CNT;
    // Both branches give an odd count, so one card is in the middle with equally many on each
    // side, plus spares beyond the screen edges. A width of 3 cards gives 5, and 4 gives 7;
    // MAX_ITEM_CNT caps the result.
    const int cnt = n % 2 == 0 ? n + 3 : n + 2;
    return std::min(cnt, MAX_ITEM_CNT);
}

void InfiniteScroll::OnCreate() {
    _tra = dynamic_cast<RectTransform*>(transform());
    // The nearest ancestor with a scroll view is used; without one the strip still works, but
    // drags do not clear the selection.
    for (GameObject* g = gameObject()->Parent(); g && !_scrollM; g = g->Parent())
        _scrollM = g->GetComponent<HScrollRect>();
    if (UIStageItem* src = ItemSource.Get()) {
        // The template's width is also the spacing between cards. The template itself is hidden
        // and serves only as the source of copies.
        if (auto* rt = dynamic_cast<RectTransform*>(src->transform())) _itemW = rt->SizeDelta().x;
        src->gameObject()->SetActive(false);
    }
}

void InfiniteScroll::OnEnable() {
    _itemCnt = calcItemCnt();
    _centerIdxDist = (_itemCnt - 1) / 2;
    // The selection and centre values must be set before setupItems, since each card reads the
    // selection as it is placed.
    _selectedLvIdx = LvIdxRelative(0);
    if (RectTransform* t = _tra.Get()) t->SetAnchoredPosition({0.0f, 0.0f});
    _centerIdx = 0;
    setupItems();
    ScSizeM::AddEventSizeChanged0(HCallback<>::Make(this, &InfiniteScroll::OnSizeChanged0));
    ScSizeM::AddEventSizeChanged2(HCallback<>::Make(this, &InfiniteScroll::OnSizeChanged2));
}

void InfiniteScroll::OnDisable() {
    ScSizeM::RemEventSizeChanged0(HCallback<>::Make(this, &InfiniteScroll::OnSizeChanged0));
    ScSizeM::RemEventSizeChanged2(HCallback<>::Make(this, &InfiniteScroll::OnSizeChanged2));
}

// Keeps the strip's position for OnSizeChanged2 to restore, so this event has to come before that
// one.
void InfiniteScroll::OnSizeChanged0() {
    if (RectTransform* t = _tra.Get()) _preAncPos = t->AnchoredPosition();
}

void InfiniteScroll::OnSizeChanged2() {
    if (RectTransform* t = _tra.Get()) t->SetAnchoredPosition(_preAncPos);
    const int cnt = calcItemCnt();
    // The cards are laid out again only when the new width needs a different number of them.
    if (cnt == _itemCnt) return;
    _itemCnt = cnt;
    _centerIdxDist = (_itemCnt - 1) / 2;
    setupItems();
}

// Lays out the first _itemCnt cards around _centerIdx, reusing existing ones and filling empty
// slots with copies. Surplus cards are hidden, not destroyed, and stay at the tail for a later,
// wider screen. An early return can leave the list short, which Update checks for before it
// rotates.
void InfiniteScroll::setupItems() {
    for (size_t i = static_cast<size_t>(_itemCnt); i < stList.size(); ++i)
        if (UIStageItem* st = stList[i].Get()) st->gameObject()->SetActive(false);
    UIStageItem* src = ItemSource.Get();
    for (int i = 0; i < _itemCnt; ++i) {
        UIStageItem* st =
            i < static_cast<int>(stList.size()) ? stList[static_cast<size_t>(i)].Get() : nullptr;
        if (!st) {
            if (!src) return;
            // A copy of the template card, made active.
            std::string json = Templates::Save(src->gameObject());
            GameObject* g = Templates::InstantiateText(json, "card template", gameObject());
            if (!g) return;
            g->name = "tempST" + std::to_string(i);
            st = g->GetComponent<UIStageItem>();
            if (!st) return;
            if (i < static_cast<int>(stList.size()))
                stList[static_cast<size_t>(i)] = st;
            else
                stList.emplace_back(st);
        }
        // The list must be set before the card is placed, because its redraw asks the list whether
        // it is selected.
        st->SetList(this);
        st->gameObject()->SetActive(true);
        // Slot _centerIdxDist always holds the centre card. With 5 cards and centre 0, r runs from
        // -2 to 2.
        const int r = i + _centerIdx - _centerIdxDist;
        st->SetLvIdxAndPos(LvIdxRelative(r), _itemW * static_cast<float>(r));
    }
}

void InfiniteScroll::Update() {
    RectTransform* t = _tra.Get();
    if (!t || _itemCnt <= 0 || static_cast<int>(stList.size()) < _itemCnt) return;
    if (_refreshNextFrame) {
        _refreshNextFrame = false;
        SetupFigAll();
    }
    const float w = _itemW * ContentScaleX();
    // The strip's offset from the centre card, in card widths. It reads _centerIdx afresh on each
    // call, so every step of the loops below brings it one nearer to zero.
    auto c = [&] { return t->AnchoredPosition().x / w + static_cast<float>(_centerIdx); };
    const auto n = static_cast<std::ptrdiff_t>(_itemCnt);
    // Example with w = 300, x = -200, centre 0 and five cards: c is -0.67, so the first card moves
    // to the end as r = 3, the centre becomes 1 and c becomes 0.33. The guard ends the loop even
    // if w is 0, when c would stay infinite.
    for (int guard = 0; c() < -0.5f && guard < 10000; ++guard) {
        // Only the first n entries rotate, so hidden surplus cards keep their place at the tail.
        std::rotate(stList.begin(), stList.begin() + 1, stList.begin() + n);
        ++_centerIdx;
        const int r = _centerIdx + _centerIdxDist;
        if (UIStageItem* st = stList[static_cast<size_t>(n - 1)].Get())
            st->SetLvIdxAndPos(LvIdxRelative(r), _itemW * static_cast<float>(r));
    }
    for (int guard = 0; c() > 0.5f && guard < 10000; ++guard) {
        std::rotate(stList.begin(), stList.begin() + n - 1, stList.begin() + n);
        --_centerIdx;
        const int r = _centerIdx - _centerIdxDist;
        if (UIStageItem* st = stList[0].Get())
            st->SetLvIdxAndPos(LvIdxRelative(r), _itemW * static_cast<float>(r));
    }
    if (_selectedLvIdx != -1 && _scrollM && _scrollM->IsDragging() && _scrollM->DragAmount() > DESELECT_DRAG)
        DeselectAll();
}

void InfiniteScroll::DeselectAll() {
    // -1 stands for no selection. It is set before the redraw so that each card drops its mark.
    _selectedLvIdx = -1;
    for (auto& st : stList)
        if (st) st->BeButtonsDeactive(false, true);
}

// Selects and centres a card of this strip; null or a card not in the list is ignored. Tapping the
// selected card again skips the redraw but still centres it.
void InfiniteScroll::ItemSelected(UIStageItem* st) {
    if (!st) return;
    // The card is found by identity, not by level index: with 3 levels on 5 cards the same index
    // appears twice, and the tapped one must be centred.
    auto it =
        std::find_if(stList.begin(), stList.end(), [st](const Ref<UIStageItem>& r) { return r.Get() == st; });
    if (it == stList.end()) return;
    if (_selectedLvIdx != st->LvIdx()) {
        _selectedLvIdx = st->LvIdx();
        for (auto& s : stList)
            if (s) s->BeButtonsDeactive(false, true);
    }
    const int pos = static_cast<int>(it - stList.begin());
    // The card in slot pos sits at r = pos + _centerIdx - _centerIdxDist, and the strip must move
    // the opposite way. With slot 3, distance 2 and centre 5, r is 6 and the target is -6 card
    // widths.
    const float x = _itemW * ContentScaleX() * static_cast<float>(_centerIdxDist - pos - _centerIdx);
    // An earlier centring tween would otherwise keep writing the same position as the new one.
    TwHelper::AllKillByID(InstanceId());
    Ref<RectTransform> tra = _tra;
    Tweens::To<glm::vec2>([tra] { return tra ? tra->AnchoredPosition() : glm::vec2(0.0f); },
                          [tra](glm::vec2 v) {
                              if (tra) tra->SetAnchoredPosition(v);
                          },
                          glm::vec2(x, 0.0f), 0.25f)
        .SetEase(Ease::OutSine)
        .SetUpdate(true)
        .SetId(InstanceId())
        .SetTarget(tra.Get());
    // A leftover glide would overwrite the tween's position in each LateUpdate.
    if (HScrollRect* s = _scrollM.Get()) s->StopMove();
    Trace::Emit("ui", "centre", st->LvIdx());
}

// n is a slot in the current left-to-right order, not a level index; values outside the list do
// nothing.
void InfiniteScroll::CentreOnCard(int n) {
    if (n >= 0 && n < static_cast<int>(stList.size())) ItemSelected(stList[static_cast<size_t>(n)].Get());
}

void InfiniteScroll::SetupFigAll() {
    for (auto& st : stList)
        if (st && st->gameObject()->ActiveSelf()) st->SetupFig();
}

void InfiniteScroll::OnAppPause(bool paused) {
    // On resume the redraw is left to the next Update rather than done inside the pause callback.
    if (!paused) _refreshNextFrame = true;
}

void InfiniteScroll::OnDestroy() {
    // The tween is stopped before the cards and the list go, as it carries this object's id and
    // would otherwise run on.
    TwHelper::AllKillByID(InstanceId());
    for (auto& st : stList)
        if (st) World::Destroy(st->gameObject());
    stList.clear();
}
