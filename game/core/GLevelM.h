#pragma once
// The level catalogue: the ordered list of levels, the player's per-level progress, and the one level
// object that exists at a time. It picks the next level (wrapping from the last to the first), records
// plays and clears, unlocks levels, creates the level object under the level folder and destroys the
// previous one, and at start-up loads the last played level while the loading screen is still up.
// Progress lives in the common save data: _dic is the save data's own table.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/time/Routine.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"
#include "game/persistence/LvData.h"

#include <map>
#include <string>
#include <vector>

class LevelM;

// The play order: a JSON file {"LvDataList": [{"Tpl": "level-01.json"}, ...]} whose template paths are
// relative to the order file's own folder.
class LevelOrder {
public:
    struct LevelDataStruct {
        engine::TemplateRef Tpl; // a level template (root carries LevelM); resolved path
    };
    std::vector<LevelDataStruct> LvDataList;

    // Reads an order file (path under content/, or absolute). On failure returns false and says why.
    bool Load(const std::string& path, std::string* error);
    // Load, and every level file it names can be read.
    static bool CheckPlayable(const std::string& path, std::string* error);
};

class GLevelM : public StonComponent<GLevelM> {
public:
    engine::AssetRef LvOrder; // the order file

    // Fired with the new current index after each load.
    static inline HCallback<int> s_evtNewLvLoaded = HCallback<int>::WithEmptyEntry();
    // While true, the start-up routine holds the first level back (the loading screen is up).
    static inline bool s_StayGameStart = false;
    // Command-line overrides: an order file to play instead of LvOrder, and a start index.
    static inline std::string s_orderOverride;
    static inline int s_startIdxOverride = -1;

    // Index arithmetic.
    int clampLoopIdx(int idx) const;
    int clampIdx(int idx) const;
    std::string IdxToLvID(int idx) const;
    std::string LvDescription(int lvIdx);
    LevelM* LvMTplFromIdx(int idx);
    int LvIDtoIdx(const std::string& lvID, int _default) const;
    std::string CurLvID() const { return IdxToLvID(curIdx_); }
    LevelM* CurLvMTpl() { return LvMTplFromIdx(curIdx_); }
    LevelM* NextLvMTpl() { return LvMTplFromIdx(nextIdx_); }
    int AllLvCnt() const { return static_cast<int>(_lvArray.size()); }
    int LvIdxRelative(int relative) const { return clampLoopIdx(curIdx_ + relative); }
    int RelativeIdxFromLvIdx(int idx) const { return clampLoopIdx(idx - curIdx_); }
    int CurLvIdx() const { return curIdx_; }
    void SetCurLvIdx(int idx) { curIdx_ = clampLoopIdx(idx); }
    int NextLvIdx() const { return nextIdx_; }
    void SetNextLvIdx(int idx) { nextIdx_ = clampLoopIdx(idx); }
    int LastIdx() const { return _lastIdx; }
    int TodayLoadLvCnt() const { return _todayLoadLvCnt; }
    LevelM* CurLvMger() const { return _curLvM.Get(); }
    engine::GameObject* CurLvIns() const { return _curLvIns.Get(); }

    // Progress queries.
    int UnlockedCnt() const;
    int ClearedLvCnt() const;
    int LvPlayTimes(const std::string& lvID) const;
    int LvPlayTimes(int idx) const { return LvPlayTimes(IdxToLvID(idx)); }
    int LvGoalTimes(const std::string& lvID) const;
    bool IsLvCleared(const std::string& lvID) const { return LvGoalTimes(lvID) > 0; }
    bool IsUnlocked(int idx) const;
    bool IsAllUnlocked() const;
    bool CanUnlockByAd(int idx) const;

    // Progress changes.
    void unlockLv(const std::string& lvID);
    void UnlockLv(int idx) { unlockLv(IdxToLvID(idx)); }
    void markPlayed(int idx);
    void markCleared(const std::string& lvID);
    void markCleared(int idx) { markCleared(IdxToLvID(idx)); }
    void Goaled_SetLastLvNext();

    // Loading: destroys the current level object and creates the one at the index.
    void LoadNextLv() { loadLv(nextIdx_); }
    void LoadLv(int idx) { loadLv(idx); }

    static void AddEventNewLvLoaded(const HCallback<int>::Entry& func) { s_evtNewLvLoaded.AddUnique(func); }
    static void RemEventNewLvLoaded(const HCallback<int>::Entry& func) { s_evtNewLvLoaded.Remove(func); }

    void Start() override;

    static void Reflect(engine::TypeBuilder<GLevelM>& b);

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    void loadPrefs();
    void savePrefs();
    void loadLv(int idx);
    std::map<std::string, LvData>& dic();
    const std::map<std::string, LvData>& dic() const;
    engine::Routine startUp();

    std::vector<engine::TemplateRef> _lvArray;
    std::vector<std::string> _lvIDAry;
    std::map<std::string, LvData> _ownDic; // used only when no save data exists (tests, tools)
    int curIdx_ = 0;
    int nextIdx_ = 0;
    int _lastIdx = 0;
    engine::Ref<engine::GameObject> _curLvIns;
    engine::Ref<LevelM> _curLvM;
    int _todayLoadLvCnt = 0;
    bool _inited = false;
    // Inactive copies of the level templates, read for their designer values (the next level's look
    // during the flush); made on first use.
    engine::Ref<engine::GameObject> _tplHolder;
    std::vector<engine::Ref<LevelM>> _tplCache;
};
