#pragma once
// Interstitial ads. No ad network is linked in this build: ads can never be used, and a request is
// counted and dropped. Layering: game/ads builds on game/core and game/services.

#include "game/core/StonBase.h"

class AdIStitialM : public StonComponent<AdIStitialM> {
public:
    void Init() {}
    bool CanUseAd() const { return false; }
    void RequestIStitialAd() { ++_requestCnt; }
    int RequestCount() const { return _requestCnt; }
    // Holds interstitials back for sec seconds (a prompt is on screen); the longest hold counts.
    void EscapeWhile(float sec) { _escapeSec = sec > _escapeSec ? sec : _escapeSec; }
    float EscapeSec() const { return _escapeSec; }

    static void Reflect(engine::TypeBuilder<AdIStitialM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    int _requestCnt = 0;
    float _escapeSec = 0.0f;
};
