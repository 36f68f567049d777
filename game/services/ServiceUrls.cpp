/*
 * Gives each service address as a copy, where a non-empty override for the run wins over the
 * build's constant and the spreadsheet identifiers have no override.
 */
#include "game/services/ServiceUrls.h"

std::string ServiceUrls::SettingsServer() {
    return s_settingsServer.empty() ? std::string(DRIPDALE_SETTINGS_SERVER) : s_settingsServer;
}

std::string ServiceUrls::LocalizeTableId() {
    return DRIPDALE_LOCALIZE_TBLE_ID;
}

std::string ServiceUrls::LocalizePageId() {
    return DRIPDALE_LOCALIZE_PAGE_ID;
}

std::string ServiceUrls::AnalyticsUrl() {
    return s_analyticsUrl.empty() ? std::string(DRIPDALE_ANALYTICS_URL) : s_analyticsUrl;
}
