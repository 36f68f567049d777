/*
 * Reads the level order into two parallel arrays, template paths and level IDs, and runs the
 * player's way through them. initedSton fills the arrays and then restores progress; Start
 * launches the routine that loads the level at _lastIdx. loadLv sets the current and next index
 * and replaces the level object, and a goal moves _lastIdx on to the next level, whose ID
 * savePrefs stores. Progress is keyed by level ID, not by index, and is reached through dic().
 */
#include "game/core/GLevelM.h"

#include "engine/app/Trace.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/core/LevelM.h"
#include "game/ground/DFolderM.h"
#include "game/ground/GenDTex.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/QualityM.h"
#include "game/services/AnalyticM.h"
#include "game/services/AppSettingM.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<GLevelM>("GLevelM");
} // namespace

bool LevelOrder::Load(const std::string& path, std::string* error) {
    LvDataList.clear();
    std::string why;
    auto text = Content::ReadText(path, &why);
    // Every failure goes through here, so a failed load leaves an empty list, not the entries read
    // so far.
    auto fail = [&](std::string msg) {
        if (error) *error = path + ": " + msg;
        LvDataList.clear();
        return false;
    };
    if (!text) return fail(why);
    jsonread::Json doc;
    if (!jsonread::Parse(*text, doc, &why)) return fail(why);
    auto list = doc.is_object() ? doc.find("LvDataList") : doc.end();
    // The order of the tests matters: list may be dereferenced only once it is known to have been
    // found.
    if (!doc.is_object() || list == doc.end() || !list->is_array())
        return fail("expected {\"LvDataList\": [{\"Tpl\": \"level.json\"}, ...]}");
    // Template paths are relative to the order file's folder (kept relative to content/ when it is), and stay
    // inside their root: the content folder, or the order's own folder when the order lies outside content/.
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // A path that Resolve returns unchanged is taken as lying outside content/.
    const bool outsideContent = Content::Resolve(path) == path;
    int i = 0;
    for (const auto& e : *list) {
        const std::string where = "LvDataList/" + std::to_string(i);
        auto tpl = e.is_object() ? e.find("Tpl") : e.end();
        if (!e.is_object() || tpl == e.end() || !tpl->is_string() || tpl->get<std::string>().empty())
            return fail(where + ": expected {\"Tpl\": \"<level file>\"}");
        const std::string name = tpl->get<std::string>();
        LevelDataStruct d;
        // For the order "levels/order.json", the entry "level-01.json" becomes
        // "levels/level-01.json"; normalising also folds "a/../b.json" into "b.json".
        d.Tpl.path = (dir / name).lexically_normal().generic_string();
        // "./order.json" keeps its levels beside it, not under content/.
        if (outsideContent && std::filesystem::path(d.Tpl.path).is_relative() &&
            d.Tpl.path.rfind("../", 0) != 0)
            d.Tpl.path = "./" + d.Tpl.path;
        // Inside content/ the joined path is what must stay within the root. Outside, the root is
        // the order's own folder, so the entry's name is tested alone.
        if (!Content::StaysInside(outsideContent ? name : d.Tpl.path, &why))
            return fail(where + ": Tpl: " + why);
        LvDataList.push_back(std::move(d));
        ++i;
    }
    if (LvDataList.empty()) return fail("the order holds no level");
    return true;
}

bool LevelOrder::CheckPlayable(const std::string& path, std::string* error) {
    LevelOrder order;
    if (!order.Load(path, error)) return false;
    for (size_t i = 0; i < order.LvDataList.size(); ++i) {
        std::string why;
        // Only reading is tested; the level's text is not parsed here. The first unreadable file
        // ends the check.
        if (!Content::ReadText(order.LvDataList[i].Tpl.path, &why)) {
            if (error) *error = path + ": LvDataList/" + std::to_string(i) + ": " + why;
            return false;
        }
    }
    return true;
}

void GLevelM::Reflect(TypeBuilder<GLevelM>& b) {
    b.Field("LvOrder", &GLevelM::LvOrder);
}

