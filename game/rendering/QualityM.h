#pragma once
// Drawing quality: a short table of quality sets (anti-aliasing preset, tilt-shift strength, drawing scale,
// dense ground mesh, ambient particles), one of which is applied to the drawing components. In automatic
// mode the frame rate is watched and quality steps down when frames are missed, and up again at chosen
// moments (every third launch, a smaller screen). The player can fix it to high or low instead, or turn
// power saving on, which has a set of its own. Checks are held back while anything that would disturb the
// measurement goes on: registered cancellers (loading, the flush, fast-forward), a cancel timer after
// pauses, resizes and set changes, and a time scale other than 1.
//
// Quality levels are non-positive: level q selects _qAry[-q], so 0 is the best set.
// Layering: game/rendering builds on the engine and game/core; it applies sets to the ground's mesh and
// height target (game/ground) and reads the save data's settings (game/persistence).

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QualityM : public StonComponent<QualityM> {
public:
    struct QualitySet {
        bool meshX2 = true; // dense ground mesh and the 256 x 256 ground target
        float scSize = 1;   // world drawing scale relative to the screen
        int aa = 0;         // anti-aliasing preset, 0 = off
        int ts = 0;         // tilt-shift strength, 0 = off
        bool pa = true;     // ambient particles
        bool operator==(const QualitySet&) const = default;
    };
    enum class Mode { Auto = 0, High = 1, Low = 2 };

    static constexpr bool MESH_X2 = true, MESH_X1 = false;
    static constexpr int AA_0 = 0, AA_1 = 1, AA_2 = 2, AA_3 = 3, AA_4 = 4;
    static constexpr int TILT_HP = 2, TILT_LP = 1, TILT_NO = 0;
    static constexpr bool PTCL_O = true, PTCL_X = false;
    static constexpr int DEFAULT = 0;
    static constexpr int ModeCnt = 3;
    static constexpr int FPS_INTERVAL = 16 > 30 ? 16 : 30; // frames between frame-rate checks

    // Best first.
    static constexpr std::array<QualitySet, 4> _qAry{{
        {MESH_X2, 1.0f, AA_3, TILT_HP, PTCL_O},
        {MESH_X2, 1.0f, AA_2, TILT_HP, PTCL_O},
        {MESH_X2, 1.0f, AA_0, TILT_HP, PTCL_O},
        {MESH_X2, 1.0f, AA_0, TILT_NO, PTCL_O},
    }};
    static constexpr QualitySet _powSavingSet{MESH_X2, 0.25f, AA_0, TILT_NO, PTCL_X};

    // ---- cancellers: while any is registered, no automatic step runs ----------------------------------
    // Held by handle: one destroyed without removing itself no longer holds the check back.
    static void AddCanceller(const engine::Object* who);
    static void RemCanceller(const engine::Object* who);
    // No check before real time + t (seconds); only ever moves later.
    static void SetCancelTimer(float t);
    static bool IsCancelled();
    static float CancelTimer() { return s_cancelTimer; }

    // ---- levels and modes -------------------------------------------------------------------------------
    int qualityAuto() const;
    void SetQualityAuto(int q); // stored, clamped to _minQ.._maxQ
    void QualityUp();
    void QualityDn();
    bool canUp() const { return qualityAuto() < _maxQ; }
    bool canDn() const { return _minQ < qualityAuto(); }
    bool CanUsePrefMenu() const { return !_isSameMaxMin; }
    Mode CurMode() const;
    void PrefBtnChangeMode(bool isUp);
    void PrefBtnQualityModeReset();
    // Chooses the set for the mode and power saving and applies it when it differs from the last one.
    // reason goes to the trace line of a change.
    void InformQChange(const char* reason = "change");

    int MaxQ() const { return _maxQ; }
    int MinQ() const { return _minQ; }
    int LowQ() const { return _lowQ; }
    const std::optional<QualitySet>& LastQS() const { return _lastQS; }
    // "q0".."q3" for the table's sets, "powersave" for its own, "custom" for anything else.
    static std::string SetName(const QualitySet& s);

    // ---- run-wide settings (the application shell and tests) ----------------------------------------
    // What the device is: a handheld caps the best level at the first set without anti-aliasing.
    static inline std::optional<bool> s_isHandheld;
    // --quality: "auto", "high", "low" or "powersave" for this run (empty: the stored settings).
    static inline std::string s_runQuality;
    // Collections of the youngest generation of a garbage collector; this program has none, so the count
    // never moves unless something that stalls like one (a big asset sweep) reports through NoteCollection.
    static void NoteCollection() { ++s_collectCnt; }
    static bool IsValidRunQuality(const std::string& q);

    void Update() override {}
    void LateUpdate() override;
    void OnAppPause(bool paused) override;

    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<QualityM>&) {}

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override;

private:
    void OnScreenSizeChanged();
    void ApplyRunQuality();

    static inline std::vector<engine::ObjectHandle> s_cList;
    static inline bool s_existCaceller = false;
    static inline float s_cancelTimer = 0.0f;
    static inline int s_collectCnt = 0;

    int _maxQ = 0;
    int _lowQ = -3;
    int _minQ = -3;
    bool _isSameMaxMin = false;
    int _scrnPixels = 0;
    int _preGCCnt = 0;
    int _storedQ = 0; // the automatic level when there is no save data (tests, tools)
    std::optional<QualitySet> _lastQS;
};

// Registers itself as a canceller while it is enabled: placed on screens during which quality must not be
// measured.
class QualityChkCanceller : public engine::Component {
public:
    void OnEnable() override { QualityM::AddCanceller(this); }
    void OnDisable() override { QualityM::RemCanceller(this); }
    static void Reflect(engine::TypeBuilder<QualityChkCanceller>&) {}
};
