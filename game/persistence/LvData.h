#pragma once
// One level's record in the save data: its place in the level order, its identifier and its counters.
// A level is unlocked when its record exists and cleared when GT > 0.

#include <string>

struct LvData {
    int LV = 0;     // position in the level order; recomputed at every load by the level catalogue
    std::string ID; // the level identifier (its GUID text)
    int PT = 0;     // times the level was started
    int GT = 0;     // times the level was cleared
    int ND = 0;     // 1 once cleared without the ball dying during that attempt
    int AG = 0;     // 1 once all gems were collected in an attempt that was cleared

    LvData() = default;
    LvData(std::string id, int idx) : LV(idx), ID(std::move(id)) {}

    int PlayCnt() const { return PT; }
    void SetPlayCnt(int v) { PT = v; }
    int GoalCnt() const { return GT; }
    void SetGoalCnt(int v) { GT = v; }
    int NotDaed() const { return ND; }
    void SetNotDaed(int v) { ND = v; }
    int AllGems() const { return AG; }
    void SetAllGems(int v) { AG = v; }

    // Each counter becomes the larger of the two.
    void Merge(const LvData& o);
    // "{Idx:3 ID:9f0c... PT:2 GT:1 ND:0 AG:0}", for logs.
    std::string ToString() const;

    template <class B>
    static void Reflect(B& b) {
        b.Field("LV", &LvData::LV);
        b.Field("ID", &LvData::ID);
        b.Field("PT", &LvData::PT);
        b.Field("GT", &LvData::GT);
        b.Field("ND", &LvData::ND);
        b.Field("AG", &LvData::AG);
    }
};
