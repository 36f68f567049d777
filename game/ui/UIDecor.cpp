/*
 * Drives small UI graphics frame by frame and builds the ring's mesh. Most animators derive a
 * sprite, an opacity or a ring's fill in Update from the frame count, elapsed time or other
 * objects, then write it to a graphic or canvas group. The spinner only sets values on its ring,
 * which turns them into triangles when its mesh is populated. It looks the ring up in OnEnable, so
 * without one its Update does nothing.
 */
#include "game/ui/UIDecor.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTexture.h"
#include "game/core/TwHelper.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
const bool s_registered =
    RegisterComponent<UIImageSimple, Image>("UIImageSimple") &&
    RegisterComponent<UIDummyTouchArea, Graphic>("UIDummyTouchArea") &&
    RegisterComponent<UIDummyTouchAreaCircle, UIDummyTouchArea>("UIDummyTouchAreaCircle") &&
    RegisterComponent<UIParaParaAnim>("UIParaParaAnim") &&
    RegisterComponent<UIFadeOutWithTarget>("UIFadeOutWithTarget") &&
    RegisterComponent<UIImageCircle, Image>("UIImageCircle") && RegisterComponent<UIGuruGuru>("UIGuruGuru") &&
    RegisterComponent<UIFontPreDrawForLoad>("UIFontPreDrawForLoad");
}

void UIImageSimple::OnCreate() {
    Image::OnCreate();
    raycastTarget = false;
}

// Compares squared lengths, with the radius h / 2 squared as h * h / 4; the width plays no part.
// At height 100 a point at (30, 40) gives 2500 < 2500 and is refused, so the rim itself is
// outside.
bool UIDummyTouchAreaCircle::IsRaycastLocationValid(glm::vec2 screenPoint) const {
    RectTransform* rt = rectTransform();
    glm::vec2 local;
    if (!rt || !rt->ScreenPointToLocalPoint(screenPoint, local)) return false;
    const float h = rt->Size().y;
    return glm::dot(local, local) < h * h * 0.25f;
}

void UIParaParaAnim::Reflect(TypeBuilder<UIParaParaAnim>& b) {
    b.Field("IsReverse", &UIParaParaAnim::IsReverse);
    b.Field("Rate", &UIParaParaAnim::Rate);
    b.Field("Sprites", &UIParaParaAnim::Sprites);
    b.Field("image", &UIParaParaAnim::image);
}

// Keeps no counter of its own: the index comes from the global frame count, so animators with
// equal settings stay in step. With Rate 3 and 4 sprites, frame 10 gives 10 / 3 % 4 = 3, or 0 when
// reversed. A Rate below 1 counts as 1, which avoids a division by zero.
void UIParaParaAnim::Update() {
    Image* img = image.Get();
    if (!img) img = gameObject()->GetComponent<Image>();
    const int n = static_cast<int>(Sprites.size());
    if (!img || n == 0) return;
    int i = (Time::FrameCount() / std::max(Rate, 1)) % n;
    if (IsReverse) i = n - 1 - i;
    if (!(img->sprite == Sprites[static_cast<size_t>(i)])) img->sprite = Sprites[static_cast<size_t>(i)];
}

void UIFadeOutWithTarget::Reflect(TypeBuilder<UIFadeOutWithTarget>& b) {
    b.Field("Targets", &UIFadeOutWithTarget::Targets);
}

void UIFadeOutWithTarget::OnCreate() {
    CanvasGroup* g = gameObject()->GetComponent<CanvasGroup>();
    cg = g ? g : gameObject()->AddComponent<CanvasGroup>();
    Follow();
}

void UIFadeOutWithTarget::Update() {
    Follow();
}

void UIFadeOutWithTarget::Follow() {
    CanvasGroup* own = cg.Get();
    // A tween on the own group has priority; until it ends, neither the opacities nor the active
    // state of the targets are followed.
    if (!own || TwHelper::IsTweening(own)) return;
    float a = 1.0f;
    for (const Ref<GameObject>& t : Targets) {
        GameObject* g = t.Get();
        if (!g) continue;
        if (!g->ActiveInHierarchy()) {
            // Nothing in this class switches the object on again; whoever reactivates the target
            // must do that too.
            gameObject()->SetActive(false);
            return;
        }
        if (auto* tg = g->GetComponent<CanvasGroup>()) a *= tg->alpha;
    }
    own->alpha = a;
}

void UIImageCircle::Reflect(TypeBuilder<UIImageCircle>& b) {
    b.Field("m_thickness", &UIImageCircle::m_thickness);
    b.Field("m_origin", &UIImageCircle::m_origin);
    b.Field("m_clockwise", &UIImageCircle::m_clockwise);
    b.Field("m_revAngle", &UIImageCircle::m_revAngle);
    b.Field("m_scale", &UIImageCircle::m_scale);
    b.Field("m_divide", &UIImageCircle::m_divide);
}

