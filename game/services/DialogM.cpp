/*
 * Opens alert dialogs by text key, keeps their callbacks by id and hands the player's answer back.
 * Show1Btn and Show2Btn look up the texts; showDlog then closes what is open, asks the current
 * plug-in for a dialog and files the callback under the id it returns. The in-game plug-in answers
 * through Post, and Update turns that into OnSubmit or OnCancel on a later frame. answer and Close
 * both take the entry out of the map before calling back, so whichever comes first ends the dialog
 * and the other finds nothing.
 */
#include "game/services/DialogM.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "game/services/HapticM.h"
#include "game/services/InGameDialog.h"

#include <charconv>
#include <unordered_map>
#include <vector>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<DialogM>("DialogM");

Ref<DialogM>& Instance() {
    static Ref<DialogM> s;
    return s;
}

// The game's own English texts, used until the translation table provides them.
const std::unordered_map<std::string, std::string>& English() {
    static const std::unordered_map<std::string, std::string> t = {
        {"Dlog.OK.Btn", "OK"},
        {"Dlog.NoNet.Ttl", "No connection"},
        {"Dlog.NoNet.Msg", "Please check your internet connection and try again."},
        {"Dlog.PlzUpdate.Ttl", "A new version is here"},
        {"Dlog.PlzUpdate.Msg", "Please update Dripdale to keep playing with the newest levels."},
        {"Dlog.PlzUpdate.BtnY", "Update"},
        {"Dlog.PlzUpdate.BtnN", "Later"},
        {"Dlog.Exit.Ttl", "Leave Dripdale?"},
        {"Dlog.Exit.Msg", "Your progress is saved."},
        {"Dlog.Exit.BtnY", "Quit"},
        {"Dlog.Exit.BtnN", "Keep playing"},
        {"Dlog.Review.Ttl", "Enjoying Dripdale?"},
        {"Dlog.Review.Msg", "Would you rate the game? It helps us a lot."},
        {"Dlog.Review.BtnY", "Rate"},
        {"Dlog.Review.BtnN", "Not now"},
        {"Dlog.PowSave.Ttl", "Power saving"},
        {"Dlog.PowSave.Msg", "The game now draws fewer frames to save your battery."},
    };
    return t;
}

std::string KeyOf(const std::string& name, const char* part) {
    return "Dlog." + name + "." + part;
}
} // namespace

DialogM* DialogM::ST() {
    if (DialogM* d = Instance().Get()) return d;
    GameObject* g = GameObject::Create("DialogM");
    World::KeepAcrossLoads(g);
    // OnCreate records the new component in Instance(), so nothing is assigned here.
    return g->AddComponent<DialogM>();
}

bool DialogM::IsExist() {
    return Instance().Get() != nullptr;
}

void DialogM::SetPlugin(IDialogPlugin* plugin) {
    // Switch plug-ins while no dialog is open: Close asks the plug-in installed at that moment,
    // not the one that showed the dialog.
    s_plugin = plugin;
}

IDialogPlugin* DialogM::Plugin() {
    if (s_plugin) return s_plugin;
    DialogM* d = Instance().Get();
    return d ? d->gameObject()->GetComponent<InGameDialog>() : nullptr;
}

std::optional<std::string> DialogM::TryGet(const std::string& key) {
    // A text from the source wins even when it is empty, and an empty message keeps the dialog
    // from opening. Only a missing text falls through to the English table.
    if (s_texts)
        if (std::optional<std::string> t = s_texts(key)) return t;
    auto it = English().find(key);
    if (it != English().end()) return it->second;
    return std::nullopt;
}

void DialogM::OnCreate() {
    // A second DialogM leaves the first one in place; OnDestroy likewise clears the reference only
    // when it is its own.
    if (!Instance().Get()) Instance() = this;
    if (!gameObject()->GetComponent<InGameDialog>()) gameObject()->AddComponent<InGameDialog>();
}

void DialogM::OnDestroy() {
    _callbackDic.clear();
    _posted.clear();
    if (Instance().Get() == this) Instance() = nullptr;
}

