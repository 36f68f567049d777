#include "game/services/HapticM.h"

#include <algorithm>

namespace {
void push(std::vector<std::string>& log, std::string line) {
    if (log.size() >= 1024) log.erase(log.begin(), log.begin() + 512);
    log.push_back(std::move(line));
}
} // namespace

void HapticM::gm(const char* kind, float) {
    if (ExistCanceller()) return;
    push(s_log, std::string("gm ") + kind);
}

void HapticM::ui(const char* kind, float) {
    push(s_log, std::string("ui ") + kind);
}

void HapticM::impactPw(float pw) {
    if (pw < 0.001f || ExistCanceller()) return;
    std::string line = "pw ";
    line += std::to_string(pw);
    push(s_log, std::move(line));
}

void HapticM::AddCanceller(const engine::Object* c) {
    const engine::ObjectHandle h = c->Handle();
    if (std::find(s_cList.begin(), s_cList.end(), h) == s_cList.end()) s_cList.push_back(h);
}

void HapticM::RemCanceller(const engine::Object* c) {
    std::erase(s_cList, c->Handle());
}

bool HapticM::ExistCanceller() {
    std::erase_if(s_cList, [](engine::ObjectHandle h) { return !h.Alive(); });
    return !s_cList.empty();
}

void HapticM::ResetStatics() {
    s_cList.clear();
    s_log.clear();
}