void GLevelM::initedSton() {
    // A second run would append all the levels to the arrays again.
    if (_inited) return;
    _inited = true;
    LevelOrder order;
    std::string path = s_orderOverride.empty() ? LvOrder.path : s_orderOverride;
    std::string error;
    if (path.empty()) {
        std::fprintf(stderr, "GLevelM: no level order set\n");
    } else if (!order.Load(path, &error)) {
        // A failed load leaves the order empty, so the game goes on with zero levels, the case
        // that the AllLvCnt() tests below handle.
        std::fprintf(stderr, "GLevelM: %s\n", error.c_str());
    }
    for (const auto& d : order.LvDataList) {
        // The path must be in the array before the next call, which looks the template up there by
        // index.
        _lvArray.push_back(d.Tpl);
        // The ID is the template's own; a level that cannot be built is known by its path.
        LevelM* lv = LvMTplFromIdx(static_cast<int>(_lvArray.size()) - 1);
        _lvIDAry.push_back(lv && !lv->LvID().empty() ? lv->LvID() : d.Tpl.path);
    }
    // Comes after the loop because saved IDs are turned into indices through the finished ID
    // array.
    loadPrefs();
    PrefsM::AddEvtSaveData(HCallback<>::Make(this, &GLevelM::savePrefs));
}

void GLevelM::releaseSton() {
    PrefsM::RemEvtSaveData(HCallback<>::Make(this, &GLevelM::savePrefs));
    // The event is static and outlives this object, so its listeners are dropped here.
    s_evtNewLvLoaded = HCallback<int>::WithEmptyEntry();
    if (GameObject* h = _tplHolder.Get()) World::Destroy(h);
}

// The table is chosen at each call. With save data present, changes go straight into it and need
// no copying back.
std::map<std::string, LvData>& GLevelM::dic() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? p->Dat->cmn.LvDic : _ownDic;
}

const std::map<std::string, LvData>& GLevelM::dic() const {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? p->Dat->cmn.LvDic : _ownDic;
}

int GLevelM::clampLoopIdx(int idx) const {
    int n = AllLvCnt();
    // Avoids a remainder by zero; callers then get their index back unchanged.
    if (n == 0) return idx;
    int r = idx % n;
    // The remainder of a negative number is negative or zero in C++: with 5 levels, -1 gives -1
    // and becomes 4, while 5 gives 0.
    return r < 0 ? r + n : r;
}

int GLevelM::clampIdx(int idx) const {
    // The inner max keeps the upper bound at 0 for an empty catalogue, as std::clamp needs bounds
    // in order.
    return std::clamp(idx, 0, std::max(0, AllLvCnt() - 1));
}

std::string GLevelM::IdxToLvID(int idx) const {
    size_t i = static_cast<size_t>(clampLoopIdx(idx));
    // With no levels the index comes back unwrapped; a negative one turns into a huge size_t, and
    // the test yields an empty ID.
    return i < _lvIDAry.size() ? _lvIDAry[i] : std::string();
}

std::string GLevelM::LvDescription(int lvIdx) {
    LevelM* lv = LvMTplFromIdx(lvIdx);
    return lv ? lv->Description : std::string();
}

LevelM* GLevelM::LvMTplFromIdx(int idx) {
    if (_lvArray.empty()) return nullptr;
    size_t i = static_cast<size_t>(clampLoopIdx(idx));
    // The cache grows with the array, since initedSton calls this after adding each level.
    if (_tplCache.size() < _lvArray.size()) _tplCache.resize(_lvArray.size());
    // An empty entry means not built yet, or that the last attempt failed, in which case it is
    // tried again.
    if (LevelM* lv = _tplCache[i].Get()) return lv;
    if (!_tplHolder) {
        GameObject* h = GameObject::Create("LevelTemplates");
        h->SetActive(false);
        h->SetParent(gameObject());
        _tplHolder = h;
    }
    // Built under an inactive holder: no hook runs, the designer values are all that is read.
    LoadReport report;
    GameObject* g = Templates::Instantiate(_lvArray[i], _tplHolder.Get(), &report);
    if (!report.Ok()) std::fprintf(stderr, "GLevelM: %s\n", report.Joined().c_str());
    LevelM* lv = g ? g->GetComponent<LevelM>() : nullptr;
    if (g && !lv) std::fprintf(stderr, "GLevelM: %s: the root carries no LevelM\n", _lvArray[i].path.c_str());
    _tplCache[i] = lv;
    return lv;
}