const UiTexture* UIImageCircle::PopulateMesh(UiMesh& mesh, float) {
    RectTransform* rt = rectTransform();
    if (!rt) return nullptr;
    const Rect r = rt->LocalRect();
    const glm::vec2 size = rt->SizeDelta();
    const float outer = std::min(size.x, size.y) * 0.5f;
    const float inner = outer * (1.0f - std::clamp(m_thickness, 0.0f, 1.0f));
    const float f = std::clamp(m_revAngle ? 1.0f - fillAmount : fillAmount, 0.0f, 1.0f);
    const Sprite* s = CurrentSprite();
    if (outer <= 0.0f || f <= 0.0f) return s ? s->texture.get() : nullptr;
    const Rect tex = s ? s->rect : Rect(0.0f, 0.0f, 1.0f, 1.0f);
    const glm::vec2 tc = tex.Center(), th = tex.Size() * 0.5f;
    const float divide = std::max(m_divide, 1e-3f);
    // Rounds up to keep segments within the limit: f = 0.3 with 1/32 gives 9.6, so 10 segments of
    // 0.03 turn. The small subtraction keeps rounding error on an exact 32 from adding a 33rd.
    const int n = std::clamp(static_cast<int>(std::ceil(f / divide - 1e-4f)), 1, 4096);
    constexpr float TAU = 6.28318530718f;
    const float step = f * TAU / static_cast<float>(n) * (m_clockwise ? -1.0f : 1.0f);
    const glm::vec2 c = r.Center();
    auto dir = [](float a) { return glm::vec2(std::cos(a), std::sin(a)); };
    for (int i = 0; i < n; ++i) {
        const float a0 = m_origin * TAU + step * static_cast<float>(i), a1 = a0 + step;
        const glm::vec2 d0 = dir(a0), d1 = dir(a1);
        const auto base = static_cast<uint32_t>(mesh.vertices.size());
        // The ratio of inner to outer radius; it shrinks the texture offsets too, so the inner rim
        // samples the matching inner circle of the sprite.
        const float k = 1.0f - std::clamp(m_thickness, 0.0f, 1.0f);
        mesh.AddVertex(c + d0 * outer, tc + d0 * th * m_scale, color);
        mesh.AddVertex(c + d1 * outer, tc + d1 * th * m_scale, color);
        mesh.AddVertex(c + d1 * inner, tc + d1 * th * k * m_scale, color);
        mesh.AddVertex(c + d0 * inner, tc + d0 * th * k * m_scale, color);
        mesh.AddTriangle(base, base + 1, base + 2);
        mesh.AddTriangle(base, base + 2, base + 3);
    }
    return s ? s->texture.get() : nullptr;
}

void UIGuruGuru::Reflect(TypeBuilder<UIGuruGuru>& b) {
    b.Field("Dur", &UIGuruGuru::Dur);
    b.Field("RotDur", &UIGuruGuru::RotDur);
    b.Field("ease", &UIGuruGuru::ease);
}

void UIGuruGuru::OnEnable() {
    _img = gameObject()->GetComponent<UIImageCircle>();
    _t = 0.0;
    if (UIImageCircle* img = _img.Get()) {
        // The same state Update computes at time zero, so enabling restarts the cycle from its
        // beginning.
        img->SetFlip(true);
        img->fillAmount = 0.0f;
        img->SetAngleOffset(1.0f);
    }
}

void UIGuruGuru::Update() {
    UIImageCircle* img = _img.Get();
    if (!img) return;
    _t += Time::UnscaledDeltaTime();
    const double rot = RotDur > 0.0f ? _t / RotDur : 0.0;
    img->SetAngleOffset(1.0f - static_cast<float>(rot - std::floor(rot)));
    const double phase = Dur > 0.0f ? _t / Dur : 0.0;
    const auto turn = static_cast<long long>(std::floor(phase));
    const auto u = static_cast<float>(phase - static_cast<double>(turn));
    // Even turns grow, odd ones shrink: with Dur 2, 3 seconds give phase 1.5, so turn 1 at u =
    // 0.5. With an ease from 0 to 1 the direction flips when the ring is empty or full, where the
    // change does not show.
    const bool back = turn % 2 != 0;
    img->fillAmount = EaseValue(ease, back ? 1.0f - u : u);
    img->SetFlip(!back);
}

void UIFontPreDrawForLoad::Reflect(TypeBuilder<UIFontPreDrawForLoad>& b) {
    b.Field("PreDrawText", &UIFontPreDrawForLoad::PreDrawText);
}

void UIFontPreDrawForLoad::OnCreate() {
    if (GameObject* g = PreDrawText.Get()) g->SetActive(false);
}

void UIFontPreDrawForLoad::Update() {
    // Below zero Start has not run, and at 5 the job is done; stopping there leaves the text's
    // active state to other code.
    if (_frames < 0 || _frames > 4) return;
    ++_frames;
    GameObject* g = PreDrawText.Get();
    if (!g) return;
    // Three frames after start it is shown for one frame, then hidden again.
    if (_frames == 4) g->SetActive(true);
    if (_frames == 5) g->SetActive(false);
}
