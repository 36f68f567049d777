#pragma once
// Shared set-up of the UI tests: a clean world, a known screen, and helpers that build canvases and rects.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/time/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTexture.h"

#include <gtest/gtest.h>
#include <string>

namespace engine::test {

struct UiFixture : ::testing::Test {
    void SetUp() override {
        ResetAll();
        Screen::SetSize(720, 1280);
    }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        World::Reset();
        Routines::Clear();
        Sprite::SetDecoder(nullptr);
        Sprite::ClearCache();
    }

    // A root canvas without a scaler: one canvas unit is one screen pixel.
    static GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* g = RectTransform::CreateObject(name);
        g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return g;
    }

    // A rect under parent with equal anchors at its lower left corner: lo and size in the parent's rect.
    static GameObject* MakeRect(const std::string& name, GameObject* parent, glm::vec2 lo, glm::vec2 size) {
        GameObject* g = RectTransform::CreateObject(name, parent);
        auto* rt = static_cast<RectTransform*>(g->transform());
        rt->SetAnchorMin({0.0f, 0.0f});
        rt->SetAnchorMax({0.0f, 0.0f});
        rt->SetPivot({0.0f, 0.0f});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(lo);
        return g;
    }

    static Image* MakeImage(const std::string& name, GameObject* parent, glm::vec2 lo, glm::vec2 size,
                            Color color = Color::White()) {
        Image* img = MakeRect(name, parent, lo, size)->AddComponent<Image>();
        img->color = color;
        return img;
    }

    static RectTransform* Rt(GameObject* g) { return static_cast<RectTransform*>(g->transform()); }
};

} // namespace engine::test
