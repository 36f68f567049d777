#pragma once
// The save data. PrefsM holds the player's whole persistent state as one record tree, Dat, loaded once when
// the manager registers, and saved on request (soft), when the application goes to the background and when
// it quits (hard).
//
// Two encrypted copies of the same JSON document are kept: the file copy DVCF_NAME in the data folder (byte
// form, ENC_HEAD_DVCF head bytes; every save writes it) and the preference copy under PREFS_KEY in the
// engine's preference store (Base64, ENC_HEAD_PRFS head bytes; only hard saves write it). At load the copy
// with the later save date wins, the file copy on a tie; an unusable copy reads as a default tree dated
// 0001-01-01. Managers that keep a working copy (gems, lives, review state, last level) subscribe to the
// save event and write their state into Dat when it fires.
//
// A save that cannot write a copy (a full disk, a folder that cannot be written) leaves the previous copies
// on disk as they were, traces "save failed <soft|hard> <cause>" instead of "save <soft|hard>", says so on
// stderr once until a save works again, and the next save tries again. A stale temporary left by
// a kill during a write is removed when the data is loaded.
//
// Layering: game/persistence builds on game/core and the engine. Only its sources include PlainJson.h and
// Useful.h (they pull in nlohmann/json).

#include "engine/platform/DataFolder.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"
#include "game/persistence/LvData.h"
#include "game/persistence/RuvoDate.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PrefsM : public StonComponent<PrefsM> {
public:
    // What is tied to this device: identity, launch counts, settings, lives and gems. Keys in file order.
    struct DeviceData {
        // Lives a new player holds (the lives manager's default count).
        static constexpr int DEFAULT_LIFE_CNT_5 = 5;

        std::string dt;                // time of the save, RuvoDate::TIME_FORMAT
        std::string ID;                // device identifier, a GUID
        std::string Model;             // device model reported when ID was assigned
        std::string Ver;               // application version that wrote the document
        int LchCnt = 0;                // launches on this device
        int LchCntV = 0;               // launches since the application version last changed
        bool HowTo = false;            // the how-to-play pages were read to the end once
        int DrawQMode = 0;             // drawing quality chosen by the player: Auto 0, High 1, Low 2
        int DrawQAuto = 0;             // automatic quality level: 0 (best) or minus one per step down
        bool PowSave = false;          // power-saving mode
        int Life = DEFAULT_LIFE_CNT_5; // lives held
        float To1UP = 15.0f;           // seconds left before the no-life dialog grants a life
        int GemCnt = 0;                // gems held
        std::string Lang;              // chosen language name ("English"); "" follows the system language
        float MvSpd = 1.0f;            // thumb steering speed
        float MvAcc = 0.5f;            // thumb steering acceleration
        float VolSE = 1.0f;            // sound-effect volume, 0..1
        float VolBG = 1.0f;            // music volume, 0..1
        bool Haptic = true;            // haptic feedback
        std::string ReviewVer;         // application version at the last review prompt
        std::string reviewDt;          // date of the last review prompt, text form of ReviewDate

        DateTime Date = RuvoDate::MinDate();       // from dt
        DateTime ReviewDate = RuvoDate::MinDate(); // from reviewDt

        // After reading: the dates, the review migration, then the version change against the running app.
        void OnAfterDeserialize();
        // Before writing: dated now, stamped with the running version.
        void OnBeforeSerialize();

        // A review prompt made by a version before 1.0.9 counts as made on 2019-01-15.
        void MigrateReviewDate();
        // When Ver is not runningVersion: the per-version counter, the automatic quality and the lives start
        // again; version 1.2.2 on a Korean system also forgets the chosen language.
        void ApplyVersionChange(std::string_view runningVersion, std::string_view systemLanguage);

        template <class B>
        static void Reflect(B& b) {
            b.Field("dt", &DeviceData::dt);
            b.Field("ID", &DeviceData::ID);
            b.Field("Model", &DeviceData::Model);
            b.Field("Ver", &DeviceData::Ver);
            b.Field("LchCnt", &DeviceData::LchCnt);
            b.Field("LchCntV", &DeviceData::LchCntV);
            b.Field("HowTo", &DeviceData::HowTo);
            b.Field("DrawQMode", &DeviceData::DrawQMode);
            b.Field("DrawQAuto", &DeviceData::DrawQAuto);
            b.Field("PowSave", &DeviceData::PowSave);
            b.Field("Life", &DeviceData::Life);
            b.Field("To1UP", &DeviceData::To1UP);
            b.Field("GemCnt", &DeviceData::GemCnt);
            b.Field("Lang", &DeviceData::Lang);
            b.Field("MvSpd", &DeviceData::MvSpd);
            b.Field("MvAcc", &DeviceData::MvAcc);
            b.Field("VolSE", &DeviceData::VolSE);
            b.Field("VolBG", &DeviceData::VolBG);
            b.Field("Haptic", &DeviceData::Haptic);
            b.Field("ReviewVer", &DeviceData::ReviewVer);
            b.Field("reviewDt", &DeviceData::reviewDt);
        }
    };

    // The player's level progress.
    struct CommonData {
        std::string dt;         // time of the save
        std::string WrID;       // ID of the device that wrote this progress (set at every save)
        std::string ID;         // identifier of this progress, a GUID
        std::string LstLv;      // identifier of the level to resume at
        std::vector<LvData> ld; // the file form of LvDic, rebuilt from it before every write

        DateTime Date = RuvoDate::MinDate(); // from dt
        // Level identifier -> record: what the game reads and writes. Rebuilt from ld after every read; a
        // level listed twice in a file keeps the larger counters of both.
        std::map<std::string, LvData> LvDic;

        // Combines another copy of the progress into this one: Date and LstLv from the later copy (this one
        // on a tie), ID from o, each level record merged or added. The game itself never calls it.
        void Merge(const CommonData& o);

        void OnAfterDeserialize();
        void OnBeforeSerialize();

        template <class B>
        static void Reflect(B& b) {
            b.Field("dt", &CommonData::dt);
            b.Field("WrID", &CommonData::WrID);
            b.Field("ID", &CommonData::ID);
            b.Field("LstLv", &CommonData::LstLv);
            b.Field("ld", &CommonData::ld);
        }
    };

    // The root of the save tree: one JSON document.
    struct AppData {
        std::string dt; // time of the save that wrote this document
        DeviceData dvc;
        CommonData cmn;

        DateTime Date = RuvoDate::MinDate(); // from dt

        DeviceData& Device() { return dvc; }
        void SetDevice(DeviceData d) { dvc = std::move(d); }
        CommonData& Common() { return cmn; }
        void SetCommon(CommonData c) { cmn = std::move(c); }

        // The whole document as text; runs the before-write steps of every record. "" if writing fails.
        std::string ToJson();

        void OnAfterDeserialize();
        void OnBeforeSerialize();

        template <class B>
        static void Reflect(B& b) {
            b.Field("dt", &AppData::dt);
            b.Field("dvc", &AppData::dvc);
            b.Field("cmn", &AppData::cmn);
        }
    };

    // Name of the save file in the data folder.
    static constexpr const char* DVCF_NAME = "qI6lfXy2Zv029cPCJf7E";
    // Key of the preference copy.
    static constexpr const char* PREFS_KEY = "0eEbA0/ADBZrqyLiuRXw";
    static constexpr int ENC_HEAD_DVCF = 5;
    static constexpr int ENC_HEAD_PRFS = 2;

    // The tree; set by the load, which runs when this manager registers. Read and written in place.
    std::unique_ptr<AppData> Dat;

    // A soft save when Dat exists: the file copy only.
    void SaveFile();

    // The save event, fired first by every save so that working copies reach Dat. Adding removes first.
    static void AddEvtSaveData(const HCallback<>::Entry& cb) { s_evtSaveData.AddUnique(cb); }
    static void RemEvtSaveData(const HCallback<>::Entry& cb) { s_evtSaveData.Remove(cb); }

    // A new random GUID: 32 lower-case hexadecimal digits grouped 8-4-4-4-12 with hyphens.
    static std::string GenGUID();

    // The device record's save date as it was loaded (before this run saved anything): when the player
    // last left.
    DateTime LoadedDvcDate() const { return _loadedDvcDate; }

    // The save file's full path, fixed on first use.
    const std::string& filePath();

    // Going to the background makes a hard save and flushes the preference store; coming back saves
    // nothing. Quitting makes a hard save too.
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

    // Back to the process-start values: the save event holds only its empty entry (tests).
    static void ResetStatics() { s_evtSaveData = HCallback<>::WithEmptyEntry(); }

protected:
    void initedSton() override { load(); }
    void readySton() override {}
    void releaseSton() override { ResetStatics(); }

private:
    void load();
    void save(bool isHard);
    // Traces "save failed <kind> <cause>" and says what on stderr, once while saves keep failing.
    void saveFailed(const char* kind, const std::string& cause, const std::string& what);
    // The file copy's text (the keychain item where one stands behind iOSKeychain); "" when unusable.
    std::string readJsonFileOrKeychain();
    // False when the file copy could not be written, with why in error.
    bool saveJsonFileOrKeychain(const std::string& json, engine::DataFolder::WriteError* error);

    std::string _fPth;
    bool _saveFailing = false; // the last save failed and said so on stderr
    DateTime _loadedDvcDate = RuvoDate::MinDate();
    static inline HCallback<> s_evtSaveData = HCallback<>::WithEmptyEntry();
};
