/*
 * Start builds one instance and OnOffParticle switches it; _isOn carries a choice made before
 * Start over to the new instance.
 */
#include "game/core/ParticleFireflyLoader.h"

#include "engine/core/Template.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<ParticleFireflyLoader>("ParticleFireflyLoader");
} // namespace

void ParticleFireflyLoader::Start() {
    if (FireflyParticle.Empty() || _ins.Get()) return;
    GameObject* top = gameObject();
    while (top->Parent()) top = top->Parent();
    // The result may be null, hence the check before it is switched.
    _ins = Templates::Instantiate(FireflyParticle, top);
    if (GameObject* g = _ins.Get()) g->SetActive(_isOn);
}

void ParticleFireflyLoader::OnOffParticle(bool isOn) {
    _isOn = isOn;
    if (GameObject* g = _ins.Get()) g->SetActive(isOn);
}
