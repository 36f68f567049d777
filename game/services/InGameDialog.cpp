/*
 * Draws the dialogs with the engine's own UI and reports which button was pressed. ShowDialog
 * builds a dimmed full-screen root with shadow, panel, texts and buttons under one shared canvas
 * and records it in _open, oldest first. A button release or CancelTop goes through Press, which
 * removes the dialog and posts the answer to DialogM for a later frame. CloseDialog alone removes
 * a dialog without posting, which is what DialogM::Close needs, since it makes the callback
 * itself.
 */
#include "game/services/InGameDialog.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<InGameDialog>("InGameDialog");
const bool s_registeredBtn = RegisterComponent<InGameDialogBtn>("InGameDialogBtn");
const bool s_registeredBlk = RegisterComponent<InGameDialogBlocker>("InGameDialogBlocker");

// The game's look: pale water blue panel, deep teal text, a teal confirm button and a light cancel one.
constexpr Color DIM_COL{0.05f, 0.13f, 0.17f, 0.55f};
constexpr Color SHADOW_COL{0.02f, 0.08f, 0.11f, 0.35f};
constexpr Color PANEL_COL{0.97f, 0.99f, 1.0f, 1.0f};
constexpr Color TITLE_COL{0.13f, 0.33f, 0.40f, 1.0f};
constexpr Color MSG_COL{0.25f, 0.42f, 0.48f, 1.0f};
constexpr Color YES_COL{0.27f, 0.68f, 0.78f, 1.0f};
constexpr Color YES_TXT_COL{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color NO_COL{0.86f, 0.94f, 0.96f, 1.0f};
constexpr Color NO_TXT_COL{0.20f, 0.42f, 0.49f, 1.0f};

constexpr float PANEL_W = 600.0f, PANEL_H = 400.0f; // canvas units at the 720 x 1280 reference
constexpr float BTN_H = 88.0f, PAD = 36.0f, RADIUS = 28.0f;

// A white rounded square (anti-aliased corners), drawn sliced so its corners keep their radius at any size.
std::shared_ptr<Sprite> RoundedSprite() {
    static std::shared_ptr<Sprite> s;
    if (s) return s;
    constexpr int N = 64;
    // The radius equals the sliced border RADIUS, so each rounded corner lies wholly inside an
    // unstretched corner piece. Change both together.
    constexpr float R = 28.0f;
    std::vector<uint8_t> rgba(size_t(N) * N * 4, 255);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // The nearest point of the inner square from 28 to 36 serves as the corner's centre.
            // The texel at (0, 0) is about 38.9 away and gets alpha 0; one halfway down the left
            // edge is 27.5 away and gets 255.
            const float cx = std::clamp(px, R, float(N) - R), cy = std::clamp(py, R, float(N) - R);
            const float d = std::hypot(px - cx, py - cy);
            rgba[(size_t(y) * N + size_t(x)) * 4 + 3] =
                uint8_t(std::clamp(R + 0.5f - d, 0.0f, 1.0f) * 255.0f);
        }
    s = Sprite::FromRgba(rgba.data(), N, N);
    return s;
}

// A soft shadow: the rounded square's outline blurred over 16 texels.
std::shared_ptr<Sprite> ShadowSprite() {
    static std::shared_ptr<Sprite> s;
    if (s) return s;
    constexpr int N = 112;
    constexpr float R = 28.0f, BLUR = 16.0f, IN = 28.0f; // corner radius, falloff, inset of the shape
    std::vector<uint8_t> rgba(size_t(N) * N * 4, 255);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float cx = std::clamp(px, IN + R, float(N) - IN - R),
                        cy = std::clamp(py, IN + R, float(N) - IN - R);
            const float d = std::hypot(px - cx, py - cy) - R; // outside the shape when > 0
            // The fade is centred on the outline: u is 1 at 8 texels inside, 0.5 on the edge and 0
            // at 8 texels outside. The smoothstep below softens both ends and keeps 0.5 at the
            // edge, an alpha of 127.
            const float u = std::clamp(1.0f - (d + BLUR * 0.5f) / BLUR, 0.0f, 1.0f);
            rgba[(size_t(y) * N + size_t(x)) * 4 + 3] = uint8_t(u * u * (3.0f - 2.0f * u) * 255.0f);
        }
    s = Sprite::FromRgba(rgba.data(), N, N);
    return s;
}

