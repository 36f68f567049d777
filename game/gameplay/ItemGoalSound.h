#pragma once
// The goal item's approach sound: three looping tones (a base tone, a minor third and a minor seventh
// above it, two octaves down) that start one after another as the ball comes within DIST_FAR, DIST_MID and
// DIST_NER of the item, each louder the nearer the ball. The nearest band also fades the ball's bounce
// sound out. The tones' clips are set on the three sources in the item's template.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {
class AudioSource;
}
class BallBoundSound;
class ItemGoalCtrler;
class PlayerBallM;

class ItemGoalSound : public engine::Component {
public:
    static constexpr float DIST_FAR = 0.25f;
    static constexpr float DIST_MID = 0.18f;
    static constexpr float DIST_NER = 0.12f;
    static constexpr float DIST_SQR_FAR = DIST_FAR * DIST_FAR;
    static constexpr float DIST_SQR_MID = DIST_MID * DIST_MID;
    static constexpr float DIST_SQR_NER = DIST_NER * DIST_NER;
    // Playback rates of the three sources: 2^(-24/12), 2^(-21/12), 2^(-14/12).
    static constexpr float PITCHES[3] = {0.25f, 0.29730177f, 0.44544938f};

    float Volume = 0.17f; // of a tone with the ball at the item, 0..1
    engine::Ref<ItemGoalCtrler> Item;
    engine::Ref<engine::AudioSource> Asrc0; // band DIST_FAR
    engine::Ref<engine::AudioSource> Asrc1; // band DIST_MID
    engine::Ref<engine::AudioSource> Asrc2; // band DIST_NER

    // The ball has arrived: the tones fade out over 0.9 s.
    void HitWithBall();

    void OnCreate() override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ItemGoalSound>& b);

private:
    PlayerBallM* ball();

    engine::Ref<PlayerBallM> _ball;
    engine::Ref<BallBoundSound> _ballSE;
};
