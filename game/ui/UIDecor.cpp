#include "game/ui/UIDecor.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/core/TwHelper.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered =
    RegisterComponent<UIImageSimple, Image>("UIImageSimple") &&
    RegisterComponent<UIDummyTouchArea, Graphic>("UIDummyTouchArea") &&
    RegisterComponent<UIDummyTouchAreaCircle, UIDummyTouchArea>("UIDummyTouchAreaCircle") &&
    RegisterComponent<UIParaParaAnim>("UIParaParaAnim") &&
    RegisterComponent<UIFadeOutWithTarget>("UIFadeOutWithTarget");
}

void UIImageSimple::OnCreate() {
    Image::OnCreate();
    raycastTarget = false;
}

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
    if (!own || TwHelper::IsTweening(own)) return;
    float a = 1.0f;
    for (const Ref<GameObject>& t : Targets) {
        GameObject* g = t.Get();
        if (!g) continue;
        if (!g->ActiveInHierarchy()) {
            gameObject()->SetActive(false);
            return;
        }
        if (auto* tg = g->GetComponent<CanvasGroup>()) a *= tg->alpha;
    }
    own->alpha = a;
}
