/*
 * Moves the save tree between its encrypted texts and memory. On load both copies are decrypted
 * and parsed, the after-read steps turn date texts into dates and the level list into a map, one
 * copy becomes Dat, and the device's identity is then checked. On save the event lets subscribers
 * write into Dat first, the before-write steps stamp the dates and rebuild the level list, and the
 * resulting text is encrypted separately for each destination. Pausing, quitting and SaveFile do
 * nothing until Dat exists.
 */
#include "game/persistence/PrefsM.h"

#include "engine/app/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefStore.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/Useful.h"
#include "game/persistence/iOSKeychain.h"

#include <array>
#include <openssl/rand.h>
#include <optional>
#include <random>

using engine::Application;

namespace {

const bool s_registered = engine::RegisterComponent<PrefsM>("PrefsM");

// "Korean" as a language name, or a "ko" language code with or without a region ("ko-KR").
bool IsKorean(std::string_view lang) {
    if (lang == "Korean") return true;
    if (lang.size() < 2 || (lang[0] != 'k' && lang[0] != 'K') || (lang[1] != 'o' && lang[1] != 'O'))
        return false;
    // The third character must end the code or separate a region, so "ko" and "ko_KR" pass while
    // "kok", another language's code, does not.
    return lang.size() == 2 || lang[2] == '-' || lang[2] == '_';
}

} // namespace

// ---- records -------------------------------------------------------------------------------------------

void PrefsM::DeviceData::MigrateReviewDate() {
    if (ReviewVer.empty()) return;
    const auto v = Useful::ParseVersion(ReviewVer);
    if (!v) return;
    // Arrays compare number by number, so 1.0.10 ranks after 1.0.9, which a text comparison would
    // get wrong.
    static constexpr std::array<long long, 4> V_1_0_9{1, 0, 9, -1};
    if (*v < V_1_0_9) ReviewDate = RuvoDate::Make(2019, 1, 15);
}

void PrefsM::DeviceData::ApplyVersionChange(std::string_view runningVersion,
                                            std::string_view systemLanguage) {
    // Ver still names the version that wrote the document, because only the before-write step
    // stamps the running one. The resets therefore happen at load, before anything is saved.
    if (Ver == runningVersion) return;
    LchCntV = 0;
    DrawQAuto = 0;
    Life = DEFAULT_LIFE_CNT_5;
    if (runningVersion == "1.2.2" && IsKorean(systemLanguage)) Lang = "";
}

void PrefsM::DeviceData::OnAfterDeserialize() {
    Date = RuvoDate::ToDateH(dt);
    ReviewDate = RuvoDate::ToDateH(reviewDt);
    // Needs ReviewDate already parsed, since it may overwrite it; run earlier, its date would be
    // lost to the line above.
    MigrateReviewDate();
    ApplyVersionChange(Application::Version(), Application::SystemLanguage());
}

void PrefsM::DeviceData::OnBeforeSerialize() {
    Date = RuvoDate::UtcNow();
    dt = RuvoDate::ToStrH(Date);
    reviewDt = RuvoDate::ToStrH(ReviewDate);
    Ver = Application::Version();
}

void PrefsM::CommonData::Merge(const CommonData& o) {
    if (o.Date > Date) {
        Date = o.Date;
        LstLv = o.LstLv;
    }
    ID = o.ID;
    for (const auto& [id, lv] : o.LvDic) {
        // try_emplace leaves an existing record untouched and reports added as false, so the
        // counters then meet in LvData::Merge: PT 3 here and 5 in o give 5, not 8.
        auto [it, added] = LvDic.try_emplace(id, lv);
        if (!added) it->second.Merge(lv);
    }
}

void PrefsM::CommonData::OnAfterDeserialize() {
    Date = RuvoDate::ToDateH(dt);
    LvDic.clear();
    for (const LvData& lv : ld) {
        auto [it, added] = LvDic.try_emplace(lv.ID, lv);
        if (!added) it->second.Merge(lv);
    }
}

void PrefsM::CommonData::OnBeforeSerialize() {
    Date = RuvoDate::UtcNow();
    // Without a manager or a loaded tree, WrID keeps the value it had.
    if (PrefsM::IsExistSton() && PrefsM::ST()->Dat) WrID = PrefsM::ST()->Dat->dvc.ID;
    dt = RuvoDate::ToStrH(Date);
    // Emptied first, or every save would append all levels again. The map iterates in key order,
    // so the list is written sorted by identifier.
    ld.clear();
    ld.reserve(LvDic.size());
    for (const auto& [id, lv] : LvDic) ld.push_back(lv);
}

void PrefsM::AppData::OnAfterDeserialize() {
    Date = RuvoDate::ToDateH(dt);
}

void PrefsM::AppData::OnBeforeSerialize() {
    Date = RuvoDate::UtcNow();
    dt = RuvoDate::ToStrH(Date);
}

std::string PrefsM::AppData::ToJson() {
    return Useful::ToJson(this);
}

// ---- manager -------------------------------------------------------------------------------------------

std::string PrefsM::GenGUID() {
    std::array<unsigned char, 16> b{};
    // RAND_bytes returns 1 only on success; otherwise the standard library's random device fills
    // all 16 bytes.
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        std::random_device rd;
        for (auto& v : b) v = static_cast<unsigned char>(rd());
    }
    // Random (version 4) layout: version nibble 4, variant bits 10.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF, so this byte's first
    // digit is 8, 9, a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string s;
    s.reserve(36);
    for (size_t i = 0; i < b.size(); ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10; with two digits per byte that makes 32 + 4 = 36
        // characters, the reserved size.
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += HEX[b[i] >> 4];
        s += HEX[b[i] & 0x0F];
    }
    return s;
}

