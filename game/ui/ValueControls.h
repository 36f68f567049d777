#pragma once
// Value controls of the settings screens: a fill-bar slider split at its middle, an on/off toggle with a
// sliding thumb, and a swipe area. A control does not own its value: it reads and writes it through an
// interface of the owning component, ValID choosing which of its values. UIPrefsCtrlValues owns the save
// data's settings for screens that edit them directly.
// Layering: game/ui builds on the engine, game/core, game/persistence and game/services.

#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/TchHandlers.h"
#include "game/ui/UIButtons.h"

#include <string>
#include <vector>

class PrefsSaveOnDeactivate;

class ISliderCtrlValue {
public:
    virtual ~ISliderCtrlValue() = default;
    virtual float GetSliderVal(int id) = 0;
    virtual void SetSliderVal(int id, float v) = 0;
};

class IToggleCtrlValue {
public:
    virtual ~IToggleCtrlValue() = default;
    virtual bool GetToggleVal(int id) = 0;
    virtual void SetToggleVal(int id, bool value) = 0;
    virtual bool GetToggleDefault(int id) = 0;
};

// "x{0:F2}"-style formatting of one number: {0} or {0:Fn} (n decimals) is replaced, the rest kept.
std::string FormatValue(const std::string& format, float v);

class UISlider : public engine::Component, public IFirstTchDragHandler, public IFirstTchUpInsideHandler {
public:
    engine::Ref<engine::Image> SliderImg;     // filled horizontally; its fill amount is the position
    engine::Ref<engine::Image> SliderBaseImg; // optional, filled with 1 - position
    engine::Ref<engine::RectTransform> ValidArea;
    engine::Ref<PrefsSaveOnDeactivate> PrefsSaver;
    engine::Ref<engine::Component> Target; // implements ISliderCtrlValue
    int ValID = 0;
    engine::Ref<engine::Text> LogText;
    std::string LogFormat = "x{0:F2}";
    float MinV = 0.5f, MidV = 1.0f, MaxV = 4.0f;
    float UnitLower = 0.05f, UnitUpper = 0.1f;
    bool isSnap = false;
    bool UseOutputTween = false;

    // The mapping, split at the middle (position 0.5 is MidV).
    float ValueToPos(float v) const;
    float PosToValue(float a) const;
    // The pointer's position along the bar, 0..1.
    float FingerToPos(const engine::PointerEventData& p) const;
    bool InValidArea(const engine::PointerEventData& p) const;
    void MoveTo(float a, bool isAnim);
    void ResetToDefault() { MoveTo(0.5f, true); }

    void OnEnable() override;
    void OnDestroy() override;
    void OnFirstTchBeginDrag(engine::PointerEventData& p) override;
    void OnFirstTchDrag(engine::PointerEventData& p, bool isBegin) override;
    void OnFirstTchEndDrag(engine::PointerEventData&) override {}
    void OnFirstTchCancelDrag(engine::PointerEventData& p) override;
    void OnFirstTchUpInside(engine::PointerEventData& p) override;

    static void Reflect(engine::TypeBuilder<UISlider>& b);

private:
    ISliderCtrlValue* Owner() const;
    void SetFill(float a);
    void WriteValue(float v);
    void ShowLog(float v);

    float _amtWhenDragStart = 0.0f;
    float _preAmt = -1.0f;
    float preLog = -1234.0f;
};

class UIToggle : public engine::Component, public IFirstTchDragHandler, public IFirstTchUpInsideHandler {
public:
    static constexpr float THUMB_W = 0.6f;
    static constexpr float BLANK_W = 0.4f;

    engine::Ref<engine::Image> ToggleThumb;
    engine::Ref<engine::RectTransform> BaseRectTra;
    engine::Ref<engine::RectTransform> ValidArea;
    engine::Ref<PrefsSaveOnDeactivate> PrefsSaver;
    engine::Ref<engine::Component> Target; // implements IToggleCtrlValue
    int ValID = 0;

    // Draws the thumb at t (0 off .. 1 on).
    void Draw(float t);
    void ChangeFig(bool val) { Draw(val ? 1.0f : 0.0f); }
    float FingerToPos(const engine::PointerEventData& p) const;
    void SetValue(bool val);
    void ResetToDefalult();
    bool StoredValue() const;

    void OnEnable() override;
    void OnFirstTchBeginDrag(engine::PointerEventData& p) override;
    void OnFirstTchDrag(engine::PointerEventData& p, bool isBegin) override;
    void OnFirstTchEndDrag(engine::PointerEventData& p) override;
    void OnFirstTchCancelDrag(engine::PointerEventData& p) override;
    void OnFirstTchUpInside(engine::PointerEventData& p) override;

    static void Reflect(engine::TypeBuilder<UIToggle>& b);

private:
    IToggleCtrlValue* Owner() const;
    bool InValidArea(const engine::PointerEventData& p) const;
    void Decide(const engine::PointerEventData& p);
};

// A quick horizontal swipe (over 100 UI units within 0.7 s) runs ActionSwipeR (leftward) or ActionSwipeL.
class UISwipeBtn : public engine::Component, public ITchDragEventPassCatcher {
public:
    std::vector<UIAction> ActionSwipeL, ActionSwipeR;

    engine::GameObject* GameObj() const override { return gameObject(); }
    bool CanReceivePassTch() const override { return true; }
    void OnFirstTchDown(engine::PointerEventData&) override {}
    void OnFirstTchUp(engine::PointerEventData&) override {}
    void OnFirstTchCancel(engine::PointerEventData&) override {}
    void OnFirstTchBeginDrag(engine::PointerEventData& p) override { _dragStartPos = p.position; }
    void OnFirstTchDrag(engine::PointerEventData&, bool) override {}
    void OnFirstTchEndDrag(engine::PointerEventData& p) override;
    void OnFirstTchCancelDrag(engine::PointerEventData&) override {}

    static void Reflect(engine::TypeBuilder<UISwipeBtn>& b);

private:
    glm::vec2 _dragStartPos{0.0f};
};

// The save data's settings as control values. Sliders: 0 steering speed, 1 steering acceleration, 2 effect
// volume, 3 music volume. Toggles: 0 power saving, 1 haptics. The drawing-quality mode (Auto, High, Low) is
// stepped by the "PrefsQualityNext"/"PrefsQualityPrev" actions and shown in QualityText.
class UIPrefsCtrlValues : public engine::Component, public ISliderCtrlValue, public IToggleCtrlValue {
public:
    engine::Ref<engine::Text> QualityText;

    float GetSliderVal(int id) override;
    void SetSliderVal(int id, float v) override;
    bool GetToggleVal(int id) override;
    void SetToggleVal(int id, bool value) override;
    bool GetToggleDefault(int id) override { return id == 1; }
    int QualityMode();
    void StepQuality(int step);

    void OnEnable() override { ShowQuality(); }
    static void Reflect(engine::TypeBuilder<UIPrefsCtrlValues>& b);

private:
    void ShowQuality();
};
