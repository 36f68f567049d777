#include "game/services/AppSettingM.h"

#include "engine/core/Content.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/PlainJson.h"
#include "game/persistence/Useful.h"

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
    std::vector<std::string> list;
    if (!PlainJson::Read(j, list)) return false;
    v = std::move(list);
    return true;
}

bool AppSettingM::UpdateData::ok() const {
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
    for (const UrlData& u : URLs)
        if (!u.ok()) return false;
    return true;
}

// ---- manager -------------------------------------------------------------------------------------------

std::string AppSettingM::IncludePath() {
    return std::string(INCLUDE_DIR) + "/" + INCLUDE_FILE_NAME;
}

const std::string& AppSettingM::filePath() {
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
    Dat = AppSetting{};
    if (!_defJson.empty() && !Useful::JsonToDataOverwrite(_defJson, Dat))
        std::fprintf(stderr,
                     "dripdale: shipped settings '%s' are not a JSON object; every setting stays unset\n",
                     engine::Content::Resolve(IncludePath()).c_str());

    // The settings as last downloaded take over where they say something.
    _bkupJson = Useful::readJsonFromFile(filePath(), ENC_HEAD_FILE);
    if (!_bkupJson.empty()) Useful::JsonToDataOverwrite(_bkupJson, Dat);
}

void AppSettingM::onDownloaded(std::string_view body) {
    if (!Useful::JsonToDataOverwrite(body, Dat)) return;
    // The stored copy is the merged settings as used, not the raw download.
    std::string newJson = Useful::ToJson(&Dat);
    if (newJson.empty() || newJson == _bkupJson) return;
    // A failed write is not acted on: the next download that changes something tries again.
    Useful::saveJsonToFile(newJson, filePath(), ENC_HEAD_FILE);
    _bkupJson = std::move(newJson);
    s_evtNewDataLoaded.Invoke();
}
