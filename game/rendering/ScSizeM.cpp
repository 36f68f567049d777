/*
 * Caches the screen's size and the values derived from it, and announces size changes. CheckOK
 * fills the cache on demand without raising events. CheckSize compares the screen with the last
 * announced size, refreshes the cache and then runs the three event phases in order, so listeners
 * see the new values.
 */
#include "game/rendering/ScSizeM.h"

#include "engine/core/Reflect.h"
#include "engine/platform/Application.h"
#include "game/core/MathH.h"

#include <algorithm>

using engine::Screen;

namespace {
const bool s_registered = engine::RegisterComponent<ScSizeM>("ScSizeM");

// Short sides (mm) between which the UI reference resolution grows from 1000 to 1500.
constexpr float REF_RES_MM_MIN = 80.0f;
constexpr float REF_RES_MM_MAX = 250.0f;
} // namespace

void ScSizeM::ResetScrnData() {
    int w = Screen::Width(), h = Screen::Height();
    if (w <= 0 || h <= 0) return; // not ready yet
    s_scrnW_I = w;
    s_scrnH_I = h;
    s_scrnW = static_cast<float>(w);
    s_scrnH = static_cast<float>(h);
    // The divisions from here on rely on both sides being above zero, as checked at the top.
    s_revScrnW = 1.0f / s_scrnW;
    s_revScrnH = 1.0f / s_scrnH;
    s_scrnShort = std::min(s_scrnW, s_scrnH);
    s_scrnLong = std::max(s_scrnW, s_scrnH);
    s_revScrnShort = 1.0f / s_scrnShort;
    s_aspectWH = s_scrnW / s_scrnH;
    s_aspectHW = s_scrnH / s_scrnW;
    s_aspectWShort = s_scrnW / s_scrnShort;
    s_aspectHShort = s_scrnH / s_scrnShort;
    s_aspectLongShort = s_scrnLong / s_scrnShort;
    s_aspectShortLong = s_scrnShort / s_scrnLong;
    s_isLandscape = w >= h;
    s_scrnPixels = w * h;
    float dpi = Screen::Dpi();
    if (dpi == 0.0f) {
        s_canvRefRes = 1000.0f;
    } else {
        // Pixels over dots per inch, times 25.4, gives millimetres: 1080 at 160 dpi is 6.75 inches
        // or 171.45 mm. A density of zero has to be kept away from this division.
        float shortMm = s_scrnShort / dpi * 25.4f;
        s_canvRefRes = MathH::LerpWithCrop(shortMm, REF_RES_MM_MIN, REF_RES_MM_MAX, 1000.0f, 1500.0f);
    }
    s_OK = true;
}

void ScSizeM::CheckOK() {
    if (!s_OK) ResetScrnData();
}

void ScSizeM::CheckSize() {
    int w = Screen::Width(), h = Screen::Height();
    if (w == s_preSz[0] && h == s_preSz[1]) return;
    // A screen with no size (not ready, minimised) keeps the last values and raises nothing.
    if (w <= 0 || h <= 0) return;
    // Recorded before the events, so a listener that calls CheckSize again at the same size
    // returns at once instead of starting another round.
    s_preSz = {w, h};
    ResetScrnData();
    // Each phase walks its list as it stands when that phase begins.
    EventScrnSizeChanged0.Invoke();
    EventScrnSizeChanged1.Invoke();
    EventScrnSizeChanged2.Invoke();
}

void ScSizeM::ResetEvents() {
    EventScrnSizeChanged0 = Evt::WithEmptyEntry();
    EventScrnSizeChanged1 = Evt::WithEmptyEntry();
    EventScrnSizeChanged2 = Evt::WithEmptyEntry();
}

void ScSizeM::ResetStatics() {
    // With s_OK false the next CheckOK fills the cache again, and the zeroed s_preSz makes the
    // next valid size count as a change.
    s_OK = false;
    s_scrnW_I = s_scrnH_I = 0;
    s_scrnW = s_scrnH = s_revScrnW = s_revScrnH = 0.0f;
    s_scrnShort = s_scrnLong = s_revScrnShort = 0.0f;
    s_aspectWH = s_aspectHW = s_aspectWShort = s_aspectHShort = 0.0f;
    s_aspectLongShort = s_aspectShortLong = 0.0f;
    s_isLandscape = false;
    s_scrnPixels = 0;
    s_canvRefRes = 1000.0f;
    s_preSz = {0, 0};
    ResetEvents();
}
