#pragma once
// The ambient firefly particles: made once, on the loader's first frame, under the topmost ancestor of its
// object, and shown or hidden by the quality settings.

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

class ParticleFireflyLoader : public StonComponent<ParticleFireflyLoader> {
public:
    engine::TemplateRef FireflyParticle;

    void Start() override;
    // Shows or hides the fireflies (before they exist, decides how they start).
    void OnOffParticle(bool isOn);
    bool IsOn() const { return _isOn; }
    engine::GameObject* Fireflies() const { return _ins.Get(); }

    static void Reflect(engine::TypeBuilder<ParticleFireflyLoader>& b) {
        b.Field("FireflyParticle", &ParticleFireflyLoader::FireflyParticle);
    }

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    bool _isOn = true;
    engine::Ref<engine::GameObject> _ins;
};
