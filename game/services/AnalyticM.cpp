/*
 * Turns game events into JSON lines in the analytics log. Calls such as LvStart or LvGoal read the
 * level, lives and saved data from their managers and build one or two events; sdk and engineEvent
 * choose the stream, and send writes the line. Only sdk lines carry the user id. initedSton should
 * come first, since it sets the post address and reads that id; Update then polls the log and
 * OnAppQuit flushes it.
 */
#include "game/services/AnalyticM.h"

#include "engine/app/Trace.h"
#include "engine/platform/AnalyticsLog.h"
#include "engine/time/Time.h"
#include "game/core/GLevelM.h"
#include "game/persistence/LifeM.h"
#include "game/persistence/PrefsM.h"
#include "game/services/ServiceUrls.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
const bool s_registered = engine::RegisterComponent<AnalyticM>("AnalyticM");

std::string CurLvID() {
    const GLevelM* g = GLevelM::ST();
    return g ? g->CurLvID() : std::string();
}

// 0 stands both for level index 0 and for a missing level manager.
int CurIdx() {
    const GLevelM* g = GLevelM::ST();
    return g ? g->CurLvIdx() : 0;
}

std::string EngineLvName() {
    return "LvID_" + CurLvID();
}

// Uses find, so asking about a level without a record does not create one. The pointer leads into
// the saved data: use it at once, do not store it.
const LvData* CurLvData() {
    PrefsM* p = PrefsM::ST();
    if (!p || !p->Dat) return nullptr;
    auto it = p->Dat->cmn.LvDic.find(CurLvID());
    return it == p->Dat->cmn.LvDic.end() ? nullptr : &it->second;
}
} // namespace

// Index 3, id "a" and description "b" give "Lv3_a_b"; without a level manager makeLvName yields
// "Lv3__".
std::string AnalyticM::MakeLvName(int lvIdx, const std::string& id, const std::string& description) {
    return "Lv" + std::to_string(lvIdx) + "_" + id + "_" + description;
}

std::string AnalyticM::makeLvName(int lvIdx) {
    GLevelM* g = GLevelM::ST();
    if (!g) return MakeLvName(lvIdx, "", "");
    return MakeLvName(lvIdx, g->IdxToLvID(lvIdx), g->LvDescription(lvIdx));
}

void AnalyticM::initedSton() {
    engine::AnalyticsLog::SetPostUrl(ServiceUrls::AnalyticsUrl());
    // The desktop SDK has no dependencies to check: the check succeeds at once.
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) _userId = p->Dat->cmn.ID;
    // Sent after _userId is read, so the login line already carries the id when saved data is
    // loaded.
    sdk("login", Json::object());
}

void AnalyticM::Update() {
    engine::AnalyticsLog::Poll(engine::Time::RealtimeSinceStartup());
}

void AnalyticM::OnAppQuit() {
    engine::AnalyticsLog::Flush();
}

void AnalyticM::send(const char* service, const std::string& event, Json params, bool withUser) {
    Json line = Json::object();
    line["time"] = engine::AnalyticsLog::UtcNowText();
    line["service"] = service;
    line["event"] = event;
    if (withUser && !_userId.empty()) line["user"] = _userId;
    line["params"] = std::move(params);
    // An indent of -1 writes no line breaks, which keeps each event on one line. The replace
    // handler substitutes invalid UTF-8 in a name instead of throwing.
    engine::AnalyticsLog::Append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
    engine::Trace::Emit("analytics", event);
}

void AnalyticM::sdk(const std::string& event, Json params) {
    send("sdk", event, std::move(params), true);
}

void AnalyticM::engineEvent(const std::string& event, Json params) {
    send("engine", event, std::move(params), false);
}

void AnalyticM::LvLoad(int lvIdx) {
    ++lvLoadCnt;
    sdk("screen_view", {{"screen_name", makeLvName(lvIdx)}, {"screen_class", "level"}});
}

void AnalyticM::LvStart() {
    ++lvStartCnt;
    const int idx = CurIdx();
    sdk("level_start", {{"level_name", makeLvName(idx)}, {"level", idx}});
    engineEvent("level_start", {{"level_name", EngineLvName()}, {"level_index", idx}});
}

void AnalyticM::Dead(float posX, float posZ, float lifeTime) {
    (void)posX, (void)posZ, (void)lifeTime;
    ++deadCnt;
    const int idx = CurIdx();
    sdk("level_end", {{"level_name", makeLvName(idx)}, {"level", idx}});
    engineEvent("level_fail", {{"level_name", EngineLvName()}, {"level_index", idx}});
    const LifeM* l = LifeM::ST();
    // Reads the count as it stands at the call, so the last death adds game_over only if its life
    // has already been taken off. Without a life manager none is sent.
    if (l && l->LifeCnt() <= 0)
        engineEvent("game_over", {{"level_index", idx}, {"level_name", EngineLvName()}});
}

void AnalyticM::LvGoal() {
    ++lvGoalCnt;
    const int idx = CurIdx();
    sdk("level_complete", {{"level_name", makeLvName(idx)}, {"level", idx}});
    const GLevelM* g = GLevelM::ST();
    const LifeM* life = LifeM::ST();
    const PrefsM* p = PrefsM::ST();
    const LvData* lv = CurLvData();
    // A missing manager or level record gives 0 or false, so "custom" has the same keys each time.
    Json goal = Json::object();
    goal["unlock_cnt"] = g ? g->UnlockedCnt() : 0;
    goal["life"] = life ? life->LifeCnt() : 0;
    goal["gem"] = p && p->Dat ? p->Dat->dvc.GemCnt : 0;
    goal["play"] = lv ? lv->PT : 0;
    goal["goal"] = lv ? lv->GT : 0;
    goal["not_dead"] = lv && lv->ND != 0;
    goal["all_gems"] = lv && lv->AG != 0;
    engineEvent("level_complete", {{"level_name", EngineLvName()}, {"level_index", idx}, {"custom", goal}});
}

void AnalyticM::LvLastGoal() {
    ++lvLastGoalCnt;
    const PrefsM* p = PrefsM::ST();
    sdk("lv_last_clear", {{"play_times", p && p->Dat ? p->Dat->dvc.LchCnt : 0}});
}

// The streams report different levels: going from 2 to 5, level_select names 5 with 2 as the
// current one, while level_skip names 2.
void AnalyticM::StageSelect(int curLvIdx, int nextLvIdx) {
    sdk("level_select", {{"level_name", makeLvName(nextLvIdx)}, {"current_level_id", makeLvName(curLvIdx)}});
    engineEvent("level_skip", {{"level_name", makeLvName(curLvIdx)}, {"level_index", curLvIdx}});
}

// Both streams get the outcome and the place, but only the engine line names the network.
void AnalyticM::RewardAdClose(bool isFinish, const std::string& network, const std::string& place) {
    sdk(isFinish ? "ad_reward_complete" : "ad_reward_skip", {{"place", place}});
    engineEvent(isFinish ? "ad_complete" : "ad_skip",
                {{"rewarded", true}, {"network", network}, {"placement", place}});
}

void AnalyticM::EarnLivesByReward() {
    sdk("earn_lives_by_ad_reward", {{"level_name", makeLvName(CurIdx())}});
}

void AnalyticM::UnlockStg(int targetLvIdx) {
    sdk("level_unlock_by_ad_reward",
        {{"level_name", makeLvName(targetLvIdx)}, {"current_level_id", makeLvName(CurIdx())}});
}
