/*
 * Chooses a store link by platform and system version, and opens links only when the network is
 * there. GetURL collects the device's values and leaves the choice to the static GetURLFor, which
 * needs no manager or device.
 */
#include "game/services/UrlDataM.h"

#include "engine/app/Trace.h"
#include "engine/platform/Application.h"
#include "game/core/GlobalM.h"
#include "game/persistence/Useful.h"
#include "game/services/ServiceDialogs.h"

namespace {
const bool s_registered = engine::RegisterComponent<UrlDataM>("UrlDataM");

// Continues after the inserted text, so a replacement that contains the pattern is not expanded
// again. The pattern must not be empty, or the loop would not end.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}
} // namespace

std::string UrlDataM::GetURLFor(const AppSettingM::AppSetting& dat, AppSettingM::UrlTyp type,
                                const std::string& osID, float osVer, const std::string& storeId) {
    const AppSettingM::UrlData* best = nullptr;
    // Takes the highest OSVer not above the device's: with entries 10 and 13, version 12.4 gets
    // 10, and 9 gets the error link. Of equal entries the first wins.
    for (const AppSettingM::UrlData& u : dat.URLs)
        if (u.OSID == osID && u.OSVer <= osVer && (!best || u.OSVer > best->OSVer)) best = &u;
    if (!best) return dat.CmnURL.URLForErr;
    std::string url = type == AppSettingM::UrlTyp::Review   ? best->Review
                      : type == AppSettingM::UrlTyp::Update ? best->Update
                                                            : best->Apps;
    ReplaceAll(url, "[STORE_ID]", storeId);
    return url;
}

std::string UrlDataM::GetURL(AppSettingM::UrlTyp type) const {
    const AppSettingM* s = AppSettingM::ST();
    if (!s) return "";
    const std::string& osID = Useful::OSID();
    std::string storeId = engine::Application::Identifier();
    // This platform's store identifier comes from GlobalM, not from the application identifier.
    if (osID == "aios") {
        const GlobalM* g = GlobalM::ST();
        storeId = g ? g->IOS_AppStoreID() : "";
    }
    return GetURLFor(s->Dat, type, osID, Useful::SysVerF(), storeId);
}

void DialogNoNetwork::Show() {
    engine::Trace::Emit("nonet");
    ServiceDialogs::Show("NoNet", ServiceDialogs::Haptic::Warning);
}

void LinkOpener::Open(const std::string& url) {
    if (Useful::NotNetAvailable()) {
        DialogNoNetwork::Show();
        return;
    }
    engine::Application::OpenUrl(url);
}
