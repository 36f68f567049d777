#pragma once
// The background behind the world: a vertical two-colour gradient. Each level names its colours with a
// BGColorSetting; CamBG writes them into the background material ("_Top", "_Btm") at once or fades them
// in step with the level flush. Layering: game/rendering builds on game/core and the engine.

#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "game/core/StonBase.h"

#include <memory>

namespace engine {
class Material;
}

// A level's background colours. Only Top and Btm are read at run time; the other fields are the level
// designer's inputs from which they are chosen.
class BGColorSetting : public engine::Component {
public:
    engine::Color m_Top{202 / 255.0f, 202 / 255.0f, 225 / 255.0f, 1.0f};
    engine::Color m_Btm{212 / 255.0f, 207 / 255.0f, 203 / 255.0f, 1.0f};
    engine::Color m_TopColor{202 / 255.0f, 202 / 255.0f, 225 / 255.0f, 1.0f};
    engine::Color m_BtmColor{212 / 255.0f, 207 / 255.0f, 203 / 255.0f, 1.0f};
    engine::Color m_TintColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_Bright = 0.921f;
    float m_Hue = 0.0f;
    float m_Sat = 1.0f;

    const engine::Color& Top() const { return m_Top; }
    const engine::Color& Btm() const { return m_Btm; }

    static void Reflect(engine::TypeBuilder<BGColorSetting>& b);
};

class CamBG : public StonComponent<CamBG> {
public:
    engine::AssetRef CamBGMat; // the background material (colours "_Top" and "_Btm")

    // At once when no fade runs; a running fade toward other colours turns into a 1.5 s fade to these; a
    // fade already heading for these colours goes on.
    void SetColor(const BGColorSetting& s);
    // Fades to the setting over dur seconds after delay seconds (scaled game time, in-out-quad).
    void SetColorWithTween(const BGColorSetting& s, float dur, float delay);
    void StopTwAndSetCol(const BGColorSetting& s);
    void ForceClearTween();

    const engine::Color& CurTop() const { return _curTop; }
    const engine::Color& CurBtm() const { return _curBtm; }
    bool IsFading() const;

    static void Reflect(engine::TypeBuilder<CamBG>& b);

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override;

private:
    void writeMat();

    std::shared_ptr<engine::Material> _mat;
    engine::Color _curTop{202 / 255.0f, 202 / 255.0f, 225 / 255.0f, 1.0f};
    engine::Color _curBtm{212 / 255.0f, 207 / 255.0f, 203 / 255.0f, 1.0f};
    engine::Color _tarTop = _curTop;
    engine::Color _tarBtm = _curBtm;
};
