#include "game/services/PlzUpdate.h"

#include "engine/app/Trace.h"
#include "engine/platform/Application.h"
#include "game/services/AppSettingM.h"
#include "game/services/ServiceDialogs.h"
#include "game/services/UrlDataM.h"

#include <algorithm>

namespace {
const bool s_registered = engine::RegisterComponent<PlzUpdate>("PlzUpdate");
} // namespace

std::optional<PlzUpdate::Version> PlzUpdate::ParseVersion(std::string_view text) {
    Version v{-1, -1, -1, -1};
    size_t part = 0, start = 0;
    while (true) {
        if (part == v.size()) return std::nullopt;
        const size_t dot = text.find('.', start);
        const std::string_view s =
            text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        if (s.empty() || s.size() > 9) return std::nullopt;
        long long n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        v[part++] = n;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (part < 2) return std::nullopt;
    return v;
}

bool PlzUpdate::ShouldPrompt(std::string_view appVer, const std::string& newestVer,
                             const std::optional<std::vector<std::string>>& ignoreList,
                             const std::string& ignoreUnder) {
    const auto app = ParseVersion(appVer);
    const auto newest = ParseVersion(newestVer);
    const auto under = ParseVersion(ignoreUnder);
    if (!app || !newest || !under) return false;
    if (!(*app < *newest)) return false;
    if (!ignoreList || std::find(ignoreList->begin(), ignoreList->end(), appVer) != ignoreList->end())
        return false;
    if (*app <= *under) return false;
    return true;
}

void PlzUpdate::OnCreate() {
    plzUpdateDialog();
    if (!_shown) AppSettingM::AddEventNewDataLoaded(HCallback<>::Make(this, &PlzUpdate::plzUpdateDialog));
}

void PlzUpdate::OnDestroy() {
    AppSettingM::RemEventNewLvLoaded(HCallback<>::Make(this, &PlzUpdate::plzUpdateDialog));
}

void PlzUpdate::plzUpdateDialog() {
    if (_shown) return;
    const AppSettingM* s = AppSettingM::ST();
    if (!s) return;
    const AppSettingM::UpdateData& u = s->Dat.Update;
    if (!ShouldPrompt(engine::Application::Version(), u.NewestVer, u.IgnoreUpdateList, u.IgnoreUpdateUnder))
        return;
    _shown = true;
    AppSettingM::RemEventNewLvLoaded(HCallback<>::Make(this, &PlzUpdate::plzUpdateDialog));
    engine::Trace::Emit("plzupdate", u.NewestVer);
    ServiceDialogs::Show("PlzUpdate", ServiceDialogs::Haptic::Warning, [](bool ok) {
        if (!ok) return;
        if (const UrlDataM* m = UrlDataM::ST())
            engine::Application::OpenUrl(m->GetURL(AppSettingM::UrlTyp::Update));
    });
}
