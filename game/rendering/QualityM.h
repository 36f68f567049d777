#pragma once
// Quality settings and the automatic quality check. This first form keeps the cancellers that hold the
// check back (the loading screen, the catalogue's start-up, the flush) and makes one choice: a software
// rasteriser (no GPU: every vertex is CPU time) draws the coarse ground mesh. The measurement and the
// quality table come with the quality system.

#include "engine/core/Object.h"
#include "game/core/StonBase.h"

#include <algorithm>
#include <vector>

class QualityM : public StonComponent<QualityM> {
public:
    // A canceller is held by handle: one destroyed without removing itself no longer holds the check back.
    void AddCanceller(const engine::Object* who) {
        const engine::ObjectHandle h = who->Handle();
        if (std::find(_cancellers.begin(), _cancellers.end(), h) == _cancellers.end())
            _cancellers.push_back(h);
    }
    void RemCanceller(const engine::Object* who) { std::erase(_cancellers, who->Handle()); }
    // Seconds for which the check stays suspended once the cancellers are gone.
    void SetCancelTimer(float seconds) { _cancelTimer = seconds; }
    bool IsCancelled() const {
        return std::any_of(_cancellers.begin(), _cancellers.end(),
                           [](engine::ObjectHandle h) { return h.Alive(); });
    }

    static void Reflect(engine::TypeBuilder<QualityM>&) {}

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override {}

private:
    std::vector<engine::ObjectHandle> _cancellers;
    float _cancelTimer = 0.0f;
};
