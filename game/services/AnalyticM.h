#pragma once
// Analytics of the player's progress, reported to two services: the analytics SDK ("sdk": predefined and
// free-form events with parameters, a user id and the current screen) and the engine's analytics ("engine":
// standard game events with optional extra fields). On desktop both go to the analytics log (one JSON line
// per event and service: UTC time, service, event, parameters; engine/platform/AnalyticsLog), which writes
// them to the data folder and posts them when an address is set. Every event is traced "analytics <event>".
//
// Level names: "Lv<index>_<identifier>_<description>" for the SDK, "LvID_<identifier>" for the engine.

#include "game/core/StonBase.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

class AnalyticM : public StonComponent<AnalyticM> {
public:
    void LvLoad(int lvIdx);
    void LvStart();
    // Where the ball died (game space) and how long it had lived, seconds: accepted, not sent.
    void Dead(float posX, float posZ, float lifeTime);
    void LvGoal();
    void LvLastGoal();
    void StageSelect(int curLvIdx, int nextLvIdx);
    void RewardAdClose(bool isFinish, const std::string& network, const std::string& place);
    void EarnLivesByReward();
    void UnlockStg(int targetLvIdx);

    // "Lv" + index + "_" + identifier + "_" + description of the level at lvIdx.
    static std::string makeLvName(int lvIdx);
    static std::string MakeLvName(int lvIdx, const std::string& id, const std::string& description);

    // Events sent since start, by operation.
    int lvLoadCnt = 0, lvStartCnt = 0, lvGoalCnt = 0, lvLastGoalCnt = 0, deadCnt = 0;

    void Update() override;
    void OnAppQuit() override;
    static void Reflect(engine::TypeBuilder<AnalyticM>&) {}

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override {}

private:
    // One event of the SDK or the engine's analytics, with its parameters (a JSON object).
    void sdk(const std::string& event, nlohmann::ordered_json params);
    void engineEvent(const std::string& event, nlohmann::ordered_json params);
    void send(const char* service, const std::string& event, nlohmann::ordered_json params, bool withUser);

    std::string _userId; // the SDK's user id once its dependency check succeeded
};
