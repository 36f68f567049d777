#pragma once
// A 720 x 1280 screen with an event system, the game's input module and one overlay canvas (one canvas
// unit a pixel); touches are pushed in screen pixels (origin lower left) and frames stepped by hand.

#include "../core/GameFixture.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/rendering/ScSizeM.h"
#include "game/services/HapticM.h"
#include "game/ui/HInputModule.h"
#include "game/ui/NeuronSystem.h"

struct TouchFixture : GameFixture {
    engine::GameObject* canvas = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        Reset();
        engine::Screen::SetSize(720, 1280);
        engine::Input::SetScreenHeight(1280);
        ScSizeM::ResetScrnData();
        engine::GameObject* esObj = engine::GameObject::Create("EventSystem");
        esObj->AddComponent<engine::EventSystem>();
        esObj->AddComponent<HInputModule>();
        canvas = engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        Reset();
        GameFixture::TearDown();
    }
    static void Reset() {
        engine::Input::Reset();
        HInputModule::ResetStatics();
        HapticM::ResetStatics();
        NeuronSystem::UINeuronBase::ResetStatics();
    }
    // A rect whose lower left corner sits at lo (pixels) inside parent's lower left corner.
    static engine::GameObject* MakeRect(const std::string& name, engine::GameObject* parent, glm::vec2 lo,
                                        glm::vec2 size, bool image = true) {
        engine::GameObject* g = engine::RectTransform::CreateObject(name, parent);
        auto* rt = static_cast<engine::RectTransform*>(g->transform());
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(lo);
        if (image) g->AddComponent<engine::Image>();
        return g;
    }
    static engine::RectTransform* Rect(engine::GameObject* g) {
        return static_cast<engine::RectTransform*>(g->transform());
    }
    static glm::vec2 Win(glm::vec2 screen) { return {screen.x, 1280.0f - screen.y}; }
    static void Down(glm::vec2 at, int id = 0) { engine::Input::PushTouchDown(id, Win(at)); }
    static void Move(glm::vec2 at, int id = 0) { engine::Input::PushTouchMove(id, Win(at)); }
    static void Up(glm::vec2 at, int id = 0) { engine::Input::PushTouchUp(id, Win(at)); }
    // Press at from, move in steps frames to to, release there; one frame per event.
    static void Drag(glm::vec2 from, glm::vec2 to, int steps, bool release = true) {
        Down(from);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Frames(1);
        }
        if (!release) return;
        Up(to);
        Frames(1);
    }
    static void Tap(glm::vec2 at) {
        Down(at);
        Frames(1);
        Up(at);
        Frames(1);
    }
};
