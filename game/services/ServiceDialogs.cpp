#include "game/services/ServiceDialogs.h"

#include "game/services/DialogM.h"

void ServiceDialogs::Show(const std::string& name, Haptic haptic, std::function<void(bool ok)> onAnswer) {
    static const int tag = 0; // the key of these callbacks
    const DialogM::Hap hap = haptic == Haptic::Warning ? DialogM::Hap::Warn : DialogM::Hap::None;
    // Confirm answers true; cancel, the back key and a close by the program answer false.
    DialogM::Callback cb(DialogM::Callback::Make(nullptr, &tag, [onAnswer](int, bool isOK, bool) {
        if (onAnswer) onAnswer(isOK);
    }));
    if (onAnswer)
        DialogM::ST()->Show2Btn(name, hap, cb);
    else
        DialogM::ST()->Show1Btn(name, hap, cb);
}