const std::string& PrefsM::filePath() {
    if (_fPth.empty()) _fPth = Useful::PPath(DVCF_NAME);
    return _fPth;
}

std::string PrefsM::readJsonFileOrKeychain() {
    if (iOSKeychain::Available()) return EncStr::DecData(iOSKeychain::Get(DVCF_NAME), ENC_HEAD_DVCF);
    return Useful::readJsonFromFile(filePath(), ENC_HEAD_DVCF);
}

bool PrefsM::saveJsonFileOrKeychain(const std::string& json, engine::DataFolder::WriteError* error) {
    if (iOSKeychain::Available()) {
        iOSKeychain::SetIOSKeyChain(EncStr::EncData(json, ENC_HEAD_DVCF), DVCF_NAME, false);
        return true;
    }
    return Useful::saveJsonToFile(json, filePath(), ENC_HEAD_DVCF, error);
}

void PrefsM::load() {
    // Temporaries of a write that a kill cut short: never read, and not left to pile up.
    engine::DataFolder::RemoveStaleTemps();
    const std::string fileJson = readJsonFileOrKeychain();
    const std::string prefsJson = EncStr::DecData(engine::PrefStore::GetString(PREFS_KEY), ENC_HEAD_PRFS);
    std::optional<AppData> fromFile = Useful::JsonToDataOrNull<AppData>(fileJson);
    std::optional<AppData> fromPrefs = Useful::JsonToDataOrNull<AppData>(prefsJson);
    // Taken before the defaults are filled in below, because afterwards both optionals hold a
    // value and could not tell a real copy from a default.
    const bool fileUsable = fromFile.has_value(), prefsUsable = fromPrefs.has_value();
    if (!fromFile) fromFile.emplace();
    if (!fromPrefs) fromPrefs.emplace();

    // The later save wins; the file copy on a tie.
    const bool fileWins = fromFile->Date >= fromPrefs->Date;
    Dat = std::make_unique<AppData>(std::move(fileWins ? *fromFile : *fromPrefs));
    // With both copies unusable the default dates tie, the file side is chosen and its flag is
    // false, so the trace says default.
    if (fileWins ? fileUsable : prefsUsable)
        engine::Trace::Emit("load", fileWins ? "file" : "prefs");
    else
        engine::Trace::Emit("load", "default");

    // On another device only the gems come along; the rest of the device's data starts again.
    const std::string& model = Application::DeviceModel();
    // An empty ID means no device was ever assigned, so there is nothing to discard. The fresh
    // record has an empty ID too, which makes the next block assign a new identity and model.
    if (Dat->dvc.Model != model && !Dat->dvc.ID.empty()) {
        DeviceData fresh;
        fresh.GemCnt = Dat->dvc.GemCnt;
        Dat->dvc = std::move(fresh);
    }
    if (Dat->dvc.ID.empty()) {
        Dat->dvc.ID = GenGUID();
        Dat->dvc.Model = model;
    }
    if (Dat->cmn.ID.empty()) Dat->cmn.ID = GenGUID();
    // Must precede any save, which sets Date to the current time. After a change of device it is
    // the fresh record's minimum date.
    _loadedDvcDate = Dat->dvc.Date;
    ++Dat->dvc.LchCnt;
    // On the first launch of a new version the after-read step has set this to 0, so it becomes 1
    // here.
    ++Dat->dvc.LchCntV;
}

void PrefsM::save(bool isHard) {
    s_evtSaveData.Invoke();
    if (!Dat) return;
    const char* kind = isHard ? "hard" : "soft";
    // One text feeds both copies, so that a hard save leaves them identical.
    const std::string json = Dat->ToJson();
    if (json.empty()) {
        saveFailed(kind, "no text", "the data could not be written as text");
        return;
    }
    // A failed copy keeps its previous version on disk and the tree in memory; the next save tries again.
    engine::DataFolder::WriteError fileErr, prefsErr;
    // A failure here does not end the save: a hard one still tries the preference store, so one
    // copy can succeed without the other.
    const bool fileOk = saveJsonFileOrKeychain(json, &fileErr);
    bool prefsOk = true;
    if (isHard) {
        // An empty text would replace the good copy with nothing: the store keeps what it has.
        const std::string enc = EncStr::EncData(json, ENC_HEAD_PRFS);
        if (enc.empty()) {
            prefsOk = false;
            prefsErr = {"cannot encrypt the data", "cannot encrypt"};
        } else {
            engine::PrefStore::SetString(PREFS_KEY, enc);
            prefsOk = engine::PrefStore::Save(&prefsErr);
        }
    }
    // A soft save leaves prefsOk true, so it is judged by the file copy alone. Clearing the flag
    // lets the next failure be reported again.
    if (fileOk && prefsOk) {
        _saveFailing = false;
        engine::Trace::Emit("save", kind);
        return;
    }
    std::string what;
    if (!fileOk) what = "the save file: " + fileErr.message;
    if (!prefsOk)
        what += (what.empty() ? "" : "; ") + std::string("the preference store: ") + prefsErr.message;
    // The trace carries a single cause, the file's when both copies failed, while the message
    // names both.
    saveFailed(kind, fileOk ? prefsErr.cause : fileErr.cause, what);
}

void PrefsM::saveFailed(const char* kind, const std::string& cause, const std::string& what) {
    engine::Trace::Emit("save", "failed", kind, cause);
    // Said once while saves keep failing, again after a save that worked.
    if (!_saveFailing) engine::Log::Error("the game could not be saved (" + what + ")");
    _saveFailing = true;
}

void PrefsM::SaveFile() {
    if (Dat) save(false);
}

void PrefsM::OnAppPause(bool paused) {
    if (!paused || !Dat) return;
    save(true);
}

void PrefsM::OnAppQuit() {
    if (!Dat) return;
    save(true);
}
