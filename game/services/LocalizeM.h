#pragma once
// Translated texts. The table is CSV: a header line (column 0 the keys, each further named column one
// language, the first of them the fallback), then one line per key. A quoted cell may hold commas and line
// breaks; a cell that is empty or "-" takes the fallback column's text; "{null}" means no text (the text
// element keeps what it shows), "{empty}" the empty text; "{dq}", "{br}" and "[comma]" stand for a double
// quote, a line break and a comma. A language whose "InDevelop" cell is TRUE is dropped (never the fallback).
//
// At start: the shipped table (content/localization/Localization.csv), then the last downloaded table (the
// preference key "Localization") on top; the language is the saved one, else the system's, else English.
// Then the current export of the translation spreadsheet is downloaded; a new one is stored and parsed on
// top. Lookups answer in the current language; a language change fires the change event.
//
// Layering: game/services; the language choice lives in the save data (game/persistence).

#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LocalizeM : public StonComponent<LocalizeM> {
public:
    static constexpr const char* DEF_LANG = "English";
    // The shipped table, under content/.
    static constexpr const char* FILE_NAME = "localization/Localization.csv";
    // The preference key of the last downloaded table.
    static constexpr const char* PKEY_NAME = "Localization";
    // The export address of the spreadsheet service; {0} the document, {1} the sheet.
    static constexpr const char* EXPORT_HOST = "https://docs.google.com";
    static constexpr const char* EXPORT_PATH = "/spreadsheets/d/{0}/export?format=csv&gid={1}";

    using Text = std::optional<std::string>; // none: no text

    // The current language ("English" until set).
    const std::string& Lang() const { return _lang; }
    // Makes lang current (English when the table lacks it); when that changes the language, stores it in
    // the save data and fires the change event.
    void SetLang(const std::string& lang);
    // The next (isUp) or previous language of the table, wrapping around.
    void ChageLang(bool isUp);
    const std::vector<std::string>& LangList() const { return _langList; }
    bool HasLang(const std::string& lang) const { return _langDict.count(lang) != 0; }
    const std::string& SysLang() const { return _sysLang; }

    // The text of key in the current language; none when the key is missing or its text is {null}.
    Text Get(std::string_view key) const;
    Text TryGet(std::string_view key) const { return Get(key); }
    Text TryGet(std::string_view key, std::string_view spareKey) const;
    // Get(key) with {0}, {1} ... replaced by args; none when the key is missing.
    Text Fmat(std::string_view key, const std::vector<std::string>& args) const;
    // The composite format itself: {n} by args[n] ("{{" and "}}" are braces; a placeholder without an
    // argument stays as written).
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);

    // Adds a table on top of what is loaded.
    void readCSV(std::string_view csv);

    // The completion of the table's download.
    void onDownloaded(const std::string& csv);
    // The download address: the run's override, else the export address of the build's spreadsheet; "" when
    // neither is set.
    static std::string url();

    // The platform's name of the language of a locale ("ja" -> "Japanese", "zh-TW" -> "ChineseTraditional",
    // "pt-BR" -> "Portuguese"); "Unknown" when not known.
    static std::string LanguageName(std::string_view locale);

    static void AddEvtLocalizeChanged(const HCallback<>::Entry& cb) { s_evtLocalizeChange.AddUnique(cb); }
    static void RemEvtLocalizeChanged(const HCallback<>::Entry& cb) { s_evtLocalizeChange.Remove(cb); }
    static void ResetStatics() { s_evtLocalizeChange = HCallback<>::WithEmptyEntry(); }

    static void Reflect(engine::TypeBuilder<LocalizeM>&) {}

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override { ResetStatics(); }

private:
    void setLangNow(const std::string& lang, bool store);

    std::map<std::string, std::map<std::string, Text, std::less<>>, std::less<>> _langDict;
    std::vector<std::string> _langList;
    std::string _lang = DEF_LANG;
    std::string _sysLang;

    static inline HCallback<> s_evtLocalizeChange = HCallback<>::WithEmptyEntry();
};
