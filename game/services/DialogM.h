#pragma once
// Alert dialogs (a title, a message, one or two buttons) and the routing of the player's answer back to the
// caller. The dialog itself is shown by a dialog plug-in: on the desktop the game draws it over a dimmed
// screen (InGameDialog); a phone build installs its native one with SetPlugin. The plug-in answers on a later
// frame by sending "OnSubmit" or "OnCancel" with the dialog's id as decimal text to the object "DialogM".
//
//     DialogM::ST()->Show2Btn("PlzUpdate", DialogM::Hap::Warn,
//         DialogM::Callback::Make(this, &UpdatePrompt::OnAnswer)); // OnAnswer(int id, bool isOK, bool
//         isClose)
//
// Every shown dialog's callback is called exactly once: (id, true, false) on confirm, (id, false, false) on
// cancel or the back key, (id, false, true) when the program closes it (Close, CloseAll, a newer dialog, the
// application going to the background). A dialog whose message has no text is not shown (id 0, no call).
//
// Texts come from the keys "Dlog.<name>.Ttl", ".Msg", ".Btn" (spare "Dlog.OK.Btn"), ".BtnY", ".BtnN" through
// the text source (SetTextSource: the localisation table once it is wired); without one, or for keys it
// lacks, the game's English texts serve.
// Layering: game/services builds on game/core, game/persistence, the engine's ui and the engine.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/core/HCallback.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

// The operations of a dialog plug-in. Answers go to DialogM::Post (delivered on a later frame).
class IDialogPlugin {
public:
    virtual ~IDialogPlugin() = default;
    // Shows a dialog; one button when no is empty. Returns its id (> 0).
    virtual int ShowDialog(const std::string& title, const std::string& message, const std::string& yes,
                           const std::optional<std::string>& no) = 0;
    virtual void CloseDialog(int id) = 0;
    // The back key: the dialog on top answers as cancelled. False when no dialog is open.
    virtual bool CancelTop() = 0;
    virtual int OpenCount() const = 0;
};

class DialogM : public engine::Component {
public:
    enum class Hap : int32_t { Ok = 0, Warn = 1, Fail = 2, None = 3 };
    // (id, isOK, isClose)
    using Callback = HCallback<int, bool, bool>;
    // A text of the table by key, or none when the table lacks it.
    using TextSource = std::function<std::optional<std::string>(const std::string& key)>;

    // The one instance, on a scene object named "DialogM" kept across scene loads, made on first use.
    static DialogM* ST();
    static bool IsExist();

    int Show1Btn(const std::string& key, Hap haptic, const Callback& cb);
    int Show2Btn(const std::string& key, Hap haptic, const Callback& cb);
    void Close(int id);
    void CloseAll();
    // The plug-in's answers (the id as decimal text); an unknown id is ignored.
    void OnSubmit(const std::string& idStr);
    void OnCancel(const std::string& idStr);

    // Dialogs registered and not yet answered or closed.
    int OpenCount() const { return static_cast<int>(_callbackDic.size()); }
    bool IsOpen(int id) const { return _callbackDic.count(id) != 0; }
    // The back key while a dialog is up: the plug-in cancels the top one. False when none is up.
    bool BackKey();

    // The plug-in answers: delivered as OnSubmit / OnCancel on the first update of a later frame.
    void Post(int id, bool submit);

    // Installs the plug-in (null: the in-game one). The caller keeps it alive while installed.
    static void SetPlugin(IDialogPlugin* plugin);
    static IDialogPlugin* Plugin();
    static void SetTextSource(TextSource src) { s_texts = std::move(src); }
    // The text of a key: the text source's, else the English one, else none.
    static std::optional<std::string> TryGet(const std::string& key);
    static std::string Get(const std::string& key) { return TryGet(key).value_or(""); }

    void OnCreate() override;
    void Update() override;
    void OnAppPause(bool paused) override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<DialogM>&) {}

private:
    int showDlog(const std::string& name, Hap haptic, const std::string& title, const std::string& message,
                 const std::string& yes, const std::optional<std::string>& no, const Callback& cb);
    void answer(const std::string& idStr, bool ok);
    static std::optional<int> parseId(const std::string& idStr);

    struct Open {
        std::string name;
        Callback cb;
    };
    struct Pending {
        int id;
        bool submit;
        int frame; // the frame it was posted in
    };
    std::map<int, Open> _callbackDic; // ascending ids: CloseAll goes in this order
    std::deque<Pending> _posted;

    static inline TextSource s_texts;
    static inline IDialogPlugin* s_plugin = nullptr;
};
