/*
 * Builds the settings in layers and keeps them current. Loading resets Dat, then lays the
 * decrypted default and the stored copy over it, each overwriting only what it holds. A download
 * passes through a type check that walks the same Reflect functions as the reader, is merged into
 * Dat, and is stored and announced only if the merged text differs from the stored one. The ok()
 * functions compare fields with their unset values and play no part in loading or downloading.
 */
#include "game/services/AppSettingM.h"

#include "engine/app/Trace.h"
#include "engine/core/Content.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/PlainJson.h"
#include "game/persistence/Useful.h"
#include "game/services/Downloader.h"
#include "game/services/ServiceUrls.h"

#include <cstdio>
#include <span>

namespace {
const bool s_registered = engine::RegisterComponent<AppSettingM>("AppSettingM");
} // namespace

// ---- records -------------------------------------------------------------------------------------------

nlohmann::ordered_json Write(AppSettingM::OptStrList& v) {
    if (!v) return nullptr;
    return PlainJson::Write(*v);
}

bool Read(const nlohmann::ordered_json& j, AppSettingM::OptStrList& v) {
    if (j.is_null()) {
        v = std::nullopt;
        return true;
    }
    // Reads into a temporary, so a list that fails to read leaves v as it was.
    std::vector<std::string> list;
    if (!PlainJson::Read(j, list)) return false;
    v = std::move(list);
    return true;
}

bool AppSettingM::UpdateData::ok() const {
    // An empty ignore list counts as provided; only an absent one fails.
    return NewestVer != "0.0.0" && IgnoreUpdateUnder != "0.0.0" && IgnoreUpdateList.has_value();
}

bool AppSettingM::LoadingData::ok() const {
    return FadeinDur >= 0 && WorkTime >= 0 && ProgBarSpd >= 0 && QCPassTime >= 0;
}

bool AppSettingM::ReviewData::ok() const {
    return LchCntVer >= 0 && UnlockCnt >= 0 && TodayLvCnt >= 0 && SpanDays >= 0;
}

bool AppSettingM::NoLifeData::ok() const {
    return UnlockMin != 0 && UnlockMax != 0 && WaitMin != 0 && WaitMax != 0 && NeedGemCnt != 0 &&
           AdRewardCnt != 0;
}

bool AppSettingM::AdData::ok() const {
    return LvUnlockRange >= 0 && LoadRetryCnt >= 0 && LoadRetrySpan >= 0 && LoadRetryCoolTime >= 0 &&
           IStitialSpanFirst >= 0 && IStitialSpan >= 0 && IStitialSpanComeback >= 0 && RewerdSpanShow >= 0 &&
           RewerdSpanShowed >= 0 && IsShowAtStageClear >= 0 && IsShowAtDead >= 0 &&
           IsShowAtRefillByGem >= 0 && IsShowAtMenuClose >= 0;
}

bool AppSettingM::UrlData::ok() const {
    return !OSID.empty() && !Review.empty() && !Update.empty() && !Apps.empty() && OSVer >= 0;
}

bool AppSettingM::AppSetting::IsAllOK() const {
    if (!(Update.ok() && Loading2.ok() && Tutorial.ok() && Review.ok() && NoLife.ok() && Life.ok() &&
          Gem.ok() && Ads.ok() && CmnURL.ok()))
        return false;
    // One incomplete entry fails the whole document, while an empty list passes.
    for (const UrlData& u : URLs)
        if (!u.ok()) return false;
    return true;
}

// ---- manager -------------------------------------------------------------------------------------------

std::string AppSettingM::IncludePath() {
    return std::string(INCLUDE_DIR) + "/" + INCLUDE_FILE_NAME;
}

const std::string& AppSettingM::filePath() {
    // An empty path means not worked out yet; later calls return the stored string.
    if (_filePath.empty()) _filePath = Useful::PPath(FILE_NAME);
    return _filePath;
}

void AppSettingM::load() {
    // The shipped default. Without it every reader sees the "not provided" values; the game still runs.
    std::string why;
    const std::optional<std::string> bytes = engine::Content::ReadText(IncludePath(), &why);
    if (!bytes) {
        std::fprintf(stderr, "dripdale: shipped settings: %s; every setting stays unset\n", why.c_str());
    } else {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes->data());
        _defJson = EncStr::DecDataFrByte(std::span(p, bytes->size()), ENC_HEAD_DEFT);
        if (_defJson.empty())
            std::fprintf(stderr,
                         "dripdale: shipped settings '%s' cannot be decrypted (damaged, or encrypted with "
                         "another pass phrase and salt); every setting stays unset\n",
                         engine::Content::Resolve(IncludePath()).c_str());
    }
    // Starts from the unset values, so nothing from an earlier load remains under the two layers.
    // The default must go in before the stored copy, because the later write wins.
    Dat = AppSetting{};
    if (!_defJson.empty() && !Useful::JsonToDataOverwrite(_defJson, Dat))
        std::fprintf(stderr,
                     "dripdale: shipped settings '%s' are not a JSON object; every setting stays unset\n",
                     engine::Content::Resolve(IncludePath()).c_str());

    // The settings as last downloaded take over where they say something.
    _bkupJson = Useful::readJsonFromFile(filePath(), ENC_HEAD_FILE);
    if (!_bkupJson.empty()) Useful::JsonToDataOverwrite(_bkupJson, Dat);
}