int GLevelM::LvIDtoIdx(const std::string& lvID, int _default) const {
    auto it = std::find(_lvIDAry.begin(), _lvIDAry.end(), lvID);
    // If two levels share an ID, the first index is returned.
    return it == _lvIDAry.end() ? _default : static_cast<int>(it - _lvIDAry.begin());
}

int GLevelM::UnlockedCnt() const {
    // Counts the whole table, including saved levels that the present order does not contain.
    return static_cast<int>(dic().size());
}

int GLevelM::ClearedLvCnt() const {
    int n = 0;
    for (const auto& [id, d] : dic()) n += d.GT > 0 ? 1 : 0;
    return n;
}

int GLevelM::LvPlayTimes(const std::string& lvID) const {
    auto it = dic().find(lvID);
    // A level without an entry counts as 0 plays, and asking does not create one, which would
    // unlock it.
    return it == dic().end() ? 0 : it->second.PT;
}

int GLevelM::LvGoalTimes(const std::string& lvID) const {
    auto it = dic().find(lvID);
    return it == dic().end() ? 0 : it->second.GT;
}

bool GLevelM::IsUnlocked(int idx) const {
    return dic().count(IdxToLvID(idx)) > 0;
}

bool GLevelM::IsAllUnlocked() const {
    // True for an empty catalogue as well.
    for (const std::string& id : _lvIDAry)
        if (!dic().count(id)) return false;
    return true;
}

bool GLevelM::CanUnlockByAd(int idx) const {
    AppSettingM* s = AppSettingM::ST();
    int r = s ? s->Dat.Ads.LvUnlockRange : -1;
    // The range stops at the ends and does not wrap: with 10 levels and r = 2, index 3 looks at 1,
    // 2, 4 and 5, and index 0 at 1 and 2. Without settings r is -1, which leaves an index within
    // the catalogue no neighbours.
    for (int a = clampIdx(idx - r); a <= clampIdx(idx + r); ++a)
        if (a != idx && IsUnlocked(a)) return true;
    return false;
}

void GLevelM::unlockLv(const std::string& lvID) {
    auto& d = dic();
    // An existing entry keeps its play and goal counts, and the trace is emitted on the first
    // unlock only.
    if (d.count(lvID)) return;
    d.emplace(lvID, LvData(lvID, LvIDtoIdx(lvID, 0)));
    Trace::Emit("unlock", LvIDtoIdx(lvID, 0));
}

void GLevelM::markPlayed(int idx) {
    std::string id = IdxToLvID(idx);
    // Unlocking first creates the entry with its ID and index; the [] below would otherwise add a
    // default one.
    unlockLv(id);
    dic()[id].PT += 1;
}

void GLevelM::markCleared(const std::string& lvID) {
    unlockLv(lvID);
    dic()[lvID].GT += 1;
}

void GLevelM::Goaled_SetLastLvNext() {
    std::string id = IdxToLvID(curIdx_);
    markCleared(id);
    // Only the saved position advances; curIdx_ stays on the finished level until the next load.
    _lastIdx = nextIdx_;
    UnlockLv(nextIdx_);
    // The clear is already counted above, so 1 means the first clear of the last level.
    if (curIdx_ == AllLvCnt() - 1 && LvGoalTimes(id) == 1)
        if (AnalyticM* a = AnalyticM::ST()) a->LvLastGoal();
}

