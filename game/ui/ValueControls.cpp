/*
 * Turns touches on settings controls into values that other components own. A touch becomes a
 * fraction of a rect; a slider or toggle maps that to a value, writes it through the interface its
 * Target implements and flags the saver if one is set. UIPrefsCtrlValues is such an owner, backed
 * by the device settings of PrefsM, with default settings when there are none. OnEnable rereads
 * the owner, so a control shows the current value. The swipe button owns no value and only runs
 * actions.
 */
#include "game/ui/ValueControls.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/TwHelper.h"
#include "game/persistence/PrefsM.h"
#include "game/persistence/PrefsSaveOnDeactivate.h"
#include "game/rendering/ScSizeM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {
const bool s_registered =
    RegisterComponent<UISlider>("UISlider") && RegisterComponent<UIToggle>("UIToggle") &&
    RegisterComponent<UISwipeBtn>("UISwipeBtn") && RegisterComponent<UIPrefsCtrlValues>("UIPrefsCtrlValues");

constexpr float TW_DUR = 0.2f;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Nearest multiple, halves upward: 0.76 with unit 0.05 gives floor(15.2 + 0.5) = 15, so 0.75. A
// unit of zero or less turns rounding off.
float RoundTo(float v, float unit) {
    return unit > 0.0f ? std::floor(v / unit + 0.5f) * unit : v;
}
// The pointer in rt's own space, as a fraction of its rect from the lower left corner.
bool LocalFraction(const RectTransform* rt, glm::vec2 screen, glm::vec2& frac) {
    glm::vec2 local;
    if (!rt || !rt->ScreenPointToLocalPoint(screen, local)) return false;
    Rect r = rt->LocalRect();
    if (r.width == 0.0f || r.height == 0.0f) return false;
    frac = {(local.x - r.x) / r.width, (local.y - r.y) / r.height};
    return true;
}
bool InsideArea(const RectTransform* area, glm::vec2 screen) {
    glm::vec2 f;
    if (!LocalFraction(area, screen, f)) return false;
    // The edge itself is outside. So is a null area, which makes a control without a ValidArea
    // treat each drag step as having left it.
    return std::abs(f.x - 0.5f) < 0.5f && std::abs(f.y - 0.5f) < 0.5f;
}
void TweenFill(const Ref<Image>& img, float to, int id) {
    if (!img) return;
    Tweens::To<float>([img] { return img ? img->fillAmount : 0.0f; },
                      [img](float v) {
                          if (img) img->fillAmount = v;
                      },
                      to, TW_DUR)
        .SetEase(Ease::OutCubic)
        .SetUpdate(true)
        .SetId(id)
        .SetTarget(img.Get());
}
} // namespace

// Replaces each {0...} and copies the rest: "x{0:F2}" with 1.5 gives "x1.50", while {0} and specs
// other than F use %g. A "{0" with no closing brace stays as plain text.
std::string FormatValue(const std::string& format, float v) {
    std::string out;
    for (size_t i = 0; i < format.size();) {
        if (format.compare(i, 2, "{0") == 0) {
            size_t close = format.find('}', i);
            if (close != std::string::npos) {
                std::string spec = format.substr(i + 2, close - i - 2);
                int decimals = -1;
                // F alone means 2 decimals. The clamp keeps the text within buf: a float has at
                // most 39 digits before the point, so sign, point and 9 decimals make 50.
                if (spec.size() >= 2 && spec[0] == ':' && (spec[1] == 'F' || spec[1] == 'f'))
                    decimals = spec.size() > 2 ? std::clamp(std::atoi(spec.c_str() + 2), 0, 9) : 2;
                char buf[64];
                if (decimals >= 0)
                    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
                else
                    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
                out += buf;
                i = close + 1;
                continue;
            }
        }
        out += format[i++];
    }
    return out;
}

// ---- slider
// ----------------------------------------------------------------------------------------------

