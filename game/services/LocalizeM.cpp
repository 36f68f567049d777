/*
 * Parses CSV tables into one key-to-text map per language and answers lookups from the map of the
 * current one. At start the shipped table is read, then the stored one over the same maps, so a
 * later cell replaces an earlier one and a key the later table lacks keeps its text. The language
 * is chosen only after that, because the choice depends on which languages the tables gave, and
 * the download is asked for last. Its completion stores and merges the new table, then changes the
 * language or fires the change event. Listeners look their texts up again, so the maps and _lang
 * must be up to date before the event.
 */
#include "game/services/LocalizeM.h"

#include "engine/app/Trace.h"
#include "engine/core/Content.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefStore.h"
#include "engine/ui/Font.h"
#include "game/persistence/PrefsM.h"
#include "game/services/DialogM.h"
#include "game/services/Downloader.h"
#include "game/services/ServiceUrls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {
const bool s_registered = engine::RegisterComponent<LocalizeM>("LocalizeM");

// Builds the result in one pass and never searches inserted text again, so a replacement may
// contain what. The searched text must not be empty, or from would stop advancing.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
    size_t at = s.find(what);
    if (at == std::string::npos) return;
    std::string out;
    size_t from = 0;
    for (; at != std::string::npos; at = s.find(what, from)) {
        out.append(s, from, at - from);
        out.append(with);
        from = at + what.size();
    }
    out.append(s, from, std::string::npos);
    s = std::move(out);
}

