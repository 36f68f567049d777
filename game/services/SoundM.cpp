#include "game/services/SoundM.h"

#include "engine/app/Trace.h"

namespace Ruvo::Sound {

namespace {
const bool s_registered = engine::RegisterComponent<SoundM>("SoundM");
}

void SoundM::Reflect(engine::TypeBuilder<SoundM>&) {}

void AuCon::PlaySE(SEType typ, glm::vec3 pos, float vol, float pit, float delay) {
    SoundM::Record({_name, typ, pos, vol, pit, delay});
}

Ruvo::Sound::AuCon* SoundM::AuCon(const std::string& name) {
    auto& slot = s_auDic[name];
    if (!slot) slot = std::make_unique<Ruvo::Sound::AuCon>(name);
    return slot.get();
}

int SoundM::CountOf(const std::string& name) {
    int n = 0;
    for (const Played& p : s_log) n += p.name == name ? 1 : 0;
    return n;
}

void SoundM::Record(Played p) {
    engine::Trace::Emit("se", p.name);
    // Keep the log bounded in long runs: tests look at recent plays only.
    if (s_log.size() >= 4096) s_log.erase(s_log.begin(), s_log.begin() + 2048);
    s_log.push_back(std::move(p));
}

} // namespace Ruvo::Sound