// ---- download ------------------------------------------------------------------------------------------

namespace {

using PlainJson::Json;

// Walks a record's fields as the reader would and reports the first value of the wrong type.
template <class T>
struct TypeCheck {
    const Json& in;
    std::string path;
    std::string& fault;

    template <class V>
    void Field(const char* key, V T::*) {
        // Keeps the first fault: once one is set, the remaining fields are skipped.
        if (!fault.empty()) return;
        auto it = in.find(key);
        // A missing key is no fault, since the overwrite leaves that field at its current value.
        if (it == in.end()) return;
        Check<V>(*it, path.empty() ? std::string(key) : path + "." + key);
    }

    template <class V>
    void Check(const Json& j, const std::string& where) {
        if constexpr (PlainJson::detail::Record<V>) {
            if (!j.is_object()) {
                fault = where + ": not an object";
                return;
            }
            // The nested checker shares the fault string by reference and extends the path. Text
            // in OSVer of the second URLs entry is reported as "URLs[1].OSVer: wrong type".
            TypeCheck<V> c{j, where, fault};
            V::Reflect(c);
        } else if constexpr (PlainJson::detail::IsVector<V>::value) {
            if (!j.is_array()) {
                fault = where + ": not a list";
                return;
            }
            for (size_t i = 0; i < j.size() && fault.empty(); ++i)
                Check<typename V::value_type>(j[i], where + "[" + std::to_string(i) + "]");
        } else {
            using PlainJson::Read;
            // The using declaration offers the PlainJson readers beside those found by
            // argument-dependent lookup, such as the one for OptStrList. The value read is thrown
            // away; only success matters.
            V scratch{};
            if (!Read(j, scratch)) fault = where + ": wrong type";
        }
    }
};

} // namespace

std::string AppSettingM::CheckTypes(std::string_view json) {
    if (json.empty()) return "empty";
    // With exceptions switched off, a syntax error gives a discarded value instead of a throw.
    Json j = Json::parse(json.begin(), json.end(), nullptr, false);
    if (j.is_discarded()) return "not JSON";
    if (!j.is_object()) return "not a JSON object";
    std::string fault;
    TypeCheck<AppSetting> c{j, "", fault};
    AppSetting::Reflect(c);
    return fault;
}

std::string AppSettingM::url() {
    std::string server = ServiceUrls::SettingsServer();
    // Tested before the slashes are stripped and the path is added, so an unset server gives ""
    // and downloadData() does nothing.
    if (server.empty()) return "";
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + SETTINGS_PATH;
}

void AppSettingM::downloadData() {
    const std::string u = url();
    if (u.empty()) return;
    Downloader::ST()->Download(u, HCallback<const std::string&>::Make(this, &AppSettingM::onDownloadedCb));
}

bool AppSettingM::onDownloaded(const std::string& body) {
    // The whole body is checked before Dat is touched, so a wrong type late in the document cannot
    // leave the earlier values already applied.
    if (const std::string fault = CheckTypes(body); !fault.empty()) {
        std::fprintf(stderr, "dripdale: downloaded settings turned away (%s); keeping the current settings\n",
                     fault.c_str());
        return false;
    }
    if (!Useful::JsonToDataOverwrite(body, Dat)) return false;
    // The stored copy is the merged settings as used, not the raw download.
    std::string newJson = Useful::ToJson(&Dat);
    // With no stored copy _bkupJson is empty, so the first accepted download is stored and
    // announced even if it changes no value. A repeat of the same settings stops here and still
    // counts as accepted.
    if (newJson.empty() || newJson == _bkupJson) return true;
    // A failed write is not acted on: the next download that changes something tries again.
    Useful::saveJsonToFile(newJson, filePath(), ENC_HEAD_FILE);
    _bkupJson = std::move(newJson);
    engine::Trace::Emit("settings_new");
    // Fired last, so subscribers that read Dat already see the merged values.
    s_evtNewDataLoaded.Invoke();
    return true;
}
