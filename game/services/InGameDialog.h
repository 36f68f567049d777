#pragma once
// The desktop's dialog plug-in: each dialog is drawn by the game over a dimmed screen, a soft rounded panel
// with its title, message and buttons, on a canvas above every other one. A button or the back key answers
// through DialogM::Post (delivered on a later frame); dialogs stack, the newest on top.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PointerEvents.h"
#include "game/services/DialogM.h"

#include <vector>

class InGameDialog : public engine::Component, public IDialogPlugin {
public:
    static constexpr int SORTING_ORDER = 30000;

    int ShowDialog(const std::string& title, const std::string& message, const std::string& yes,
                   const std::optional<std::string>& no) override;
    void CloseDialog(int id) override;
    bool CancelTop() override;
    int OpenCount() const override { return static_cast<int>(_open.size()); }

    // A button was released over itself.
    void Press(int id, bool yes);
    // The object of an open dialog (its buttons are children "Yes" and "No"), or null.
    engine::GameObject* DialogObject(int id) const;

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<InGameDialog>&) {}

private:
    engine::GameObject* canvas();

    struct Shown {
        int id;
        engine::Ref<engine::GameObject> go;
    };
    std::vector<Shown> _open; // oldest first
    engine::Ref<engine::GameObject> _canvas;
    int _nextId = 1;
};

// A dialog button: answers when a press that began on it is released over it.
class InGameDialogBtn : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
public:
    engine::Ref<InGameDialog> Owner;
    int Id = 0;
    bool Yes = true;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    static void Reflect(engine::TypeBuilder<InGameDialogBtn>&) {}
};

// Takes the presses that land on the dimmed screen around a dialog, so nothing below reacts.
class InGameDialogBlocker : public engine::Component, public engine::IPointerDownHandler {
public:
    void OnPointerDown(engine::PointerEventData&) override {}
    static void Reflect(engine::TypeBuilder<InGameDialogBlocker>&) {}
};
