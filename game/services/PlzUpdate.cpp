/*
 * Compares the running version with the loaded settings and shows the update dialog when they call
 * for it. The check runs at creation and again when settings arrive, with _shown blocking a second
 * dialog. Accepting opens the update address.
 */
#include "game/services/PlzUpdate.h"

#include "engine/app/Trace.h"
#include "engine/platform/Application.h"
#include "game/persistence/Useful.h"
#include "game/services/AppSettingM.h"
#include "game/services/ServiceDialogs.h"
#include "game/services/UrlDataM.h"

#include <algorithm>

namespace {
const bool s_registered = engine::RegisterComponent<PlzUpdate>("PlzUpdate");
} // namespace

std::optional<PlzUpdate::Version> PlzUpdate::ParseVersion(std::string_view text) {
    return Useful::ParseVersion(text);
}

bool PlzUpdate::ShouldPrompt(std::string_view appVer, const std::string& newestVer,
                             const std::optional<std::vector<std::string>>& ignoreList,
                             const std::string& ignoreUnder) {
    const auto app = ParseVersion(appVer);
    const auto newest = ParseVersion(newestVer);
    const auto under = ParseVersion(ignoreUnder);
    // A version that cannot be read, IgnoreUpdateUnder included, means no prompt.
    if (!app || !newest || !under) return false;
    if (!(*app < *newest)) return false;
    // An absent list also means no prompt, unlike an empty one, which excuses nobody. Entries are
    // compared as text, so they must be spelled exactly like appVer.
    if (!ignoreList || std::find(ignoreList->begin(), ignoreList->end(), appVer) != ignoreList->end())
        return false;
    // The bound is inclusive: with 1.3.0 published, 1.2.0 is asked when the bound is 1.1.0 but not
    // when it is 1.2.0.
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
    // Set before the dialog opens, so any answer, even a refusal, ends the prompting by this
    // component.
    _shown = true;
    AppSettingM::RemEventNewLvLoaded(HCallback<>::Make(this, &PlzUpdate::plzUpdateDialog));
    engine::Trace::Emit("plzupdate", u.NewestVer);
    ServiceDialogs::Show("PlzUpdate", ServiceDialogs::Haptic::Warning, [](bool ok) {
        if (!ok) return;
        if (const UrlDataM* m = UrlDataM::ST())
            engine::Application::OpenUrl(m->GetURL(AppSettingM::UrlTyp::Update));
    });
}
