/*
 * Each kind plugs into Phase through the same hooks: nomAction and revAction start it,
 * destroyOrLvClearOrRevert and endedPhByOther clean up, and IsAlone and FinishTime settle whether
 * it anchors its step. Kinds that act call endAction when done, kinds that steer call flow with a
 * step and a direction, and a few stay passive until something else moves the group. Timed waits
 * kill their pending call in both cleanup hooks, while kinds with a delayed action leave
 * endedPhByOther empty and kill it only in destroyOrLvClearOrRevert. Kinds that register a
 * callback have an unsubscribe method that must undo exactly that registration.
 */
#pragma once
// The phase kinds level designers stack on gimmick objects: waiting, flow control (checks, branches,
// jumps, reversal), passing between groups, and acting on objects, the camera and sound. Every delayed call
// a kind makes is tagged with its instance id and counts game time. The two kinds that animate transforms
// are in PHTween.h.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/core/GmStateM.h"
#include "game/scripting/Phase.h"

#include <cstdint>

class MarkerFocus;

namespace GOAP {

// A forward declaration is enough for the references below; the code that calls into the switch
// includes its header.
class Switch;

// A note for designers that takes no part in the flow: IsComment makes IsRunnable false, and the
// hooks are empty.
class PHComment : public Phase {
public:
    std::string DefaultMemo() const override { return "・・・・・・・・ 初期位置"; }
    bool IsAlone() const override { return true; }
    bool IsComment() const override { return true; }

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override {}
    void revAction() override {}
    void endedPhByOther() override {}
};

// Holds its step for _delay seconds. It isn't alone, so next to a longer phase it doesn't decide
// when the step ends; FinishTime stays the inherited _delay.
class PHWait : public Phase {
public:
    std::string DefaultMemo() const override { return "待機"; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }

protected:
    // Gives this kind a wait of 1 s on reset, where a phase otherwise starts with a delay of 0.
    void reset() override { _delay = 1.0f; }
    void setup() override {}
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override { kill(); }

private:
    void common();
};

// Waits for a random time on a grid of m_pitch. The length is only known once drawn, so FinishTime
// can't rank it among the other phases and IsAlone makes it the anchor instead.
class PHWaitRandom : public Phase {
public:
    float m_pitch = 0.5f; // step of the wait, seconds
    float m_min = 1.0f;   // shortest wait
    float m_max = 3.5f;   // bound of the wait: never reached

    std::string DefaultMemo() const override { return "ランダム時間待つ"; }
    bool IsAlone() const override { return true; }
    // The wait for a draw k (0 <= k < floor((max - min) / pitch)).
    float WaitFor(int k) const { return m_pitch * static_cast<float>(k) + m_min; }
    // With the defaults (3.5 - 1.0) / 0.5 = 5, so k runs from 0 to 4 and the waits are 1.0, 1.5,
    // 2.0, 2.5 and 3.0 s.
    int DrawBound() const;

    static void Reflect(engine::TypeBuilder<PHWaitRandom>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override { kill(); }

private:
    void common();
};

// Holds the group until the game state equals _state, then moves it forward whichever way it came.
// It makes no delayed calls, so both cleanup hooks only have a callback to remove.
class PHWaitGmState : public Phase {
public:
    GmState _state = GmState::MakingStage;

    std::string DefaultMemo() const override { return "ステージ構築開始まで待機"; }
    bool IsAlone() const override { return true; }
    bool CanGrpAlone() const override { return true; }