void GLevelM::loadPrefs() {
    PrefsM* p = PrefsM::ST();
    std::string lst = p && p->Dat ? p->Dat->cmn.LstLv : std::string();
    // An empty or unknown saved ID starts at level 0.
    int a = LvIDtoIdx(lst, 0);
    if (s_startIdxOverride >= 0) a = clampLoopIdx(s_startIdxOverride);
    curIdx_ = clampLoopIdx(a);
    _lastIdx = a;
    int n = AllLvCnt();
    // Unlocking inserts into the table, so the loop below runs over a copy.
    std::vector<LvData> snapshot;
    for (const auto& [id, d] : dic()) snapshot.push_back(d);
    for (const LvData& d : snapshot) {
        if (d.GT <= 0) continue;
        int b = LvIDtoIdx(d.ID, -1);
        // With 5 levels, clearing index 2 unlocks 3, and clearing index 4 unlocks nothing. An ID
        // not in the order gives -1 and so level 0, which is unlocked below anyway.
        if (b + 1 < n) UnlockLv(b + 1);
    }
    if (n > 0) UnlockLv(0);
    // A command-line start index is played whether or not the player has reached it.
    if (s_startIdxOverride >= 0 && n > 0) UnlockLv(_lastIdx);
    if (n > 0 && !IsUnlocked(_lastIdx)) {
        // Steps back to the nearest unlocked level: from 6 with 0 to 2 unlocked it lands on 2.
        // Level 0 was unlocked above, so the search always ends.
        for (int i = _lastIdx - 1; i >= 0; --i)
            if (IsUnlocked(i)) {
                _lastIdx = i;
                break;
            }
    }
    // Stored indices are refreshed because the order may differ from the one they were saved with.
    for (auto& [id, d] : dic()) d.LV = LvIDtoIdx(id, 0);
}

void GLevelM::savePrefs() {
    PrefsM* p = PrefsM::ST();
    // The ID is saved, so the position survives a reordering. With no levels the old value is
    // kept.
    if (p && p->Dat && AllLvCnt() > 0) p->Dat->cmn.LstLv = IdxToLvID(_lastIdx);
}

void GLevelM::loadLv(int idx) {
    if (AllLvCnt() == 0) return;
    ++_todayLoadLvCnt;
    int a = clampLoopIdx(idx);
    curIdx_ = a;
    _lastIdx = a;
    markPlayed(a);
    // After the last level, the next is 0.
    nextIdx_ = clampLoopIdx(a + 1);
    if (GameObject* old = _curLvIns.Get()) World::Destroy(old);
    // Cleared before building, so that a failed build leaves null here and not the destroyed
    // level.
    _curLvIns = nullptr;
    _curLvM = nullptr;
    Transform* folder = DFolderM::Tra();
    LoadReport report;
    GameObject* g = Templates::Instantiate(_lvArray[static_cast<size_t>(a)],
                                           folder ? folder->gameObject() : nullptr, &report);
    if (!report.Ok()) std::fprintf(stderr, "GLevelM: %s\n", report.Joined().c_str());
    if (g) {
        _curLvIns = g;
        _curLvM = g->GetComponent<LevelM>();
    }
    Trace::Emit("level", a, IdxToLvID(a));
    if (AnalyticM* an = AnalyticM::ST()) an->LvLoad(curIdx_);
    // Fired last, so listeners see the new indices and level object. It also fires when the
    // template could not be built, so CurLvMger() may be null.
    s_evtNewLvLoaded.Invoke(curIdx_);
}

void GLevelM::Start() {
    StartRoutine(startUp());
}

Routine GLevelM::startUp() {
    if (QualityM* q = QualityM::ST()) q->AddCanceller(this);
    // Set before the load, so the new level finds it false from the start; it turns true once the
    // hold is over.
    LevelM::s_CanMakeStage = false;
    loadLv(_lastIdx);
    co_await WaitFrame();
    co_await WaitFrame();
    GenDTex* gen = GenDTex::ST();
    if (gen) gen->StopOutputHMap();
    if (s_StayGameStart) co_await WaitWhile([] { return s_StayGameStart; });
    // Fetched again, since the object may have gone while the routine was suspended.
    if (GenDTex* g = GenDTex::ST()) g->ResumeOutputHMap();
    LevelM::s_CanMakeStage = true;
    if (QualityM* q = QualityM::ST()) q->RemCanceller(this);
}
