#pragma once
// A level: the root component of a level template, with the level's ground sculpt objects, markers and
// gimmicks below it. The catalogue (GLevelM) creates one level at a time under the level folder; LevelM
// then drives it through its whole life: set-up, forming of the stage, the goal item's and the ball's
// appearance, play, goal or death, and the flush into the next level, setting the game state at each step.
// Everything it schedules carries its own identity number as tween id, cancelled when it goes.

#include "engine/core/Reflect.h"
#include "engine/time/Routine.h"
#include "game/core/StonBase.h"

#include <string>

class MarkerFocus;
class MarkerRef;
class MatcapSettingForGnd;
class BGColorSetting;
class ItemGoalCtrler;
class PlayerBallM;

class LevelM : public engine::Component {
public:
    // Designer fields: level data.
    std::string Description = "解説";
    std::string _guid; // the level's stable ID (LvID): progress is keyed by it
    int GemCnt = 0;
    engine::Ref<MarkerFocus> markerFocusPoint; // camera target while the stage forms and during the flush
    engine::Ref<MarkerRef> markerGoalItem;     // where the goal item appears; none: no goal item
    engine::Ref<MarkerRef> markerPlayerBall;   // where the ball appears
    engine::TemplateRef TplGoalItem;
    float TimeDuringMakeLevel = 1.0f; // seconds the stage forms before the goal item appears
    float GroundHeight = 0.015f;      // base ground height; the flush melts toward the next level's
    float GroundMeltness = 0.36f;     // ground softness: the height field's blur spread
    float GndFriction = 1.0f;         // 0..1: ground friction factor for the ball
    engine::Ref<MatcapSettingForGnd> GroundTexSetting;
    engine::Ref<BGColorSetting> BGColor;

    // Whether the next level start is the first after launch or a forced change (slower camera move).
    static inline bool s_isFirstLv = true;
    // Whether a new level may begin forming its stage; held false by the catalogue's start-up.
    static inline bool s_CanMakeStage = true;

    const std::string& LvID() const { return _guid; }
    void SetLvID(std::string id) { _guid = std::move(id); }
    ItemGoalCtrler* GoalItem() const { return _goalItemC.Get(); }

    // The ball's death animation has ended: the ball appears again.
    void EndedDeadAnim();
    // Abandons this level at once and loads level index nextLv.
    void ForceEndLevelAndLoadNext(int nextLv);
    // The goal item's hit callback: the ball has reached it.
    void OnHitItemWithBall();

    // Friction of the ball's ground for a GndFriction value: 0 .. 0.082.
    static float FrictionFor(float gndFriction);

    void Start() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<LevelM>& b);

private:
    engine::Routine levelStart();
    engine::Routine ballAppear();
    void makeStage();
    void endedMakingStage();
    void appearItem();
    void onEndedAppearBall();
    void startGame();
    void onEndedGoalItemDive();
    void flushLevel();
    void onStartedMel(float meltTime, float flushTime);
    void onEndedFlush();

    engine::Ref<ItemGoalCtrler> _goalItemC;
    engine::Ref<PlayerBallM> _ballM;
};
