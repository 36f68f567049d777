#pragma once
// Quality settings and the automatic quality check. This first form keeps the cancellers that hold the
// check back (the loading screen, the catalogue's start-up, the flush) and makes one choice: a software
// rasteriser (no GPU: every vertex is CPU time) draws the coarse ground mesh. The measurement and the
// quality table come with the quality system.

#include "game/core/StonBase.h"

#include <algorithm>
#include <vector>

class QualityM : public StonComponent<QualityM> {
public:
    void AddCanceller(const void* who) {
        if (std::find(_cancellers.begin(), _cancellers.end(), who) == _cancellers.end())
            _cancellers.push_back(who);
    }
    void RemCanceller(const void* who) { std::erase(_cancellers, who); }
    // Seconds for which the check stays suspended once the cancellers are gone.
    void SetCancelTimer(float seconds) { _cancelTimer = seconds; }
    bool IsCancelled() const { return !_cancellers.empty(); }

    static void Reflect(engine::TypeBuilder<QualityM>&) {}

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override {}

private:
    std::vector<const void*> _cancellers;
    float _cancelTimer = 0.0f;
};
