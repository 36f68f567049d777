#pragma once
// The link buttons and the version text of the menu screens: the maker's other applications, the maker's
// social page (its row hidden when the settings give no page), and the running version. Each link needs the
// network; without it the no-network message shows instead.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

class UIOtherAppBtn : public engine::Component {
public:
    // Opens the store page of the maker's other applications for this device.
    void ButtonPressed();
    static void Reflect(engine::TypeBuilder<UIOtherAppBtn>&) {}
};

class UITwitterBtn : public engine::Component {
public:
    engine::Ref<engine::GameObject> Cell; // the button's row in the menu

    void OnCreate() override;
    // Opens the maker's social page.
    void OpenTwitter();
    static void Reflect(engine::TypeBuilder<UITwitterBtn>& b) { b.Field("Cell", &UITwitterBtn::Cell); }
};

// Writes the application version into the text element beside it.
class UISetTextVersion : public engine::Component {
public:
    void OnCreate() override;
    static void Reflect(engine::TypeBuilder<UISetTextVersion>&) {}
};