int DialogM::Show1Btn(const std::string& key, Hap haptic, const Callback& cb) {
    // "NoNet" has no "Dlog.NoNet.Btn", so its button takes "Dlog.OK.Btn", which is "OK" in the
    // English table.
    const std::string btn = TryGet(KeyOf(key, "Btn")).value_or(Get("Dlog.OK.Btn"));
    return showDlog(key, haptic, TryGet(KeyOf(key, "Ttl")).value_or(""), Get(KeyOf(key, "Msg")), btn,
                    std::nullopt, cb);
}

int DialogM::Show2Btn(const std::string& key, Hap haptic, const Callback& cb) {
    return showDlog(key, haptic, TryGet(KeyOf(key, "Ttl")).value_or(""), Get(KeyOf(key, "Msg")),
                    Get(KeyOf(key, "BtnY")), Get(KeyOf(key, "BtnN")), cb);
}

int DialogM::showDlog(const std::string& name, Hap haptic, const std::string& title,
                      const std::string& message, const std::string& yes,
                      const std::optional<std::string>& no, const Callback& cb) {
    // The cast relies on Hap and NType sharing the values 0 to 2. None (3) has no counterpart
    // there and must not reach it.
    if (haptic != Hap::None) HapticM::Notification(static_cast<HapticM::NType>(haptic));
    if (message.empty()) return 0;
    // The old dialogs' callbacks run here, with isClose set, before the new dialog exists.
    CloseAll();
    IDialogPlugin* plugin = Plugin();
    if (!plugin) return 0;
    const int id = plugin->ShowDialog(title, message, yes, no);
    if (id <= 0) return 0;
    _callbackDic[id] = {name, cb};
    Trace::Emit("dialog", "open", name);
    return id;
}

std::optional<int> DialogM::parseId(const std::string& idStr) {
    int id = 0;
    const char* end = idStr.data() + idStr.size();
    auto [p, ec] = std::from_chars(idStr.data(), end, id);
    // "12" gives 12; an empty text, "12x" or a number too large for int gives none, and answer
    // then ignores the message.
    if (ec != std::errc() || p != end) return std::nullopt;
    return id;
}

void DialogM::answer(const std::string& idStr, bool ok) {
    std::optional<int> id = parseId(idStr);
    if (!id) return;
    auto it = _callbackDic.find(*id);
    if (it == _callbackDic.end()) return;
    // Moved out and erased before the call, because the callback may open or close dialogs and so
    // change the map.
    Open o = std::move(it->second);
    _callbackDic.erase(it);
    Trace::Emit("dialog", "answer", o.name, ok ? "yes" : "no");
    o.cb.Invoke(*id, ok, false);
}

void DialogM::OnSubmit(const std::string& idStr) {
    answer(idStr, true);
}

void DialogM::OnCancel(const std::string& idStr) {
    answer(idStr, false);
}

void DialogM::Close(int id) {
    if (id <= 0) return;
    auto it = _callbackDic.find(id);
    if (it == _callbackDic.end()) return;
    if (IDialogPlugin* plugin = Plugin()) plugin->CloseDialog(id);
    Open o = std::move(it->second);
    _callbackDic.erase(it);
    Trace::Emit("dialog", "close", o.name);
    o.cb.Invoke(id, false, true);
}

void DialogM::CloseAll() {
    // The ids are copied first, since Close erases from the map and its callback may add to it. A
    // dialog opened by such a callback is not in the list and stays open.
    std::vector<int> ids;
    for (const auto& [id, open] : _callbackDic) ids.push_back(id);
    for (int id : ids) Close(id);
}

bool DialogM::BackKey() {
    IDialogPlugin* plugin = Plugin();
    return plugin && plugin->CancelTop();
}

void DialogM::Post(int id, bool submit) {
    _posted.push_back({id, submit, Time::FrameCount()});
}

void DialogM::Update() {
    const int now = Time::FrameCount();
    // Posts are queued in frame order, so looking at the front is enough. An answer posted in
    // frame 10 waits for frame 11, and one posted by a callback inside this loop carries the
    // current frame and ends the loop.
    while (!_posted.empty() && _posted.front().frame < now) {
        Pending p = _posted.front();
        _posted.pop_front();
        // The plug-in's message to the object "DialogM".
        if (p.submit)
            OnSubmit(std::to_string(p.id));
        else
            OnCancel(std::to_string(p.id));
    }
}

void DialogM::OnAppPause(bool paused) {
    if (paused) CloseAll();
}
