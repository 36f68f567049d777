#pragma once
// The system back key (Esc on the desktop): each frame it is pressed, an open dialog is cancelled first;
// otherwise only the most recently registered handler runs; with none, the "Exit" dialog is offered
// (confirm quits one frame later, any answer the player gives ends the game's pause). Traced as
// "back <handler>" ("dialog", "exit" or the handler's name).

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/core/HCallback.h"

#include <functional>
#include <string>
#include <vector>

class AndroidBackkey : public engine::Component {
public:
    using Cb = HCallback<>;

    // Moves cb to the top of the handler list (removed first if present). name appears in the trace.
    static void setCallback(const Cb::Entry& cb, const std::string& name = "handler");
    static void RemCallback(const Cb::Entry& cb);
    static int CallbackCount() { return static_cast<int>(s_callback.size()); }

    // Ends the game's pause after the player answers the exit dialog (the pause screen sets it).
    static inline std::function<void()> EndPause;

    void Update() override;
    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<AndroidBackkey>&) {}

private:
    void OnExitAnswer(int id, bool isOK, bool isClose);

    struct Handler {
        Cb::Entry cb;
        std::string name;
    };
    static inline std::vector<Handler> s_callback; // last one on top
    int _quitFrame = -1;                           // quit once this frame has passed
};

// While enabled, its handler is on the back-key list; the back key runs BackkeyActions.
class AndroidBackkeyAction : public engine::Component {
public:
    HCallback<> BackkeyActions;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<AndroidBackkeyAction>&) {}

private:
    void OnBack();
    HCallback<>::Entry entry() { return HCallback<>::Make(this, &AndroidBackkeyAction::OnBack); }
};

// A marker with no behaviour.
class AndroidBackkeySetCallback : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<AndroidBackkeySetCallback>&) {}
};