    static void Reflect(engine::TypeBuilder<PHWaitGmState>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { unsubscribe(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override { unsubscribe(); }

private:
    void common();
    void onChanged(GmState cur, GmState pre);
    void unsubscribe();
};

// Stops the group: it anchors the step but calls neither endAction nor flow. The group stays until
// another phase of the same step calls flow or the group is reverted.
class PHFreeze : public Phase {
public:
    std::string DefaultMemo() const override { return "停止"; }
    bool IsAlone() const override { return true; }

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override {}
    void revAction() override {}
    void endedPhByOther() override {}
};

// Lets the group pass forward only while a switch is on. While it is off, the group either waits
// for it or turns back, as _isWait says. Without a switch the group stays here.
class PHCheckSW : public Phase {
public:
    engine::Ref<Switch> _sw;
    bool _isWait = true; // while off: wait for the switch (true) or go back a step (false)

    std::string DefaultMemo() const override { return "SWチェック : "; }
    bool IsAlone() const override { return true; }

    static void Reflect(engine::TypeBuilder<PHCheckSW>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { unsubscribe(); }
    void nomAction() override { startCheck(); }
    void revAction() override { startCheck(); }
    void endedPhByOther() override { unsubscribe(); }

private:
    void startCheck();
    void onTurn(bool on);
    void unsubscribe();
    // The switch that holds the callback now, null when none does. Kept apart from _sw so that the
    // removal reaches the right switch even if _sw has been changed since.
    engine::Ref<Switch> _subscribed;
};

// Picks one of four moves by the state of a switch, with a separate choice for on and off. The
// direction of entry makes no difference, as both actions call act.
class PHDivide : public Phase {
public:
    enum class ActTyp : int32_t { Wait = 0, FlowUp = 1, FlowDown = 2, Jump = 3 };
    engine::Ref<Switch> _sw;
    // With these two defaults the phase waits while the switch is off and goes forward once it is
    // on.
    ActTyp _offAct = ActTyp::Wait;
    ActTyp _onAct = ActTyp::FlowDown;
    // Read only when the matching action is Jump; an unset one ends the group.
    engine::Ref<Phase> _offJmpPh, _onJmpPh;
    bool _offJmpUp = false, _onJmpUp = false; // direction after a jump: true = reverse

    std::string DefaultMemo() const override { return "分岐 "; }
    bool IsAlone() const override { return true; }
    bool CanGrpAlone() const override { return true; }

    static void Reflect(engine::TypeBuilder<PHDivide>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { unsubscribe(); }
    void nomAction() override { act(); }
    void revAction() override { act(); }
    void endedPhByOther() override { unsubscribe(); }

private:
    void act();
    void onTurn(bool on);
    void unsubscribe();
    // The switch that holds the callback, as in PHCheckSW; null outside a wait.
    engine::Ref<Switch> _subscribed;
};

// Turns the group round. Entered forward at step 3 it goes to step 2 in reverse; entered in
// reverse at step 3 it goes to step 4 forward.
class PHInverse : public Phase {
public:
    std::string DefaultMemo() const override { return "戻る"; }
    bool IsAlone() const override { return true; }

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override { flow(_phIdx - 1, true, false); }
    void revAction() override { flow(_phIdx + 1, false, false); }
    void endedPhByOther() override {}
};

// Sends the group to the step of another phase. Only that phase's step number counts, not its
// group.
class PHJump : public Phase {
public:
    engine::Ref<Phase> _jmpPh; // its step is the jump target; none ends the group
    bool _isUp = false;        // direction after the jump: true = reverse

    std::string DefaultMemo() const override { return "ジャンプ"; }
    bool IsAlone() const override { return true; }
    // The point where PHJumpTimes puts its count in front of the jump; both actions go through it.
    virtual void jump();

    // Relies on groups having fewer steps than this: flow then finds the step outside the range
    // and ends the group.
    static constexpr int NO_TARGET_STEP = 999;

    static void Reflect(engine::TypeBuilder<PHJump>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override { jump(); }
    void revAction() override { jump(); }
    void endedPhByOther() override {}
    // The jump without conditions. Kept out of the virtual jump so that an override can decide
    // first and then call this.
    void jumpNow();
};

// A jump that depends on how often the group has passed here. A pass without a jump goes through
// endAction, so the group carries on in the direction it was travelling.
class PHJumpTimes : public PHJump {
public:
    // だけ: jump only the first n times; 無視: ignore the first n times, then jump every time.
    enum class BaseTyp : int32_t { だけ = 0, 無視 = 1 };
    // At 0, だけ doesn't jump at all and 無視 jumps on every pass.
    int m_cnt = 0;
    BaseTyp m_baseTyp = BaseTyp::だけ;
    // Goes up on every pass, including those that end without a jump.
    int _cnt = 0; // jumps counted so far

    std::string DefaultMemo() const override { return "指定回数ジャンプ"; }
    void jump() override;
    void ResetCnt() { _cnt = 0; }

    static void Reflect(engine::TypeBuilder<PHJumpTimes>& b);

protected:
    // A reverted group starts counting from 0 again.
    void destroyOrLvClearOrRevert() override { _cnt = 0; }
};

// Sets the counters of the PHJumpTimes phases in its group back to 0 and ends, so that a counted
// loop can run again without reverting the group.
class PHJumpTimesReset : public Phase {
public:
    std::string DefaultMemo() const override { return "同フェーズ内のジャンプカウントをリセット"; }
    bool IsAlone() const override { return true; }
    virtual void common();

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override {}
};

// Sender and receiver refer to each other, so one of them has to be declared ahead.
class PHPassReceiver;

// Tells phases in other groups that this group has come by, then goes on in the direction it was
// travelling. It doesn't wait for the receivers' groups.
class PHPassSender : public Phase {
public:
    // An entry takes effect only if that receiver also names this phase in its _sender; the link
    // has to be set on both sides.
    std::vector<engine::Ref<PHPassReceiver>> RxList;

    std::string DefaultMemo() const override { return "他のグループに通過を知らせる"; }
    bool IsAlone() const override { return true; }
    virtual void propagate();

    static void Reflect(engine::TypeBuilder<PHPassSender>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override {
        // The receivers' groups move first. Should one of them lead back and move this group as
        // well, the flow below is ignored, because this step is no longer the current one.
        propagate();
        flow(_phIdx + 1, false, false);
    }
    void revAction() override {
        propagate();
        flow(_phIdx - 1, true, false);
    }
    void endedPhByOther() override {}
};

// Differs from its base only in the choice of whom to tell; the flow that follows is inherited.
class PHPassRandomSender : public PHPassSender {
public:
    std::string DefaultMemo() const override { return "ランダムに他のグループに通過を知らせる"; }
    void propagate() override;
};

// Holds its group until the linked sender passes. Its own actions are empty, so nothing happens on
// entry; Receive is what moves the group.
class PHPassReceiver : public Phase {
public:
    engine::Ref<PHPassSender> _sender; // the only sender it listens to
    bool _isUp = false;                // direction to flow when told: true = reverse

    std::string DefaultMemo() const override { return "他グループ内での通過を知らせてもらう"; }
    bool IsAlone() const override { return true; }
    bool CanGrpAlone() const override { return true; }
    // An unset _sender matches a null p, so callers have to pass a real sender.
    bool IsJointed(const PHPassSender* p) const { return _sender.Get() == p; }
    // Works only while this step is current: a pass that comes earlier isn't remembered, and the
    // group then waits for the next one.
    void Receive(PHPassSender* p);

    static void Reflect(engine::TypeBuilder<PHPassReceiver>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override {}
    void revAction() override {}
    void endedPhByOther() override {}
};

// Moves the camera from the ball to a marker and, if wanted, back later. With the defaults the
// change comes at 0 s, the phase ends at 2 s, the return starts at 7 s and takes 1 s.
class PHFocus : public Phase {
public:
    engine::Ref<MarkerFocus> _fcus;
    float _dur = 2.0f;    // the camera's move, seconds
    bool _restore = true; // give the focus back to the ball later
    float _rWait = 7.0f;  // seconds after the change before giving it back
    float _rDur = 1.0f;   // the move back, seconds
    // True from the change until the focus changes again or the phase is cleaned up; returnFocus
    // does nothing without it.
    bool _isValidRestore = false;

    std::string DefaultMemo() const override { return "フォーカスターゲット変更"; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }
    // Leaves out the wait and the move back: these run on after the step has ended.
    float FinishTime() const override { return _delay + _dur; }

    static void Reflect(engine::TypeBuilder<PHFocus>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override;
    void nomAction() override { common(); }
    void revAction() override { common(); }
    // Has to leave the pending calls alone, or a step ended by another phase would lose the
    // camera's return.
    void endedPhByOther() override {}

private:
    void common();
    void changeFocus();
    void returnFocus();
    void onChangedFocus();
    void unsubscribe();
    // Whether onChangedFocus is registered with the camera; makes a second unsubscribe do nothing.
    bool _subscribed = false;
};

// Puts a new copy of m_source beside it at each entry, in either direction. Earlier copies are not
// removed, neither here nor on a revert.
class PHInstance : public Phase {
public:
    engine::Ref<engine::GameObject> m_source; // copied under its own parent

    std::string DefaultMemo() const override { return "インスタンス作成"; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }
    // The latest copy made (none before the first).
    engine::GameObject* LastCopy() const { return _last.Get(); }

    static void Reflect(engine::TypeBuilder<PHInstance>& b);

protected:
    void reset() override {}
    void setup() override {}
    // Drops a copy that is still waiting for its delay; one already made stays.
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override {}

private:
    void common();
    // Replaced at each copy, so it leads only to the newest one.
    engine::Ref<engine::GameObject> _last;
};

// Creates an object from a template at a marker. Without a template or a marker it does nothing
// and doesn't end.
class PHTpl : public Phase {
public:
    // Chooses the loader call: Game makes an object with the marker's rotation, Sculpt an overlay
    // object without it. The position is converted in the same way for both.
    enum class Space : int32_t { Game = 0, Sculpt = 1 };
    engine::TemplateRef m_tpl;
    engine::Ref<engine::Transform> m_pos; // marker: position, and rotation in game space
    Space m_space = Space::Game;
    bool m_isLand = false; // put it on the ground
    float m_landH = 0.0f;  // height above the ground when landing

    std::string DefaultMemo() const override { return "テンプレートからオブジェクトを読み込む"; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }

    static void Reflect(engine::TypeBuilder<PHTpl>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override {}

private:
    void common();
};

// Switches an object on or off, or destroys it. In reverse the first two swap: Deactive hides the
// target on the way forward and shows it again on the way back.
class PHObj : public Phase {
public:
    enum class AT : int32_t { Active = 0, Deactive = 1, Destroy = 2 };
    engine::Ref<engine::GameObject> _tarObj;
    AT _act = AT::Deactive;

    std::string DefaultMemo() const override { return "アクティブ化 非アクティブ化 破棄"; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }

    static void Reflect(engine::TypeBuilder<PHObj>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(false); }
    void revAction() override { common(true); }
    void endedPhByOther() override {}

private:
    void common(bool rev);
};

// Turns an object by a random multiple of m_unit. Reverse entry draws again as well, so it doesn't
// undo the earlier turn.
class PHRandRot : public Phase {
public:
    enum class Axis : int32_t { X = 0, Y = 1, Z = 2 };
    enum class Type : int32_t { Set = 0, Add = 1 };
    engine::Ref<engine::Transform> m_tarTra;
    float m_unit = 45.0f; // angle step, degrees
    float m_min = -180.0f;
    float m_max = 180.0f; // bound: never drawn
    Axis m_axis = Axis::Y;
    Type m_typ = Type::Set;

    std::string DefaultMemo() const override { return ""; }
    bool IsAlone() const override { return false; }
    // The turn is done on entry, so _delay must not make this phase the anchor over one that
    // really takes time.
    float FinishTime() const override { return 0.0f; }
    // With the defaults k = 3 gives 45 * 3 - 180 = -45 degrees.
    float AngleFor(int k) const { return m_unit * static_cast<float>(k) + m_min; }
    // With the defaults 360 / 45 = 8, so k runs from 0 to 7 and the angles from -180 to 135; 180
    // would be the same turn as -180.
    int DrawBound() const;

    static void Reflect(engine::TypeBuilder<PHRandRot>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override {}
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override {}

private:
    void common();
};

// Plays a cue once after the delay and ends right after starting it, so the group doesn't wait for
// the sound to finish.
class PHSound : public Phase {
public:
    std::string m_aucon = "SE_PlayingSwOn"; // cue name
    // May be left empty: the ball's position is used then, or the origin if the ball can't serve.
    engine::Ref<engine::Transform> m_pos;   // where it plays
    float m_vol = 1.0f;
    float m_pitch = 1.0f;

    std::string DefaultMemo() const override { return "サウンド鳴らす"; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }

    static void Reflect(engine::TypeBuilder<PHSound>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override {}

private:
    void common();
};

} // namespace GOAP