void UISlider::Reflect(TypeBuilder<UISlider>& b) {
    b.Field("SliderImg", &UISlider::SliderImg);
    b.Field("SliderBaseImg", &UISlider::SliderBaseImg);
    b.Field("ValidArea", &UISlider::ValidArea);
    b.Field("PrefsSaver", &UISlider::PrefsSaver);
    b.Field("Target", &UISlider::Target);
    b.Field("ValID", &UISlider::ValID);
    b.Field("LogText", &UISlider::LogText);
    b.Field("LogFormat", &UISlider::LogFormat);
    b.Field("MinV", &UISlider::MinV);
    b.Field("MidV", &UISlider::MidV);
    b.Field("MaxV", &UISlider::MaxV);
    b.Field("UnitLower", &UISlider::UnitLower);
    b.Field("UnitUpper", &UISlider::UnitUpper);
    b.Field("isSnap", &UISlider::isSnap);
    b.Field("UseOutputTween", &UISlider::UseOutputTween);
}

// Each side of MidV gets half the bar: with the defaults 0.5, 1 and 4, the value 2.5 gives 0.5 +
// 0.5 * 1.5 / 3 = 0.75. A side with no range returns its end instead of dividing by zero.
float UISlider::ValueToPos(float v) const {
    if (v < MidV) return MidV == MinV ? 0.0f : Clamp01(0.5f * (v - MinV) / (MidV - MinV));
    return MaxV == MidV ? 1.0f : Clamp01(0.5f + 0.5f * (v - MidV) / (MaxV - MidV));
}

// Inverse of ValueToPos except for the rounding: with the defaults, 0.25 gives 0.75 and 0.75 gives
// 2.5. Exactly 0.5 belongs to the upper half, so a reset yields MidV rounded to UnitUpper.
float UISlider::PosToValue(float a) const {
    if (a < 0.5f) return RoundTo(MinV + (MidV - MinV) * Clamp01(a / 0.5f), UnitLower);
    return RoundTo(MidV + (MaxV - MidV) * (a - 0.5f) / 0.5f, UnitUpper);
}

// If the pointer can't be mapped, the last position is returned and MoveTo then sees no change; 0
// is used while _preAmt is still -1.
float UISlider::FingerToPos(const PointerEventData& p) const {
    glm::vec2 f;
    if (!SliderImg || !LocalFraction(SliderImg->rectTransform(), p.position, f))
        return _preAmt < 0 ? 0 : _preAmt;
    return Clamp01(f.x);
}

bool UISlider::InValidArea(const PointerEventData& p) const {
    return InsideArea(ValidArea.Get(), p.position);
}

ISliderCtrlValue* UISlider::Owner() const {
    return dynamic_cast<ISliderCtrlValue*>(Target.Get());
}

void UISlider::SetFill(float a) {
    if (Image* img = SliderImg.Get(); img && img->fillAmount != a) img->fillAmount = a;
    if (Image* base = SliderBaseImg.Get(); base && base->fillAmount != 1.0f - a) base->fillAmount = 1.0f - a;
}

void UISlider::WriteValue(float v) {
    ISliderCtrlValue* o = Owner();
    if (o && o->GetSliderVal(ValID) != v) o->SetSliderVal(ValID, v);
}

void UISlider::ShowLog(float v) {
    if (v == preLog) return;
    preLog = v;
    if (Text* t = LogText.Get()) t->text = FormatValue(LogFormat, v);
}

