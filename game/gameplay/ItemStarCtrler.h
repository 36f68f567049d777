#pragma once
// A star: released where the ball collected a gem, it drifts up with a random push, turns and homes in on
// the goal item, which flashes when it arrives and counts it toward the level's award. When the level
// reaches Goal every star still in flight is collected at once. Stars hurry while the ball is near the goal.
// Positions are game space (the main scene's world frame); velocities are displacements per 1/60 s.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/GmStateM.h"

class ItemGoalCtrler;

class ItemStarCtrler : public engine::Component {
public:
    engine::TemplateRef PtclHit;   // the flash where the star arrives
    float UpPow = 0.006f;          // the initial push up (times 0.01)...
    float UpPowRand = 0.002f;      // ...plus a random part of up to this
    float UpTimeMin = 0.9f;        // seconds: the push starts turning into the pull...
    float UpTimeMax = 2.0f;        // ...and is all pull from here
    float UpTimeRand = 0.2f;       // random delay added to both
    float ToGoalPowFur = 0.0003f;  // pull per 1/60 s when FarDistance or further away...
    float ToGoalPowNear = 0.0005f; // ...and when NearDistance or closer
    float FarDistance = 2.0f;
    float NearDistance = 0.025f;
    float HitDistance = 0.025f; // arrives within this distance of the goal item
    float VeloReduce = 0.96f;   // velocity kept per 1/60 s
    float SizeMin = 0.4f;       // the twinkle: scale picked in SizeMin..SizeMax every frame
    float SizeMax = 0.9f;

    bool IsAlive() const { return _isAlive; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<ItemStarCtrler>& b);

private:
    void onStateChanged(GmState cur, GmState pre);
    // Arrival at the goal item: the flash at pos turned to look along dir, the item's reaction, gone.
    void arrive(glm::vec3 pos, glm::vec3 dir);

    engine::Ref<ItemGoalCtrler> _goalItem;
    glm::vec3 _velocity{0.0f};
    glm::vec3 _veloUp{0.0f};
    float _dF = 0.0f, _dN = 0.0f, _dH = 0.0f;
    float _time = 0.0f;
    float _upTimeMin = 0.0f, _upTimeMax = 0.0f;
    bool _isAlive = false;
    glm::vec3 _testPos{0.0f};
};
