#pragma once
// Where the game's outside services live: the build's settings (CMake cache) and the run's overrides from
// the command line. An empty address means that download or upload is not made.

#include <string>

struct ServiceUrls {
    // The settings server's address, without the settings path.
    static std::string SettingsServer();
    // The translation spreadsheet's document and sheet identifiers.
    static std::string LocalizeTableId();
    static std::string LocalizePageId();
    // The whole address of the translation table when given for the run.
    static const std::string& LocalizeUrlOverride() { return s_localizeUrl; }
    static std::string AnalyticsUrl();

    // The run's overrides; empty keeps the build's address.
    static inline std::string s_settingsServer;
    static inline std::string s_localizeUrl;
    static inline std::string s_analyticsUrl;
};
