#pragma once
// Store links for this device: the entry of the settings' URLs list for this platform and system version,
// with "[STORE_ID]" filled in; the settings' URLForErr when none fits. Also the two static link helpers of
// the menu screens and the no-network message.

#include "game/core/StonBase.h"
#include "game/services/AppSettingM.h"

#include <string>

class UrlDataM : public StonComponent<UrlDataM> {
public:
    // The link of that kind from the current settings, for this device.
    std::string GetURL(AppSettingM::UrlTyp type) const;
    // The same for a given platform tag, system version and store identifier (the rule itself).
    static std::string GetURLFor(const AppSettingM::AppSetting& dat, AppSettingM::UrlTyp type,
                                 const std::string& osID, float osVer, const std::string& storeId);

    static void Reflect(engine::TypeBuilder<UrlDataM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};

// The message shown when an action needs the network and there is none.
struct DialogNoNetwork {
    static void Show();
};

// Opens a link in the system browser unless the network is down (then the no-network message).
struct LinkOpener {
    static void Open(const std::string& url);
};