RectTransform* Place(GameObject* g, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pos, glm::vec2 size) {
    // With both anchors at the centre, size is the object's own size; with anchors from 0 to 1, a
    // zero size fills the parent.
    RectTransform* rt = RectTransform::Ensure(g);
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

Image* Rounded(GameObject* g, Color c) {
    Image* img = g->AddComponent<Image>();
    img->SetSprite(RoundedSprite());
    img->type = ImageType::Sliced;
    img->border = glm::vec4(RADIUS);
    img->color = c;
    return img;
}

Text* Label(GameObject* parent, const char* name, const std::string& s, int size, FontStyle style, Color c,
            glm::vec2 pos, glm::vec2 box) {
    GameObject* g = RectTransform::CreateObject(name, parent);
    Place(g, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    Text* t = g->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->fontStyle = style;
    t->color = c;
    t->alignment = TextAnchor::MiddleCenter;
    // The text takes no pointer hits, so a press on a button's label reaches the button under it.
    t->raycastTarget = false;
    return t;
}
} // namespace

GameObject* InGameDialog::canvas() {
    // One canvas serves all dialogs and is built again only if it is gone.
    if (GameObject* c = _canvas.Get()) return c;
    GameObject* c = RectTransform::CreateObject("DialogCanvas", gameObject());
    Canvas* cv = c->AddComponent<Canvas>();
    cv->sortingOrder = SORTING_ORDER;
    CanvasScaler* sc = c->AddComponent<CanvasScaler>();
    sc->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    sc->referenceResolution = {720.0f, 1280.0f};
    // Expand keeps the whole 720 x 1280 reference area in view, so the 600 x 400 panel fits at any
    // screen shape.
    sc->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    _canvas = c;
    return c;
}

int InGameDialog::ShowDialog(const std::string& title, const std::string& message, const std::string& yes,
                             const std::optional<std::string>& no) {
    // Ids must stay above 0, because DialogM takes 0 or less as "not shown" and would drop the
    // callback.
    const int id = _nextId++;
    GameObject* root = RectTransform::CreateObject("Dialog" + std::to_string(id), canvas());
    Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* dim = root->AddComponent<Image>();
    dim->color = DIM_COL;
    root->AddComponent<InGameDialogBlocker>();

    // A soft shadow under the panel.
    GameObject* shadow = RectTransform::CreateObject("Shadow", root);
    // The shadow sprite insets its shape by 28 on each side, so 56 more in width and height brings
    // the outline to the panel's own size, shifted 10 units down.
    Place(shadow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {PANEL_W + 56, PANEL_H + 56});
    Image* sh = shadow->AddComponent<Image>();
    sh->SetSprite(ShadowSprite());
    sh->type = ImageType::Sliced;
    // 28 of inset plus 28 of corner radius, so the blurred corner is not stretched.
    sh->border = glm::vec4(56.0f);
    sh->color = SHADOW_COL;
    sh->raycastTarget = false;

    GameObject* panel = RectTransform::CreateObject("Panel", root);
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {PANEL_W, PANEL_H});
    Rounded(panel, PANEL_COL);
    panel->AddComponent<InGameDialogBlocker>();
    const float inner = PANEL_W - 2 * PAD;
    const bool hasTitle = !title.empty();
    if (hasTitle)
        Label(panel, "Title", title, 38, FontStyle::Bold, TITLE_COL, {0, PANEL_H / 2 - PAD - 28},
              {inner, 60});
    // Positions count upwards from the panel's centre. The message runs from 94 with a title, or
    // 164 without one, down to -56, so it is 150 or 220 units high.
    const float msgTop = hasTitle ? PANEL_H / 2 - PAD - 70 : PANEL_H / 2 - PAD;
    // The button row spans -164 to -76, which leaves a gap of 20 below the message.
    const float msgBottom = -PANEL_H / 2 + PAD + BTN_H + 20;
    Label(panel, "Message", message, 29, FontStyle::Normal, MSG_COL, {0, (msgTop + msgBottom) / 2},
          {inner, msgTop - msgBottom});

    auto button = [&](const char* name, const std::string& label, bool isYes, float x, float w) {
        GameObject* b = RectTransform::CreateObject(name, panel);
        Place(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, -PANEL_H / 2 + PAD + BTN_H / 2}, {w, BTN_H});
        Rounded(b, isYes ? YES_COL : NO_COL);
        auto* btn = b->AddComponent<InGameDialogBtn>();
        btn->Owner = this;
        btn->Id = id;
        btn->Yes = isYes;
        Label(b, "Label", label, 28, FontStyle::Bold, isYes ? YES_TXT_COL : NO_TXT_COL, {0, 0},
              {w - 16, BTN_H});
    };
    if (no) {
        // inner is 528, so each button is 252 wide with its centre at -138 or 138, leaving 24
        // between them and their outer edges flush with the padding.
        const float w = (inner - 24) / 2;
        button("No", *no, false, -(w + 24) / 2, w);
        button("Yes", yes, true, (w + 24) / 2, w);
    } else {
        button("Yes", yes, true, 0, std::min(inner, 300.0f));
    }
    // The newest dialog is at the back, where CancelTop looks for the one on top.
    _open.push_back({id, root});
    return id;
}

void InGameDialog::CloseDialog(int id) {
    auto it = std::find_if(_open.begin(), _open.end(), [id](const Shown& s) { return s.id == id; });
    if (it == _open.end()) return;
    if (GameObject* g = it->go.Get()) {
        // Deactivated first, so the dialog is out of sight and out of play at once, whenever the
        // destruction itself takes effect.
        g->SetActive(false);
        World::Destroy(g);
    }
    _open.erase(it);
}

bool InGameDialog::CancelTop() {
    if (_open.empty()) return false;
    // The back key takes the same path as the cancel button, so the callback gets (id, false,
    // false).
    Press(_open.back().id, false);
    return true;
}

void InGameDialog::Press(int id, bool yes) {
    // A dialog that has already answered or been closed is no longer listed, so a second press
    // posts nothing.
    if (!DialogObject(id)) return;
    CloseDialog(id); // the native dialog goes away as it answers
    // ST() would create a new DialogM, so it is asked for only when one exists.
    if (DialogM::IsExist()) DialogM::ST()->Post(id, yes);
}

GameObject* InGameDialog::DialogObject(int id) const {
    // Null means either an unknown id or a dialog whose object is already gone; Press treats both
    // alike.
    for (const Shown& s : _open)
        if (s.id == id) return s.go.Get();
    return nullptr;
}

void InGameDialog::OnDestroy() {
    // Only the records are dropped; the dialogs themselves hang under this object's canvas.
    _open.clear();
}

void InGameDialogBtn::OnPointerDown(PointerEventData&) {}

void InGameDialogBtn::OnPointerUp(PointerEventData& e) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    // A press counts only if it began on this button and is released inside it, so the player can
    // slide off to change their mind.
    if (!rt || !rt->ContainsScreenPoint(e.position)) return;
    if (e.pointerPress.Get() != gameObject()) return;
    // The owner may be gone by the time of the release, and the press is then ignored.
    if (InGameDialog* o = Owner.Get()) o->Press(Id, Yes);
}
