#pragma once
// Keeps the one matcap texture the ground samples ("_GndMatcap") and sets a level's look at once, or
// cross-fades to it while a level is flushed.

#include "game/core/StonBase.h"

#include <memory>

namespace engine {
class RenderTarget;
}
class MatcapSetting;
class MatcapSettingForGnd;

class GndMatcapM : public StonComponent<GndMatcapM> {
public:
    static constexpr int TEX_SIZE = 128;

    using RT = std::shared_ptr<engine::RenderTarget>;

    // The texture the ground's material samples; made with this component and published to every shader.
    RT GndMatcapRT;

    // Draws s unless it equals the look last asked for.
    void SetMatCap(const MatcapSetting& s);
    // Stops a running cross-fade and draws s at once.
    void SetMatCapForce(const MatcapSetting& s);
    // Cross-fades from the current look to s over dur seconds after delay seconds (scaled game time).
    void SetMatCapWithTween(const MatcapSetting& s, float dur, float delay);
    // Stops a cross-fade and forgets the look, so that the next SetMatCap always draws.
    void ForceClearTween();
    // The look last asked for.
    const MatcapSettingForGnd* TarStg() const { return _tarStg.Get(); }

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override;

private:
    RT MakeTarget(const char* name) const;

    RT rt_texStart;
    RT rt_texTarget;
    engine::Ref<MatcapSettingForGnd> _tarStg;
};
