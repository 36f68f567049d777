/*
 * Gives a back-key press to one taker: the open dialog, else the last entry of a shared static
 * list, else an exit question. Components join that list when enabled and leave it when disabled
 * or destroyed. The exit answer returns through a callback that only records the frame; a later
 * Update does the quitting.
 */
#include "game/services/AndroidBackkey.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "game/services/DialogM.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_reg = RegisterComponent<AndroidBackkey>("AndroidBackkey");
const bool s_regAction = RegisterComponent<AndroidBackkeyAction>("AndroidBackkeyAction");
const bool s_regSet = RegisterComponent<AndroidBackkeySetCallback>("AndroidBackkeySetCallback");
} // namespace

void AndroidBackkey::setCallback(const Cb::Entry& cb, const std::string& name) {
    // Removing first keeps one entry per callback: registering A, B, A leaves B, A with A on top.
    RemCallback(cb);
    s_callback.push_back({cb, name});
}

void AndroidBackkey::RemCallback(const Cb::Entry& cb) {
    auto it =
        std::find_if(s_callback.begin(), s_callback.end(), [&](const Handler& h) { return h.cb == cb; });
    if (it != s_callback.end()) s_callback.erase(it);
}

void AndroidBackkey::ResetStatics() {
    s_callback.clear();
    EndPause = nullptr;
}

void AndroidBackkey::Update() {
    // Tested before the early return below, so quitting needs no further key press. An answer in
    // frame 500 quits once the count exceeds 500.
    if (_quitFrame >= 0 && Time::FrameCount() > _quitFrame) {
        _quitFrame = -1;
        Application::Quit();
    }
    if (!Application::BackKeyDown()) return;
    // If BackKey() returns false, the press goes on to the handlers.
    if (DialogM::IsExist() && DialogM::ST()->BackKey()) {
        Trace::Emit("back", "dialog");
        return;
    }
    // Handlers of destroyed targets are dropped first.
    std::erase_if(s_callback, [](const Handler& h) { return !h.cb.Reaches(); });
    if (!s_callback.empty()) {
        // A copy, because the handler may change the list while it runs.
        Handler top = s_callback.back();
        Trace::Emit("back", top.name);
        top.cb.Call();
        return;
    }
    Trace::Emit("back", "exit");
    DialogM::ST()->Show2Btn("Exit", DialogM::Hap::Warn,
                            DialogM::Callback(DialogM::Callback::Make(this, &AndroidBackkey::OnExitAnswer)));
}

void AndroidBackkey::OnExitAnswer(int, bool isOK, bool isClose) {
    if (!isClose && EndPause) EndPause();
    if (isOK) _quitFrame = Time::FrameCount();
}

void AndroidBackkeyAction::OnEnable() {
    AndroidBackkey::setCallback(entry(), gameObject()->name);
}

void AndroidBackkeyAction::OnDisable() {
    AndroidBackkey::RemCallback(entry());
}

void AndroidBackkeyAction::OnDestroy() {
    AndroidBackkey::RemCallback(entry());
}

void AndroidBackkeyAction::OnBack() {
    BackkeyActions.Invoke();
}
