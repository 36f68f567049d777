/*
 * Taps are collected until five fall close enough together to toggle the panel, while the text
 * components poll their sources and remember the last value shown.
 */
#include "game/rendering/UIDebugInfo.h"

#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "game/rendering/FpsM.h"
#include "game/rendering/PowSaveM.h"
#include "game/rendering/QualityM.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<UIActivateDebugInfo>("UIActivateDebugInfo");
const bool s_registeredF = RegisterComponent<UIDebugText_FpsCounter>("UIDebugText_FpsCounter");
const bool s_registeredQ = RegisterComponent<UIDebugText_Quality>("UIDebugText_Quality");
const bool s_registeredI = RegisterComponent<UIDebugText_Info>("UIDebugText_Info");

// Looks the text up on the component's own object once and stores it in ref; null if there is
// none.
Text* TextOf(Ref<Text>& ref, Component& self) {
    if (!ref.Get()) ref = self.gameObject()->GetComponent<Text>();
    return ref.Get();
}
} // namespace

void UIActivateDebugInfo::OnFirstTchUpInside(PointerEventData&) {
    Tap(static_cast<float>(Time::RealtimeSinceStartup()));
}

// Keeps at most four earlier taps. Taps at 0, 1, 1.2, 1.4 and 1.6 span 1.6 s, so the first is
// dropped; one more at 1.9 spans 0.9 s and toggles the panel.
void UIActivateDebugInfo::Tap(float t) {
    tchTime.push_back(t);
    if (tchTime.size() <= 4) return;
    if (tchTime.back() - tchTime.front() >= 1.5f) {
        tchTime.erase(tchTime.begin());
        return;
    }
    if (GameObject* panel = debugInfo.Get()) panel->SetActive(!panel->ActiveSelf());
    // Starting empty means the next toggle takes five new taps.
    tchTime.clear();
}

void UIDebugText_FpsCounter::Update() {
    int v = std::clamp(FpsM::FpsInt(), 0, 100);
    if (v == _pre) return;
    _pre = v;
    if (Text* t = TextOf(Txt, *this)) t->text = std::to_string(v);
}

void UIDebugText_Quality::Update() {
    QualityM* q = QualityM::ST();
    // Power saving wins over any mode. The automatic level is negated, so -2 shows as "2".
    int v = PowSaveM::IsOn()                       ? 100
            : !q                                   ? 0
            : q->CurMode() == QualityM::Mode::High ? 101
            : q->CurMode() == QualityM::Mode::Low  ? 102
                                                   : -q->qualityAuto();
    if (v == _pre) return;
    _pre = v;
    Text* t = TextOf(Txt, *this);
    if (!t) return;
    t->text = v == 100 ? "PS" : v == 101 ? "HQ" : v == 102 ? "LQ" : std::to_string(v);
}

void UIDebugText_Info::OnEnable() {
    if (Text* t = TextOf(Txt, *this)) t->text = "BuildNo." + Application::Version();
}
