/*
 * Turns the squared distance the goal item last measured in a physics step into tone volumes,
 * frame by frame, and dims the ball's bounce sound on the way in. Update owns the volumes until
 * the item reports its hit; from then on it returns early and HitWithBall's tweens own them. Those
 * tweens carry this component's instance id, by which OnDisable ends them.
 */
#include "game/gameplay/ItemGoalSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/tween/Tween.h"
#include "game/core/MathH.h"
#include "game/core/TwHelper.h"
#include "game/gameplay/BallBoundSound.h"
#include "game/gameplay/ItemGoalCtrler.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/services/SoundM.h"

#include <array>
#include <cmath>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {
const bool s_registered = RegisterComponent<ItemGoalSound>("ItemGoalSound");
} // namespace

void ItemGoalSound::Reflect(TypeBuilder<ItemGoalSound>& b) {
    b.Field("Volume", &ItemGoalSound::Volume);
    b.Field("Item", &ItemGoalSound::Item);
    b.Field("Asrc0", &ItemGoalSound::Asrc0);
    b.Field("Asrc1", &ItemGoalSound::Asrc1);
    b.Field("Asrc2", &ItemGoalSound::Asrc2);
}

// Looks the ball up again whenever the reference is empty, and refreshes the bounce sound only at
// that moment.
PlayerBallM* ItemGoalSound::ball() {
    if (!_ball) {
        _ball = PlayerBallM::ST();
        if (PlayerBallM* b = _ball.Get()) _ballSE = b->BoundSE;
    }
    return _ball.Get();
}

void ItemGoalSound::OnCreate() {
    ball();
    std::array<AudioSource*, 3> srcs{Asrc0.Get(), Asrc1.Get(), Asrc2.Get()};
    for (size_t i = 0; i < srcs.size(); ++i)
        if (srcs[i]) srcs[i]->pitch = PITCHES[i];
}

void ItemGoalSound::Update() {
    ItemGoalCtrler* item = Item.Get();
    PlayerBallM* b = ball();
    // Leaving early touches no source, so after the hit nothing here overwrites the fading
    // volumes.
    if (!item || !b || item->IsHitBall() || SoundM::VolSE() <= 0.0f || b->PresentVal() <= 0.0f) return;
    const float d2 = item->DistBallSqr();
    // Before the first measurement d2 is the largest float; its root is still finite, and every
    // band below takes its else branch.
    const float d = std::sqrt(d2);
    const std::array<AudioSource*, 3> srcs{Asrc0.Get(), Asrc1.Get(), Asrc2.Get()};
    const std::array<float, 3> bands{DIST_FAR, DIST_MID, DIST_NER};
    const std::array<float, 3> bandsSqr{DIST_SQR_FAR, DIST_SQR_MID, DIST_SQR_NER};
    BallBoundSound* bounce = _ballSE.Get();
    for (size_t i = 0; i < srcs.size(); ++i) {
        AudioSource* src = srcs[i];
        const bool nearest = i == 2;
        // With the ball 0.15 away the far tone has closeness 0.4 and the middle one about 0.17,
        // while the nearest, 0.12 wide, is stopped.
        if (d2 < bandsSqr[i]) {
            float closeness = (bands[i] - d) / bands[i]; // 0 at the band's edge, 1 at the item
            if (src) {
                if (!src->IsPlaying()) src->Play();
                src->volume = closeness * Volume * b->PresentVal();
            }
            // Bounces are silent once the ball is halfway in from the nearest band's edge.
            if (nearest && bounce)
                bounce->SetItemDistVol(MathH::LerpWithCrop(closeness, 0.0f, 0.5f, 1.0f, 0.0f));
        } else {
            if (src && src->IsPlaying()) src->Stop();
            if (nearest && bounce) bounce->SetItemDistVol(1.0f);
        }
    }
}

// Each fade starts from the volume its source has at that time. The sources play on at zero until
// OnDisable stops them.
void ItemGoalSound::HitWithBall() {
    if (SoundM::VolSE() <= 0.0f) return;
    for (AudioSource* src : {Asrc0.Get(), Asrc1.Get(), Asrc2.Get()}) {
        if (!src) continue;
        Ref<AudioSource> s = src;
        Tweens::To([s] { return s ? s->volume : 0.0f; },
                   [s](float v) {
                       if (s) s->volume = v;
                   },
                   0.0f, 0.9f)
            .SetTarget(src)
            .SetId(InstanceId())
            .SetLink(Handle());
    }
}

void ItemGoalSound::OnDisable() {
    TwHelper::AllKillByID(InstanceId());
    for (AudioSource* src : {Asrc0.Get(), Asrc1.Get(), Asrc2.Get()})
        if (src && src->IsPlaying()) src->Stop();
}
