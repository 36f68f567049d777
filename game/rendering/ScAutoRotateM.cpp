/*
 * Keeps a list of the components that want rotation held, and writes the platform's four
 * autorotate flags when that list gets its first entry or is empty after a removal. Destroyed
 * components are pruned at the start of each request, so one that never removed itself does not
 * keep the lock past the next removal.
 */
#include "game/rendering/ScAutoRotateM.h"

#include "engine/platform/Application.h"
#include "game/core/SettingForWholeGame.h"

#include <algorithm>
#include <cassert>

using engine::Screen;

void ScAutoRotateM::Prune() {
    std::erase_if(_rList, [](const engine::Ref<engine::Component>& r) { return !r; });
}

void ScAutoRotateM::AddLockRequest(engine::Component* c) {
    assert(c && "a rotation lock is held by a component: pass the one that will remove it");
    Prune();
    // The screen is read only while the list is empty, so later requests keep the orientation the
    // first one fixed; the check has to precede the push.
    if (_rList.empty()) Lock();
    if (std::find(_rList.begin(), _rList.end(), c) == _rList.end()) _rList.push_back(c);
}

void ScAutoRotateM::RemLockRequest(engine::Component* c) {
    Prune();
    std::erase_if(_rList, [c](const engine::Ref<engine::Component>& r) { return r.Get() == c; });
    if (_rList.empty()) Unlock();
}

// The platform reports the screen's shape, not which way up the device is held: portrait reads as portrait
// and landscape as landscape left.
void ScAutoRotateM::Lock() {
    // A square screen counts as landscape.
    bool landscape = Screen::Width() >= Screen::Height();
    Screen::autorotateToPortrait = !landscape;
    Screen::autorotateToPortraitUpsideDown = false;
    Screen::autorotateToLandscapeLeft = landscape;
    Screen::autorotateToLandscapeRight = false;
}

void ScAutoRotateM::Unlock() {
    Screen::autorotateToPortrait = true;
    Screen::autorotateToLandscapeLeft = true;
    Screen::autorotateToLandscapeRight = true;
    Screen::autorotateToPortraitUpsideDown =
        SettingForWholeGame::AllowPortraitUpsideDown(Screen::Width(), Screen::Height(), Screen::Dpi());
}
