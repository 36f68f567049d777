/*
 * Connects menu buttons to addresses held by the settings services and shows the running version.
 * Addresses are fetched at the press, so settings that arrive later are used, whereas the social
 * row's visibility is decided once at creation.
 */
#include "game/services/MenuLinks.h"

#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "game/services/AppSettingM.h"
#include "game/services/UrlDataM.h"

namespace {
const bool s_registeredA = engine::RegisterComponent<UIOtherAppBtn>("UIOtherAppBtn");
const bool s_registeredT = engine::RegisterComponent<UITwitterBtn>("UITwitterBtn");
const bool s_registeredV = engine::RegisterComponent<UISetTextVersion>("UISetTextVersion");
} // namespace

void UIOtherAppBtn::ButtonPressed() {
    const UrlDataM* m = UrlDataM::ST();
    LinkOpener::Open(m ? m->GetURL(AppSettingM::UrlTyp::OtherApp) : std::string());
}

void UITwitterBtn::OnCreate() {
    const AppSettingM* s = AppSettingM::ST();
    // Hides the row only when settings exist and give no page; without settings it stays as
    // authored.
    if (s && s->Dat.CmnURL.Twitter.empty())
        if (engine::GameObject* cell = Cell.Get()) cell->SetActive(false);
}

void UITwitterBtn::OpenTwitter() {
    const AppSettingM* s = AppSettingM::ST();
    LinkOpener::Open(s ? s->Dat.CmnURL.Twitter : std::string());
}

void UISetTextVersion::OnCreate() {
    if (auto* t = gameObject()->GetComponent<engine::Text>()) t->text = engine::Application::Version();
}
