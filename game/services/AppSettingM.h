#pragma once
// The application settings: the tunable numbers of the economy, advertising, loading screen and prompts, one
// JSON document read by every system that needs them (`AppSettingM::ST()->Dat.Ads.IsShowAtDead`).
//
// Dat is assembled when the manager registers, from sources in rising priority: the default document shipped
// in the content folder (settings/DefaultSetting, encrypted with ENC_HEAD_DEFT head bytes), then the copy
// stored in the data folder after the last download (FILE_NAME, ENC_HEAD_FILE head bytes). A download
// handed to onDownloaded() overwrites what it holds, stores the merged result and fires the new-data event
// when anything changed. Readers take values from Dat at each use, so a later download takes effect at their
// next read.
//
// Every record is a plain record (keys in the order below, missing keys keep the constructor values,
// unknown keys ignored). The constructor values are sentinels meaning "not provided" (-1, 0, "", "-",
// "0.0.0"): a missing or broken shipped default leaves every reader seeing them.
//
// Layering: game/services builds on game/core, game/persistence and the engine. Only its sources include
// PlainJson.h (it pulls in nlohmann/json); this header needs the forward declarations alone.

#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AppSettingM : public StonComponent<AppSettingM> {
public:
    // A list of texts that may be absent ("not provided"), which is not the same as empty. Written as null
    // when absent; read as present from an array, as absent from null.
    struct OptStrList : std::optional<std::vector<std::string>> {
        using std::optional<std::vector<std::string>>::optional;
        using std::optional<std::vector<std::string>>::operator=;

        // The plain-record writer and reader find these by argument-dependent lookup.
        friend nlohmann::ordered_json Write(OptStrList& v);
        friend bool Read(const nlohmann::ordered_json& j, OptStrList& v);
    };

    // The update prompt. Versions are two to four dot-separated numbers.
    struct UpdateData {
        std::string NewestVer = "0.0.0";         // the newest version published
        OptStrList IgnoreUpdateList;             // versions never asked to update
        std::string IgnoreUpdateUnder = "0.0.0"; // versions at or below this are never asked

        bool ok() const;
        template <class B>
        static void Reflect(B& b) {
            b.Field("NewestVer", &UpdateData::NewestVer);
            b.Field("IgnoreUpdateList", &UpdateData::IgnoreUpdateList);
            b.Field("IgnoreUpdateUnder", &UpdateData::IgnoreUpdateUnder);
        }
    };

    // The loading screen.
    struct LoadingData {
        float FadeinDur = -1.0f;  // fade-in time, seconds
        float WorkTime = -1.0f;   // least time the screen stays after its fade-in, seconds
        float ProgBarSpd = -1.0f; // progress bar speed (lerp factor per second of fixed step)
        float QCPassTime = -1.0f; // seconds the automatic quality check stays off after the screen is gone

        bool ok() const;
        template <class B>
        static void Reflect(B& b) {
            b.Field("FadeinDur", &LoadingData::FadeinDur);
            b.Field("WorkTime", &LoadingData::WorkTime);
            b.Field("ProgBarSpd", &LoadingData::ProgBarSpd);
            b.Field("QCPassTime", &LoadingData::QCPassTime);
        }
    };

    // No fields; written as {}.
    struct TutorialData {
        bool ok() const { return true; }
        template <class B>
        static void Reflect(B&) {}
    };

    // The review prompt: what must have happened before it is shown.
    struct ReviewData {
        int LchCntVer = -1;  // launches of this version
        int UnlockCnt = -1;  // unlocked levels
        int TodayLvCnt = -1; // levels loaded since start or return
        int SpanDays = -1;   // days since the last prompt

        bool ok() const;
        template <class B>
        static void Reflect(B& b) {
            b.Field("LchCntVer", &ReviewData::LchCntVer);
            b.Field("UnlockCnt", &ReviewData::UnlockCnt);
            b.Field("TodayLvCnt", &ReviewData::TodayLvCnt);
            b.Field("SpanDays", &ReviewData::SpanDays);
        }
    };

    // Running out of lives. The wait grows from WaitMin to WaitMax as unlocked levels go from UnlockMin to
    // UnlockMax (UnlockMax must exceed UnlockMin).
    struct NoLifeData {
        int UnlockMin = 0;   // unlocked levels at or below which the wait is WaitMin
        int UnlockMax = 0;   // unlocked levels at or above which the wait is WaitMax
        int WaitMin = 0;     // seconds
        int WaitMax = 0;     // seconds
        int NeedGemCnt = 0;  // gems for a refill of 5 lives
        int AdRewardCnt = 0; // lives for a rewarded ad

        bool ok() const;
        template <class B>
        static void Reflect(B& b) {
            b.Field("UnlockMin", &NoLifeData::UnlockMin);
            b.Field("UnlockMax", &NoLifeData::UnlockMax);
            b.Field("WaitMin", &NoLifeData::WaitMin);
            b.Field("WaitMax", &NoLifeData::WaitMax);
            b.Field("NeedGemCnt", &NoLifeData::NeedGemCnt);
            b.Field("AdRewardCnt", &NoLifeData::AdRewardCnt);
        }
    };

    struct LifeData {
        int BonusSpan = 0; // minutes of absence per bonus life

        bool ok() const { return BonusSpan != 0; }
        template <class B>
        static void Reflect(B& b) {
            b.Field("BonusSpan", &LifeData::BonusSpan);
        }
    };

    struct GemData {
        int DefCnt = -1;    // gems of a new player
        int BonusSapn = -1; // minutes of absence that must be exceeded for the gem bonus
        int BonusCnt = -1;  // the gem bonus tops the wallet up to this count

        bool ok() const { return DefCnt >= 0 && BonusSapn >= 0 && BonusCnt >= 0; }
        template <class B>
        static void Reflect(B& b) {
            b.Field("DefCnt", &GemData::DefCnt);
            b.Field("BonusSapn", &GemData::BonusSapn);
            b.Field("BonusCnt", &GemData::BonusCnt);
        }
    };

    // Advertising. Spans in seconds; the IsShowAt flags request an interstitial when 1.
    struct AdData {
        int LvUnlockRange = -1;             // a locked level within this many positions of an unlocked one
                                            // may be unlocked by an ad
        int LoadRetryCnt = -1;              // failed loads in a row before giving up / cooling down
        float LoadRetrySpan = -1.0f;        // between load retries
        float LoadRetryCoolTime = -1.0f;    // before a rewarded ad loads again after LoadRetryCnt failures
        float IStitialSpanFirst = -1.0f;    // after start-up before the first interstitial
        float IStitialSpan = -1.0f;         // between interstitials
        float IStitialSpanComeback = -1.0f; // before an interstitial after returning from the background
        float RewerdSpanShow = -1.0f;       // between showing rewarded ads
        float RewerdSpanShowed = -1.0f;     // after a rewarded ad closed before the next
        int IsShowAtStageClear = -1;        // when a level is cleared
        int IsShowAtDead = -1;              // when the ball dies and lives remain
        int IsShowAtRefillByGem = -1;       // after a refill with gems
        int IsShowAtMenuClose = -1;         // when the menu closes

        bool ok() const;
        template <class B>
        static void Reflect(B& b) {
            b.Field("LvUnlockRange", &AdData::LvUnlockRange);
            b.Field("LoadRetryCnt", &AdData::LoadRetryCnt);
            b.Field("LoadRetrySpan", &AdData::LoadRetrySpan);
            b.Field("LoadRetryCoolTime", &AdData::LoadRetryCoolTime);
            b.Field("IStitialSpanFirst", &AdData::IStitialSpanFirst);
            b.Field("IStitialSpan", &AdData::IStitialSpan);
            b.Field("IStitialSpanComeback", &AdData::IStitialSpanComeback);
            b.Field("RewerdSpanShow", &AdData::RewerdSpanShow);
            b.Field("RewerdSpanShowed", &AdData::RewerdSpanShowed);
            b.Field("IsShowAtStageClear", &AdData::IsShowAtStageClear);
            b.Field("IsShowAtDead", &AdData::IsShowAtDead);
            b.Field("IsShowAtRefillByGem", &AdData::IsShowAtRefillByGem);
            b.Field("IsShowAtMenuClose", &AdData::IsShowAtMenuClose);
        }
    };

    // Links common to all platforms.
    struct CommonUrlData {
        std::string URLForErr;     // opened when no store link fits the device
        std::string Twitter = "-"; // the maker's social page; "" hides its button

        bool ok() const { return !URLForErr.empty() && Twitter != "-"; }
        template <class B>
        static void Reflect(B& b) {
            b.Field("URLForErr", &CommonUrlData::URLForErr);
            b.Field("Twitter", &CommonUrlData::Twitter);
        }
    };

    // Store links of one platform from one system version up. URLs may hold "[STORE_ID]".
    struct UrlData {
        std::string OSID;    // "aios" (iOS) or "ggla" (Android)
        float OSVer = -1.0f; // lowest system version this entry applies to
        std::string Review;
        std::string Update;
        std::string Apps;

        bool ok() const;
        template <class B>
        static void Reflect(B& b) {
            b.Field("OSID", &UrlData::OSID);
            b.Field("OSVer", &UrlData::OSVer);
            b.Field("Review", &UrlData::Review);
            b.Field("Update", &UrlData::Update);
            b.Field("Apps", &UrlData::Apps);
        }
    };

    // The whole document.
    struct AppSetting {
        UpdateData Update;
        LoadingData Loading2;
        TutorialData Tutorial;
        ReviewData Review;
        NoLifeData NoLife;
        LifeData Life;
        GemData Gem;
        AdData Ads;
        CommonUrlData CmnURL;
        std::vector<UrlData> URLs;

        // Whether the document holds everything a complete one must. The game itself never asks; the
        // settings tool and tests do.
        bool IsAllOK() const;
        template <class B>
        static void Reflect(B& b) {
            b.Field("Update", &AppSetting::Update);
            b.Field("Loading2", &AppSetting::Loading2);
            b.Field("Tutorial", &AppSetting::Tutorial);
            b.Field("Review", &AppSetting::Review);
            b.Field("NoLife", &AppSetting::NoLife);
            b.Field("Life", &AppSetting::Life);
            b.Field("Gem", &AppSetting::Gem);
            b.Field("Ads", &AppSetting::Ads);
            b.Field("CmnURL", &AppSetting::CmnURL);
            b.Field("URLs", &AppSetting::URLs);
        }
    };

    enum class UrlTyp { OtherApp = 0, Review = 1, Update = 2 };

    // The shipped default: its resource name, its folder under content/, and its head bytes (byte form).
    static constexpr const char* INCLUDE_FILE_NAME = "DefaultSetting";
    static constexpr const char* INCLUDE_DIR = "settings";
    static constexpr int ENC_HEAD_DEFT = 3;
    // The stored copy of the last download in the data folder, and its head bytes (byte form).
    static constexpr const char* FILE_NAME = "Cq6kdDtv25GkQjbFO4Lb";
    static constexpr int ENC_HEAD_FILE = 4;

    // The current settings; read them at each use. Changed only by a download that brings something new.
    AppSetting Dat;

    // The settings path on the settings server.
    static constexpr const char* SETTINGS_PATH = "/ruvoapp/dripdale/settings.json";
    // The download address: the settings server (ServiceUrls) and SETTINGS_PATH; "" when no server is set.
    static std::string url();

    // The shipped default's path under content/ ("settings/DefaultSetting").
    static std::string IncludePath();
    // The stored copy's full path, fixed on first use.
    const std::string& filePath();

    // The completion of a successful download, with its body: overwrites Dat with what the body holds and,
    // when the merged settings differ from the stored copy, stores them and fires the new-data event. A body
    // that is empty, not a JSON object, or has a value of the wrong type anywhere changes nothing (one line
    // on stderr says why). False when the body was turned away.
    bool onDownloaded(const std::string& body);

    // Why a settings text is unusable as a download: "" when it is a JSON object whose every known key holds
    // a value of its field's type (unknown keys are fine), else the first fault ("Ads.IStitialSpan: wrong
    // type").
    static std::string CheckTypes(std::string_view json);

    // Starts the download of url() (nothing when it is ""); its answer goes to onDownloaded.
    void downloadData();

    // The new-data event: subscribing removes first, so there is one entry per callback.
    static void AddEventNewDataLoaded(const HCallback<>::Entry& cb) { s_evtNewDataLoaded.AddUnique(cb); }
    static void RemEventNewLvLoaded(const HCallback<>::Entry& cb) { s_evtNewDataLoaded.Remove(cb); }

    // Back to the process-start values: the event holds only its empty entry (tests).
    static void ResetStatics() { s_evtNewDataLoaded = HCallback<>::WithEmptyEntry(); }

    static void Reflect(engine::TypeBuilder<AppSettingM>&) {}

protected:
    void initedSton() override {
        load();
        downloadData();
    }
    void readySton() override {}
    void releaseSton() override { ResetStatics(); }

private:
    void onDownloadedCb(const std::string& body) { onDownloaded(body); }
    // Assembles Dat from the shipped default and the stored copy; says on stderr when the default is
    // unusable.
    void load();

    std::string _defJson;  // the decrypted shipped default
    std::string _bkupJson; // the stored copy as last read or written; "" if none
    std::string _filePath;
    static inline HCallback<> s_evtNewDataLoaded = HCallback<>::WithEmptyEntry();
};
