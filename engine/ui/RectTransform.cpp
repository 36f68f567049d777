#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

#include <cmath>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<RectTransform, Transform>("RectTransform");
// Content writes these by name.
const bool s_enumNames = RegisterEnum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                                                   {"UpperCenter", TextAnchor::UpperCenter},
                                                   {"UpperRight", TextAnchor::UpperRight},
                                                   {"MiddleLeft", TextAnchor::MiddleLeft},
                                                   {"MiddleCenter", TextAnchor::MiddleCenter},
                                                   {"MiddleRight", TextAnchor::MiddleRight},
                                                   {"LowerLeft", TextAnchor::LowerLeft},
                                                   {"LowerCenter", TextAnchor::LowerCenter},
                                                   {"LowerRight", TextAnchor::LowerRight}});
} // namespace

void RectTransform::Reflect(TypeBuilder<RectTransform>& b) {
    b.Field("anchorMin", &RectTransform::_anchorMin);
    b.Field("anchorMax", &RectTransform::_anchorMax);
    b.Field("anchoredPosition", &RectTransform::_anchoredPosition);
    b.Field("sizeDelta", &RectTransform::_sizeDelta);
    b.Field("pivot", &RectTransform::_pivot);
}

RectTransform* RectTransform::ParentRect() const {
    return dynamic_cast<RectTransform*>(Parent());
}

// The parent is up to date when this runs (UpdateLayout walks up first; a parent runs it on its children
// after its own rect changed).
void RectTransform::Apply() {
    RectTransform* p = ParentRect();
    engine::Rect pr = p ? engine::Rect(-p->_appliedPivot * p->_size, p->_size) : engine::Rect();
    glm::vec2 ref = pr.Min() + pr.Size() * glm::mix(_anchorMin, _anchorMax, _pivot);
    glm::vec3 lp = LocalPosition();
    glm::vec2 cur(lp);
    // Moved through the Transform setters since the last layout? The first layout takes over whatever
    // position there was.
    if (_laidOut && cur != _appliedPos) {
        if (p != _seenParent)
            _anchoredPosition = cur - ref; // reparented keeping the world pose
        else
            _anchoredPosition += cur - _appliedPos;
    }
    glm::vec2 size = pr.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    glm::vec2 pos = ref + _anchoredPosition;
    _seenParent = p;
    _seenParentVersion = p ? p->_version : 0;
    _laidOut = true;
    _appliedPos = pos;
    if (pos != cur) SetLocalPosition({pos, lp.z});
    if (size == _size && _pivot == _appliedPivot) return;
    _size = size;
    _appliedPivot = _pivot;
    ++_version;
    GameObject* go = gameObject();
    if (!go) return;
    for (int i = 0; i < go->ChildCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(go->Child(i)->transform())) c->Apply();
}

void RectTransform::UpdateLayout() const {
    RectTransform* p = ParentRect();
    if (p) p->UpdateLayout();
    bool stale = !_laidOut || p != _seenParent || (p && p->_version != _seenParentVersion) ||
                 glm::vec2(LocalPosition()) != _appliedPos;
    // The layout is a cache of the designer values: refreshing it does not change what the rect means.
    if (stale) const_cast<RectTransform*>(this)->Apply();
}

void RectTransform::OnAfterLoad() {
    // The template's x and y were saved from an earlier layout; the anchors decide them again.
    _laidOut = false;
    Apply();
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    UpdateLayout();
    if (v == _anchorMin) return;
    _anchorMin = v;
    Apply();
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    UpdateLayout();
    if (v == _anchorMax) return;
    _anchorMax = v;
    Apply();
}

glm::vec2 RectTransform::AnchoredPosition() const {
    UpdateLayout();
    return _anchoredPosition;
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    UpdateLayout();
    if (v == _anchoredPosition) return;
    _anchoredPosition = v;
    Apply();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    UpdateLayout();
    if (v == _sizeDelta) return;
    _sizeDelta = v;
    Apply();
}

void RectTransform::SetPivot(glm::vec2 v) {
    UpdateLayout();
    if (v == _pivot) return;
    _pivot = v;
    Apply();
}

engine::Rect RectTransform::Rect() const {
    UpdateLayout();
    return engine::Rect(glm::vec2(LocalPosition()) - _pivot * _size, _size);
}

engine::Rect RectTransform::LocalRect() const {
    UpdateLayout();
    return engine::Rect(-_pivot * _size, _size);
}

glm::vec2 RectTransform::Size() const {
    UpdateLayout();
    return _size;
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    engine::Rect r = LocalRect();
    glm::vec2 lo = r.Min(), hi = r.Max();
    return {TransformPoint({lo.x, lo.y, 0.0f}), TransformPoint({lo.x, hi.y, 0.0f}),
            TransformPoint({hi.x, hi.y, 0.0f}), TransformPoint({hi.x, lo.y, 0.0f})};
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
    UpdateLayout();
    // Screen space is world x, y seen along z: solve origin + u * axisX + v * axisY = screen for (u, v).
    const glm::mat4& m = LocalToWorldMatrix();
    glm::vec2 ax(m[0]), ay(m[1]), origin(m[3]);
    float det = ax.x * ay.y - ax.y * ay.x;
    // Relative to the axes' full lengths, so that a rect turned edge-on is refused at any scale.
    if (std::abs(det) <= 1e-5f * glm::length(glm::vec3(m[0])) * glm::length(glm::vec3(m[1]))) return false;
    glm::vec2 d = screen - origin;
    local = {(d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    glm::vec2 local;
    return ScreenPointToLocalPoint(screen, local) && LocalRect().Contains(local);
}

GameObject* RectTransform::CreateObject(std::string name, GameObject* parent) {
    GameObject* g = GameObject::Create(std::move(name), parent);
    Ensure(g);
    return g;
}

RectTransform* RectTransform::Ensure(GameObject* g) {
    if (auto* r = dynamic_cast<RectTransform*>(g->transform())) return r;
    auto* r = static_cast<RectTransform*>(g->ReplaceTransform(std::make_unique<RectTransform>()));
    r->UpdateLayout();
    return r;
}

} // namespace engine