std::string Trim(std::string_view s) {
    // The casts to unsigned char matter for UTF-8 text: isspace is undefined for the negative
    // values a plain char can hold.
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// Keeps empty parts, so a cell's index still matches its column: "a,,b" gives "a", "" and "b", and
// an empty input gives one empty part.
std::vector<std::string> Split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = s.find(sep, start);
        out.emplace_back(s.substr(start, at == std::string_view::npos ? s.npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

// Each quoted cell (a quote, the shortest run of one or more characters, a quote) becomes its content with
// its quotes dropped and its commas and line breaks protected, so the plain splits below leave it whole.
std::string ProtectQuoted(std::string_view csv) {
    std::string out;
    out.reserve(csv.size());
    size_t i = 0;
    while (i < csv.size()) {
        const size_t open = csv.find('"', i);
        if (open == std::string_view::npos || open + 2 > csv.size()) {
            out.append(csv.substr(i));
            break;
        }
        // A doubled quote inside a cell is not an escape here: "a ""b"" c" is read as three quoted
        // runs, a, b and c with their spaces, and comes out as a b c. A literal quote has to be
        // written {dq}.
        const size_t close = csv.find('"', open + 2);
        if (close == std::string_view::npos) {
            out.append(csv.substr(i));
            break;
        }
        out.append(csv.substr(i, open - i));
        for (size_t k = open + 1; k < close; ++k) {
            const char c = csv[k];
            if (c == ',')
                out += "[comma]";
            else if (c == '\r' && k + 1 < close && csv[k + 1] == '\n')
                continue; // one break, written once
            else if (c == '\n' || c == '\r')
                out += "{br}";
            else
                out += c; // the quotes between are dropped by the search
        }
        // Resumes after the closing quote, so the separator behind the cell is copied unchanged
        // and still splits.
        i = close + 1;
    }
    return out;
}

// Must run after the splits, or the restored commas and breaks would cut the cell. Markers typed
// by hand in an unquoted cell are turned back too.
std::string Unprotect(std::string cell) {
    ReplaceAll(cell, "[comma]", ",");
    ReplaceAll(cell, "{br}", "\n");
    return cell;
}

} // namespace

// Merges a table in three passes: the header adds languages, the lines fill in texts, and the
// InDevelop line then removes languages. The last can only come after the fill, since it reads the
// stored texts.
void LocalizeM::readCSV(std::string_view csv) {
    if (csv.empty()) return;
    const std::string text = ProtectQuoted(csv);
    std::vector<std::string> lines;
    for (std::string& l : Split(text, '\n')) {
        // Line ends may be \n or \r\n. Without dropping the \r, a line holding only a break would
        // not count as blank.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) lines.push_back(std::move(l));
    }
    if (lines.empty()) return;

    std::vector<std::string> names;
    for (const std::string& c : Split(lines[0], ',')) names.push_back(Trim(c));
    for (size_t j = 1; j < names.size(); ++j) {
        // A language known from an earlier table keeps its map and its place in _langList, so no
        // name is listed twice.
        if (names[j].empty() || _langDict.count(names[j])) continue;
        // The bare index creates an empty map, which makes HasLang true even before a text is
        // read.
        _langDict[names[j]];
        _langList.push_back(names[j]);
    }
    for (size_t li = 1; li < lines.size(); ++li) {
        std::vector<std::string> cells;
        // Trimming comes before the markers are undone, so a line break written at the edge of a
        // cell survives.
        for (const std::string& c : Split(lines[li], ',')) cells.push_back(Unprotect(Trim(c)));
        if (cells.empty() || cells[0].empty()) continue;
        const std::string& key = cells[0];
        const std::string fallback = cells.size() > 1 ? cells[1] : "";
        for (size_t j = 1; j < names.size(); ++j) {
            if (names[j].empty()) continue;
            // A short line reads as empty cells: they take the fallback's text.
            std::string v = j < cells.size() ? cells[j] : "";
            // With columns English, Japanese and Korean, the line "Hi,Hello,-" gives Hello to all
            // three: Japanese by its "-", Korean by its absent cell. As this precedes the marker
            // tests, a "{null}" or "{empty}" in the fallback is inherited as well.
            if (v.empty() || v == "-") v = fallback;
            Text value;
            if (v == "{null}")
                value = std::nullopt;
            else if (v == "{empty}")
                value = std::string();
            else {
                // Real quotes appear only now; any earlier and ProtectQuoted would have taken them
                // for cell borders.
                ReplaceAll(v, "{dq}", "\"");
                value = std::move(v);
            }
            // Overwrites, so the last line wins when a key is repeated, and a newer table wins
            // over an older one.
            _langDict[names[j]][key] = std::move(value);
        }
    }
    // Starts at column 2 and skips a repeat of column 1's name, which keeps the fallback language
    // in place. An empty InDevelop cell has already taken the fallback's value here.
    for (size_t j = 2; j < names.size(); ++j) {
        if (names[j].empty() || names[j] == names[1]) continue;
        auto lang = _langDict.find(names[j]);
        if (lang == _langDict.end()) continue;
        auto dev = lang->second.find("InDevelop");
        if (dev == lang->second.end() || dev->second != "TRUE") continue;
        // The map and the list must lose the language together, since HasLang reads one and
        // ChageLang the other. Texts from earlier tables go with it.
        _langDict.erase(lang);
        _langList.erase(std::remove(_langList.begin(), _langList.end(), names[j]), _langList.end());
    }
}

// Neither checks that the table has lang nor fires the change event; callers do both where needed.
// A language not named below leaves the font region as it was.
void LocalizeM::setLangNow(const std::string& lang, bool store) {
    _lang = lang;
    // Han characters take the forms their readers expect.
    if (_lang == "Japanese")
        engine::Font::SetCjkRegion(engine::CjkRegion::Japanese);
    else if (_lang == "Korean")
        engine::Font::SetCjkRegion(engine::CjkRegion::Korean);
    else if (_lang == "ChineseSimplified")
        engine::Font::SetCjkRegion(engine::CjkRegion::ChineseSimplified);
    else if (_lang == "ChineseTraditional")
        engine::Font::SetCjkRegion(engine::CjkRegion::ChineseTraditional);
    if (!store) return;
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) p->Dat->dvc.Lang = _lang;
}

void LocalizeM::SetLang(const std::string& lang) {
    const std::string want = HasLang(lang) ? lang : DEF_LANG;
    // Compared after the fallback is applied, so asking for an unknown language while English is
    // current does nothing and fires no event.
    if (want == _lang) return;
    setLangNow(want, true);
    engine::Trace::Emit("lang", _lang);
    s_evtLocalizeChange.Invoke();
}

void LocalizeM::ChageLang(bool isUp) {
    if (_langList.empty()) return;
    auto it = std::find(_langList.begin(), _langList.end(), _lang);
    const int n = static_cast<int>(_langList.size());
    // A current language that is not in the list counts as index 0.
    int i = it == _langList.end() ? 0 : static_cast<int>(it - _langList.begin());
    // Adding n keeps the step down from going negative: with three languages, index 0 goes to (0 -
    // 1 + 3) % 3 = 2.
    i = (i + (isUp ? 1 : -1) + n) % n;
    SetLang(_langList[static_cast<size_t>(i)]);
}

LocalizeM::Text LocalizeM::Get(std::string_view key) const {
    auto lang = _langDict.find(_lang);
    if (lang == _langDict.end()) return std::nullopt;
    auto it = lang->second.find(key);
    if (it == lang->second.end()) return std::nullopt;
    return it->second;
}

LocalizeM::Text LocalizeM::TryGet(std::string_view key, std::string_view spareKey) const {
    // Tests for presence, not length: an empty text is an answer and does not lead to spareKey,
    // while {null} does.
    if (Text t = Get(key)) return t;
    return Get(spareKey);
}

// Arguments are copied in without being scanned, so braces inside them stay as they are.
std::string LocalizeM::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" becomes "{0}" and not the
        // first argument.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t k = i + 1, n = 0;
            bool digits = false;
            // Reads at most three digits, which keeps n below 1000. A longer index finds a digit
            // where the closing brace should be and stays as written.
            while (k < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[k])) && k - i < 4) {
                n = n * 10 + static_cast<size_t>(pattern[k] - '0');
                ++k;
                digits = true;
            }
            if (digits && k < pattern.size() && pattern[k] == '}' && n < args.size()) {
                out += args[n];
                // Leaves i on the closing brace; the loop's own step then passes it.
                i = k;
                continue;
            }
        }
        out += c;
    }
    return out;
}