// Derives bar, value and readout from a. The early return on a repeated position matters while a
// finger stays outside ValidArea: each drag step asks for the same animated return and would
// otherwise restart its tweens.
void UISlider::MoveTo(float a, bool isAnim) {
    if (a == _preAmt) return;
    _preAmt = a;
    const float v = PosToValue(a);
    // _preAmt keeps the raw position, as the test above compares finger positions; only the
    // drawing snaps. With the defaults, 0.26 gives 0.76, rounded to 0.75, drawn at 0.25.
    if (isSnap) a = ValueToPos(v);
    // All of the slider's tweens share this id; an older one left running would overwrite what
    // this move sets.
    TwHelper::AllKillByID(InstanceId());
    if (isAnim) {
        TweenFill(SliderImg, a, InstanceId());
        TweenFill(SliderBaseImg, 1.0f - a, InstanceId());
        ISliderCtrlValue* o = Owner();
        if (UseOutputTween && o) {
            Ref<Component> target = Target;
            const int id = ValID;
            // The owner gets unrounded values on the way to v, while the readout shows v at once.
            // The lambdas look the owner up at each step instead of keeping a raw pointer.
            Tweens::To<float>(
                [target, id] {
                    auto* c = dynamic_cast<ISliderCtrlValue*>(target.Get());
                    return c ? c->GetSliderVal(id) : 0.0f;
                },
                [target, id](float x) {
                    auto* c = dynamic_cast<ISliderCtrlValue*>(target.Get());
                    if (c && c->GetSliderVal(id) != x) c->SetSliderVal(id, x);
                },
                v, TW_DUR)
                .SetEase(Ease::OutCubic)
                .SetUpdate(true)
                .SetId(InstanceId())
                .SetTarget(this);
        } else {
            WriteValue(v);
        }
    } else {
        SetFill(a);
        WriteValue(v);
    }
    ShowLog(v);
    if (PrefsSaveOnDeactivate* s = PrefsSaver.Get()) s->SetSaveFlag();
}

// Positions the bar without writing back, so opening a screen neither rounds nor saves the stored
// value. Without an owner it shows MidV.
void UISlider::OnEnable() {
    TwHelper::AllKillByID(InstanceId());
    ISliderCtrlValue* o = Owner();
    const float v = o ? o->GetSliderVal(ValID) : MidV;
    const float a = ValueToPos(v);
    _preAmt = a;
    SetFill(a);
    preLog = -1234.0f; // the readout may have changed while closed
    ShowLog(v);
}

void UISlider::OnDestroy() {
    TwHelper::AllKillByID(InstanceId());
}

void UISlider::OnFirstTchBeginDrag(PointerEventData& p) {
    // Read before MoveTo changes the fill: the drag returns here when cancelled or outside
    // ValidArea.
    _amtWhenDragStart = SliderImg ? SliderImg->fillAmount : _preAmt;
    MoveTo(FingerToPos(p), true);
    UISelectionHaptic();
}

void UISlider::OnFirstTchDrag(PointerEventData& p, bool) {
    if (p.pointerDrag.Get() != gameObject()) return;
    if (InValidArea(p))
        MoveTo(FingerToPos(p), false);
    else
        MoveTo(_amtWhenDragStart, true);
}

void UISlider::OnFirstTchCancelDrag(PointerEventData&) {
    MoveTo(_amtWhenDragStart, true);
}

void UISlider::OnFirstTchUpInside(PointerEventData& p) {
    MoveTo(FingerToPos(p), true);
    UISelectionHaptic();
}

// ---- toggle
// ----------------------------------------------------------------------------------------------

void UIToggle::Reflect(TypeBuilder<UIToggle>& b) {
    b.Field("ToggleThumb", &UIToggle::ToggleThumb);
    b.Field("BaseRectTra", &UIToggle::BaseRectTra);
    b.Field("ValidArea", &UIToggle::ValidArea);
    b.Field("PrefsSaver", &UIToggle::PrefsSaver);
    b.Field("Target", &UIToggle::Target);
    b.Field("ValID", &UIToggle::ValID);
}

IToggleCtrlValue* UIToggle::Owner() const {
    return dynamic_cast<IToggleCtrlValue*>(Target.Get());
}

bool UIToggle::StoredValue() const {
    IToggleCtrlValue* o = Owner();
    return o && o->GetToggleVal(ValID);
}

void UIToggle::Draw(float t) {
    Image* thumb = ToggleThumb.Get();
    if (!thumb) return;
    RectTransform* rt = thumb->rectTransform();
    rt->SetAnchorMin({BLANK_W * t, 0.0f});
    rt->SetAnchorMax({THUMB_W + BLANK_W * t, 1.0f});
}

