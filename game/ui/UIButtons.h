#pragma once
// Buttons: the press-look family (image swap, colour, size, size and colour), click actions authored in the
// scene, the colour-at-launch store and the hidden debug switch. All driven by first-touch events; every
// tween runs on unscaled time under the component's identity number.

#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/TchHandlers.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class CanvasGroup;
}

// One action of a list set in the scene: a method, by name, of a component ("StartFadeInAnim" on a neuron,
// "SetActive" on any component's object with arg "true"/"false", ...). Methods are registered per name.
struct UIAction {
    engine::Ref<engine::Component> target;
    std::string method;
    std::string arg;

    static void Reflect(engine::TypeBuilder<UIAction>& b);
};

class UIActions {
public:
    // f returns false when the target is not of the kind the method needs.
    using Fn = std::function<bool(engine::Component&, const std::string& arg)>;
    static void Register(std::string method, Fn f);
    // Runs every action in order; one that names an unknown method, or whose target is gone or of the wrong
    // kind, is reported once on stderr and skipped.
    static void Run(const std::vector<UIAction>& actions);
};

// The object's path from its top ancestor ("Gallery/Canvas/Buttons/Play"), for traces.
std::string UIPathOf(const engine::GameObject* g);

// The press look: on while the first touch is down and inside (or kept when released inside).
class UIButtonChangeFigureBase : public engine::Component,
                                 public IFirstTchHandler,
                                 public IFirstTchEnterExitHandler {
public:
    float enterDuration = 0.1f; // seconds
    float exitDuration = 0.25f;
    bool ignoreAreaInOut = false;
    bool keepFigTchUpInside = false;
    bool isEnterProc = false;
    bool isContain = false;

    void OnFirstTchDown(engine::PointerEventData& p) override;
    void OnFirstTchUp(engine::PointerEventData& p) override;
    void OnFirstTchCancel(engine::PointerEventData& p) override;
    void OnFirstTchEnter(engine::PointerEventData& p) override;
    void OnFirstTchExit(engine::PointerEventData& p) override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<UIButtonChangeFigureBase>& b);

protected:
    virtual void enterAnimation() = 0;
    virtual void exitAnimation() = 0;
};

// Cross-fades a default image to a pressed one.
class UIButtonChangeImage : public UIButtonChangeFigureBase {
public:
    engine::Ref<engine::RectTransform> ImageDefault, ImageEnter;

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIButtonChangeImage>& b);

protected:
    void enterAnimation() override;
    void exitAnimation() override;

private:
    void Fade(float toDefault, float toEnter, float dur);
    engine::Ref<engine::CanvasGroup> _cgDefault, _cgEnter;
};

// Tints its graphics while pressed: to tintColor, or (replaceColor off) by 2 x tint - white.
class UIButtonChangeImageColor : public UIButtonChangeFigureBase {
public:
    engine::Color tintColor{14 / 255.0f, 53 / 255.0f, 233 / 255.0f, 1.0f};
    bool replaceColor = true;
    std::vector<engine::Ref<engine::Graphic>> m_GraphicList;

    void OnCreate() override;
    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<UIButtonChangeImageColor>& b);

protected:
    void enterAnimation() override;
    void exitAnimation() override;
    engine::Color PressedColor(size_t i) const;
    void TweenColors(bool enter, float dur, engine::Ease ease);
    std::vector<engine::Color> _colors; // recorded per graphic
};

// As the colour look, with colours at launch and restoring only graphics that are not on screen.
class UIButtonChangeImageColorWeak : public UIButtonChangeImageColor {
public:
    void OnCreate() override;
    void OnEnable() override;
};

// Scales its targets while pressed.
class UIButtonChangeImageSize : public UIButtonChangeFigureBase {
public:
    engine::Ease enterEase = engine::Ease::OutCubic, exitEase = engine::Ease::OutCubic;
    float size = 1.2f;
    std::vector<engine::Ref<engine::Transform>> m_TargetList;

    void OnCreate() override;
    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<UIButtonChangeImageSize>& b);

protected:
    void enterAnimation() override;
    void exitAnimation() override;

private:
    std::vector<glm::vec3> _scales;
};

// Scales and tints its graphics while pressed.
class UIButtonChangeImageSizeAndColor : public UIButtonChangeImageColor {
public:
    engine::Ease enterEase = engine::Ease::OutCubic, exitEase = engine::Ease::OutCubic;
    float size = 1.2f;

    UIButtonChangeImageSizeAndColor() {
        tintColor = engine::Color(1, 1, 1, 1);
        replaceColor = false;
    }
    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<UIButtonChangeImageSizeAndColor>& b);

protected:
    void enterAnimation() override;
    void exitAnimation() override;
};

// The colour of the graphic on its object when first asked (or at creation).
class UIStoreGraphicDefaultColor : public engine::Component {
public:
    engine::Color ColorAtLaunch();
    void OnCreate() override { ColorAtLaunch(); }

private:
    bool _stored = false;
    engine::Color _color;
};

// Runs its actions when released inside, at once or after delayTime seconds of real time.
class UIButtonOnClickAction : public engine::Component, public IFirstTchUpInsideHandler {
public:
    float delayTime = 0.0f;
    std::vector<UIAction> OnClickActions;

    void OnFirstTchUpInside(engine::PointerEventData& p) override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIButtonOnClickAction>& b);
};

// Selection feedback of a control.
void UISelectionHaptic();