LocalizeM::Text LocalizeM::Fmat(std::string_view key, const std::vector<std::string>& args) const {
    Text t = Get(key);
    if (!t) return std::nullopt;
    return Format(*t, args);
}

std::string LocalizeM::LanguageName(std::string_view locale) {
    std::string lang, rest;
    const size_t dash = locale.find_first_of("-_");
    for (char c : locale.substr(0, dash))
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (dash != std::string_view::npos)
        for (char c : locale.substr(dash + 1))
            rest += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The script is searched for anywhere but a region must be the whole rest: "zh-Hant-TW" and
    // "zh_TW" are traditional, while "zh-Hans-HK" and plain "zh" are simplified.
    if (lang == "zh") {
        const bool traditional =
            rest.find("HANT") != std::string::npos || rest == "TW" || rest == "HK" || rest == "MO";
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    // These names are looked up as header names of the table through HasLang, so the spelling must
    // match the columns.
    static const std::pair<const char*, const char*> NAMES[] = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},     {"da", "Danish"},
        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},  {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},    {"el", "Greek"},
        {"he", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"}, {"id", "Indonesian"},
        {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},    {"lv", "Latvian"},
        {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"no", "Norwegian"}, {"nn", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"}};
    for (const auto& [code, name] : NAMES)
        if (lang == code) return name;
    return "Unknown";
}

// An empty result tells initedSton to start no download; one id without the other is not enough
// for an address.
std::string LocalizeM::url() {
    if (!ServiceUrls::LocalizeUrlOverride().empty()) return ServiceUrls::LocalizeUrlOverride();
    const std::string table = ServiceUrls::LocalizeTableId(), page = ServiceUrls::LocalizePageId();
    if (table.empty() || page.empty()) return "";
    std::string u = EXPORT_HOST;
    u.append(Format(EXPORT_PATH, {table, page}));
    return u;
}

void LocalizeM::initedSton() {
    _sysLang = LanguageName(engine::Application::SystemLocale());
    std::string error;
    if (auto shipped = engine::Content::ReadText(FILE_NAME, &error))
        readCSV(*shipped);
    else
        std::fprintf(stderr, "dripdale: the translation table is missing (%s); texts stay as authored\n",
                     error.c_str());
    // Read second so that its cells win over the shipped ones; an empty string makes readCSV
    // return at once.
    readCSV(engine::PrefStore::GetString(PKEY_NAME));
    std::string saved;
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) saved = p->Dat->dvc.Lang;
    const std::string& want = saved.empty() ? _sysLang : saved;
    // The first choice is stored: from then on the language no longer follows the system's.
    setLangNow(HasLang(want) ? want : DEF_LANG, true);
    // Dialog texts come from the table while it is here (English ones stand in for what it lacks).
    DialogM::SetTextSource(
        [](const std::string& key) -> Text { return IsExistSton() ? ST()->Get(key) : std::nullopt; });
    // Asked for last because onDownloaded compares against the loaded languages and the chosen
    // _lang.
    const std::string u = url();
    if (!u.empty())
        Downloader::ST()->Download(u, HCallback<const std::string&>::Make(this, &LocalizeM::onDownloaded));
}

void LocalizeM::onDownloaded(const std::string& csv) {
    if (csv == engine::PrefStore::GetString(PKEY_NAME)) return;
    // A page that is not a table (an error or sign-in page served with 200) must not be stored or parsed.
    if (csv.find(',') == std::string::npos || csv.find("InDevelop") == std::string::npos) {
        std::fprintf(stderr,
                     "dripdale: the downloaded translation table is not a table; keeping the current one\n");
        return;
    }
    // The raw CSV is stored, not the parsed maps, so the next start reads it through the same
    // parser and the comparison above can recognise an unchanged table.
    engine::PrefStore::SetString(PKEY_NAME, csv);
    engine::PrefStore::Save();
    // Must be taken before readCSV, which may add the system's language. If it was missing until
    // now, the language switches to it, even from a saved choice.
    const bool hadSys = HasLang(_sysLang);
    readCSV(csv);
    if (HasLang(_sysLang) && !hadSys) {
        SetLang(_sysLang);
    } else if (HasLang(_lang)) {
        engine::Trace::Emit("lang_table_new");
        // The language stays but its texts may differ. SetLang would return early here, so the
        // event is fired directly.
        s_evtLocalizeChange.Invoke();
    } else {
        // Reached when the new table marked the current language as in development and readCSV
        // dropped it.
        SetLang(DEF_LANG);
    }
}