float UIToggle::FingerToPos(const PointerEventData& p) const {
    glm::vec2 f;
    if (!LocalFraction(BaseRectTra.Get(), p.position, f)) return StoredValue() ? 1.0f : 0.0f;
    return Clamp01(f.x / BLANK_W - 0.75f);
}

bool UIToggle::InValidArea(const PointerEventData& p) const {
    return InsideArea(ValidArea.Get(), p.position);
}

// The stored value is the owner's: a toggle on the save data keeps it there, and the saver (when set) is
// flagged so the change is written when the screen closes. A toggle without a saver still keeps its value:
// the owner decides how it lasts.
void UIToggle::SetValue(bool val) {
    // Drawn before the early return because a drag may have left the thumb between its ends while
    // the value stays the same.
    ChangeFig(val);
    IToggleCtrlValue* o = Owner();
    if (!o || o->GetToggleVal(ValID) == val) return;
    o->SetToggleVal(ValID, val);
    // Drawn again from the owner, whose setter may not take the value, as with UIPrefsCtrlValues
    // when it has no device data.
    ChangeFig(o->GetToggleVal(ValID));
    if (PrefsSaveOnDeactivate* s = PrefsSaver.Get()) s->SetSaveFlag();
}

void UIToggle::ResetToDefalult() {
    if (IToggleCtrlValue* o = Owner()) SetValue(o->GetToggleDefault(ValID));
}

// A release within 0.4 s of clickTime flips the value wherever the finger is; a later one picks
// the finger's side, exactly 0.5 being off.
void UIToggle::Decide(const PointerEventData& p) {
    UISelectionHaptic();
    if (static_cast<float>(Time::RealtimeSinceStartup()) - p.clickTime < 0.4f)
        SetValue(!StoredValue());
    else
        SetValue(FingerToPos(p) > 0.5f);
}

void UIToggle::OnEnable() {
    ChangeFig(StoredValue());
}
void UIToggle::OnFirstTchBeginDrag(PointerEventData& p) {
    Draw(FingerToPos(p));
}
void UIToggle::OnFirstTchDrag(PointerEventData& p, bool) {
    if (p.pointerDrag.Get() != gameObject()) return;
    if (InValidArea(p))
        Draw(FingerToPos(p));
    else
        ChangeFig(StoredValue());
}
void UIToggle::OnFirstTchEndDrag(PointerEventData& p) {
    if (InValidArea(p))
        Decide(p);
    else
        ChangeFig(StoredValue());
}
void UIToggle::OnFirstTchCancelDrag(PointerEventData&) {
    ChangeFig(StoredValue());
}
void UIToggle::OnFirstTchUpInside(PointerEventData& p) {
    // OnFirstTchEndDrag decides a drag's release; a second Decide here could flip the value
    // straight back.
    if (!p.dragging) Decide(p);
}

// ---- swipe button
// ----------------------------------------------------------------------------------------

void UISwipeBtn::Reflect(TypeBuilder<UISwipeBtn>& b) {
    b.Field("ActionSwipeL", &UISwipeBtn::ActionSwipeL);
    b.Field("ActionSwipeR", &UISwipeBtn::ActionSwipeR);
}

void UISwipeBtn::OnFirstTchEndDrag(PointerEventData& p) {
    if (p.pointerDrag.Get() != gameObject()) return;
    if (static_cast<float>(Time::RealtimeSinceStartup()) - p.clickTime > 0.7f) return;
    // Only horizontal distance counts, in UI units rather than pixels. Exactly 100 is still too
    // short.
    const float dx = ScSizeM::ScrnPxToUISpace(p.position.x - _dragStartPos.x);
    if (std::abs(dx) <= 100.0f) return;
    UISelectionHaptic();
    UIActions::Run(dx < 0.0f ? ActionSwipeR : ActionSwipeL);
}

// ---- the save data's settings
// ----------------------------------------------------------------------------

namespace {
// Null when PrefsM has no instance or no data; getters then read default settings and setters do
// nothing.
PrefsM::DeviceData* Device() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? &p->Dat->Device() : nullptr;
}
// Indexed by QualityMode, which clamps to 0..2; the 3 in StepQuality is the number of names here.
const char* const QUALITY_NAMES[] = {"Auto", "High", "Low"};

const bool s_prefsActions = [] {
    // Settings screens' "reset" buttons: "ResetToDefault" on a slider or toggle (or its object).
    UIActions::Register("ResetToDefault", [](Component& c, const std::string&) {
        // Looks at the component itself, then at its object. Once a slider is found no toggle is
        // reset.
        auto* slider = dynamic_cast<UISlider*>(&c);
        if (!slider) slider = c.gameObject()->GetComponent<UISlider>();
        if (slider) {
            slider->ResetToDefault();
            return true;
        }
        auto* toggle = dynamic_cast<UIToggle*>(&c);
        if (!toggle) toggle = c.gameObject()->GetComponent<UIToggle>();
        if (toggle) toggle->ResetToDefalult();
        return toggle != nullptr;
    });
    UIActions::Register("PrefsQualityNext", [](Component& c, const std::string&) {
        auto* v = dynamic_cast<UIPrefsCtrlValues*>(&c);
        if (v) v->StepQuality(1);
        return v != nullptr;
    });
    UIActions::Register("PrefsQualityPrev", [](Component& c, const std::string&) {
        auto* v = dynamic_cast<UIPrefsCtrlValues*>(&c);
        if (v) v->StepQuality(-1);
        return v != nullptr;
    });
    return true;
}();
} // namespace

void UIPrefsCtrlValues::Reflect(TypeBuilder<UIPrefsCtrlValues>& b) {
    b.Field("QualityText", &UIPrefsCtrlValues::QualityText);
}

float UIPrefsCtrlValues::GetSliderVal(int id) {
    const PrefsM::DeviceData def;
    const PrefsM::DeviceData& d = Device() ? *Device() : def;
    switch (id) {
    case 0:
        return d.MvSpd;
    case 1:
        return d.MvAcc;
    case 2:
        return d.VolSE;
    case 3:
        return d.VolBG;
    default:
        return 0.0f;
    }
}

void UIPrefsCtrlValues::SetSliderVal(int id, float v) {
    PrefsM::DeviceData* d = Device();
    if (!d) return;
    switch (id) {
    case 0:
        d->MvSpd = v;
        break;
    case 1:
        d->MvAcc = v;
        break;
    case 2:
        d->VolSE = v;
        break;
    case 3:
        d->VolBG = v;
        break;
    default:
        break;
    }
}

bool UIPrefsCtrlValues::GetToggleVal(int id) {
    const PrefsM::DeviceData def;
    const PrefsM::DeviceData& d = Device() ? *Device() : def;
    return id == 0 ? d.PowSave : id == 1 ? d.Haptic : false;
}

void UIPrefsCtrlValues::SetToggleVal(int id, bool value) {
    PrefsM::DeviceData* d = Device();
    if (!d) return;
    if (id == 0) d->PowSave = value;
    if (id == 1) d->Haptic = value;
}

int UIPrefsCtrlValues::QualityMode() {
    PrefsM::DeviceData* d = Device();
    return d ? std::clamp(d->DrawQMode, 0, 2) : 0;
}

void UIPrefsCtrlValues::StepQuality(int step) {
    // C++ keeps the sign of a remainder, hence the + 3: from 0 with step -1, -1 % 3 is -1, then 2,
    // so Auto steps back to Low.
    if (PrefsM::DeviceData* d = Device()) d->DrawQMode = ((QualityMode() + step) % 3 + 3) % 3;
    ShowQuality();
}

void UIPrefsCtrlValues::ShowQuality() {
    if (Text* t = QualityText.Get()) t->text = QUALITY_NAMES[QualityMode()];
}
