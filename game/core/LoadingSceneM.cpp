/*
 * Runs the loading screen as three cooperating routines. startUp is the main line: it starts the
 * held-back load, fades in, waits, activates the main scene, fades out and unloads its own scene.
 * On the way it starts progBar, which follows the load's progress, and warmUpShader, which reports
 * back through _didWarmUpShader. The routines share _mainLoad and a few flags, so startUp must
 * create the load before progBar reads it. Settings come through the static getters, which ask the
 * settings manager afresh on each call.
 */
#include "game/core/LoadingSceneM.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoad.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/ShaderWarmUp.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTexture.h"
#include "game/ads/AdBannerM.h"
#include "game/ads/AdIStitialM.h"
#include "game/ads/AdNetM.h"
#include "game/ads/AdRewardM.h"
#include "game/core/GLevelM.h"
#include "game/core/LvBGColorTable.h"
#include "game/core/MathH.h"
#include "game/core/TimeM.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/MenuBGTexMaker.h"
#include "game/rendering/QualityM.h"
#include "game/services/AppSettingM.h"
#include "game/ui/HInputModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {

const bool s_registered = RegisterComponent<LoadingSceneM>("LoadingSceneM");

// The out-cubic curve of the fades.
float OutCubic(float t) {
    // u runs from -1 to 0 while t runs from 0 to 1, so the curve starts fast and settles: t = 0.5
    // gives -0.125 + 1 = 0.875.
    float u = t - 1.0f;
    return u * u * u + 1.0f;
}

// Fades are at least this long, so that a zero duration finishes in one frame rather than dividing by 0.
constexpr float MIN_FADE = 0.0001f;
// Grey of the particles while they show.
constexpr float PTCL_GREY = 0.53f;
// The bar's catch-up factor once the screen fades out.
constexpr float BAR_SPEED_FADING = 20.0f;
// Progress a background load holds at while its activation waits.
constexpr float HELD_PROGRESS = 0.9f;

// Null when there is no settings manager; the getters below turn that into -1.
const AppSettingM::LoadingData* Loading2() {
    AppSettingM* s = AppSettingM::ST();
    return s ? &s->Dat.Loading2 : nullptr;
}

// A white disc n texels wide with a soft one-texel rim.
std::shared_ptr<Sprite> RoundSprite(int n) {
    std::vector<uint8_t> rgba(static_cast<size_t>(n * n * 4));
    const float r = static_cast<float>(n) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            // For n = 64 the radius is 32: a texel centre 31.5 from the middle gets full alpha,
            // one at 32 gets half (127), and one at 32.5 or beyond gets 0.
            float inside = r - std::sqrt(dx * dx + dy * dy); // texels inside the rim
            uint8_t* p = &rgba[static_cast<size_t>((y * n + x) * 4)];
            // White is written even where alpha is 0, so the rim varies in alpha and not in
            // colour.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::clamp(inside + 0.5f, 0.0f, 1.0f) * 255.0f);
        }
    return Sprite::FromRgba(rgba.data(), n, n);
}

} // namespace

float LoadingSceneM::FadeinDur() {
    const auto* l = Loading2();
    return l ? l->FadeinDur : -1.0f;
}
float LoadingSceneM::WorkTime() {
    const auto* l = Loading2();
    return l ? l->WorkTime : -1.0f;
}
float LoadingSceneM::ProgBarSpd() {
    const auto* l = Loading2();
    return l ? l->ProgBarSpd : -1.0f;
}
float LoadingSceneM::QCPassTime() {
    const auto* l = Loading2();
    return l ? l->QCPassTime : -1.0f;
}

void LoadingSceneM::Reflect(TypeBuilder<LoadingSceneM>& b) {
    b.Field("Cam", &LoadingSceneM::Cam);
    b.Field("FadeOutDuration", &LoadingSceneM::FadeOutDuration);
    b.Field("CanvasGrp", &LoadingSceneM::CanvasGrp);
    b.Field("LoadingBarCG", &LoadingSceneM::LoadingBarCG);
    b.Field("LoadingBar", &LoadingSceneM::LoadingBar);
    b.Field("Logo", &LoadingSceneM::Logo);
    b.Field("LogoTra", &LoadingSceneM::LogoTra);
    b.Field("Ptcl", &LoadingSceneM::Ptcl);
    b.Field("BGMat", &LoadingSceneM::BGMat);
    b.Field("BGImg", &LoadingSceneM::BGImg);
    b.Field("BGColTbl", &LoadingSceneM::BGColTbl);
    b.Field("PreLoadShaders", &LoadingSceneM::PreLoadShaders);
    b.Field("MainScene", &LoadingSceneM::MainScene);
    b.Field("RoundImgs", &LoadingSceneM::RoundImgs);
}

// The transform is the truth when there is a bar; the field stands in for it otherwise, so progBar
// can run without one.
float LoadingSceneM::progBarAmt() const {
    return LoadingBar ? LoadingBar->LocalScale().x : _progBarAmt;
}

void LoadingSceneM::SetprogBarAmt(float v) {
    _progBarAmt = v;
    if (!LoadingBar) return;
    glm::vec3 s = LoadingBar->LocalScale();
    s.x = v;
    LoadingBar->SetLocalScale(s);
}

bool LoadingSceneM::ApplyBGColor(const LvBGColorTable& table, const std::string& lvID) {
    const LvBGColorStruct* e = table.Choose(lvID);
    if (!e || !BGImg) return false;
    std::shared_ptr<Material> src = BGMat.Empty() ? BGImg->GetMaterial() : Material::Load(BGMat.path);
    if (!src) return false;
    // The colours go into a copy, so the source material keeps its authored colours for whoever
    // else uses it.
    auto m = std::make_shared<Material>(*src);
    m->SetColor("_Top", e->Top);
    m->SetColor("_Btm", e->Btm);
    BGImg->SetMaterial(std::move(m));
    return true;
}

void LoadingSceneM::OnCreate() {
    holdQualityCheck();
    // A sliced image gets a disc twice its border wide, so that its ends are half discs; others one of 64
    // texels. Images of one size share theirs.
    std::vector<std::pair<int, std::shared_ptr<Sprite>>> made;
    for (auto& img : RoundImgs) {
        if (!img) continue;
        // A border of 12 gives a disc of 24 texels. The minimum of 2 keeps a zero border from
        // asking for an empty picture.
        int n = img->type == ImageType::Sliced ? std::max(2, static_cast<int>(img->border.x * 2.0f)) : 64;
        auto it = std::find_if(made.begin(), made.end(), [n](const auto& m) { return m.first == n; });
        if (it == made.end()) it = made.insert(made.end(), {n, RoundSprite(n)});
        img->SetSprite(it->second);
    }
}

void LoadingSceneM::Start() {
    StartRoutine(startUp());
}

void LoadingSceneM::Update() {
    if (!_canTouch) HInputModule::SetDT();
}

void LoadingSceneM::OnDestroy() {
    if (QualityM* q = QualityM::ST()) {
        // The hold is dropped first, then the timer carries the pause on. Without the settings
        // manager there is no pause length to pass, so only the hold goes.
        q->RemCanceller(this);
        if (AppSettingM::IsExistSton()) q->SetCancelTimer(QCPassTime());
    }
}

// The quality manager lives in the main scene: it is held back again once that scene is there.
void LoadingSceneM::holdQualityCheck() {
    if (QualityM* q = QualityM::ST()) q->AddCanceller(this);
}

// The gradient is drawn by a mesh renderer and not by the canvas group, so both need the same
// alpha.
void LoadingSceneM::setScreenAlpha(float a) {
    if (CanvasGrp) CanvasGrp->alpha = a;
    if (BGImg) {
        MaterialPropertyBlock block;
        // The current block is read first, so that other properties already set in it survive the
        // write.
        BGImg->GetPropertyBlock(block);
        block.SetFloat("_Alpha", a);
        BGImg->SetPropertyBlock(block);
    }
}

void LoadingSceneM::setPtclColor(const Color& c) {
    if (!Ptcl) return;
    // The copy is made on the first call that finds a material; until then each call returns
    // without effect and the next one tries again.
    if (!_ptclMat) {
        const std::shared_ptr<Material>& shared = Ptcl->GetMaterial();
        if (!shared) return;
        _ptclMat = std::make_shared<Material>(*shared);
        Ptcl->SetMaterial(_ptclMat);
    }
    _ptclMat->SetColor("_TintColor", c);
}

void LoadingSceneM::setTimeScale(float s) {
    float p = Time::TimeScale();
    // An unchanged scale returns early, so the trace holds real changes only.
    if (p == s) return;
    Time::SetTimeScale(s);
    Trace::Emit("timescale", p, s);
}

void LoadingSceneM::onMainActivated() {
    const SceneLoadOp& op = *_mainLoad;
    if (!op.report().Ok()) std::fprintf(stderr, "LoadingSceneM: %s", op.report().Joined().c_str());
    // A report with errors does not stop the hand-over by itself, but a missing scene does: the
    // active scene then stays as it was, while startUp still goes on to its fade-out.
    if (!op.scene()) return;
    // Objects made at run time belong to the main scene, not to this one, which goes away.
    World::SetActiveScene(op.scene());
    holdQualityCheck();
}

Routine LoadingSceneM::startUp() {
    _mainLoad = SceneLoads::LoadAsync(MainScene);
    // Set before the routine's first wait, so that the main scene cannot activate behind the
    // fade-in.
    _mainLoad->allowSceneActivation = false;

    if (!BGColTbl.Empty()) {
        LvBGColorTable table;
        std::string error;
        // A failed load leaves the table empty, ApplyBGColor then returns false, and the authored
        // colours stay.
        if (!table.Load(BGColTbl.path, &error)) std::fprintf(stderr, "LoadingSceneM: %s\n", error.c_str());
        PrefsM* prefs = PrefsM::ST();
        ApplyBGColor(table, prefs && prefs->Dat ? prefs->Dat->cmn.LstLv : std::string());
    }

    setScreenAlpha(0.0f);
    setPtclColor(Color::Black());
    co_await WaitFrame();

    if (AdNetM* a = AdNetM::ST()) a->Init();
    if (AdRewardM* a = AdRewardM::ST()) a->Init();
    if (AdIStitialM* a = AdIStitialM::ST()) a->Init();
    if (AdBannerM* a = AdBannerM::ST()) a->Init();
    // Started only now because progBar takes the load's current progress as its zero point.
    StartRoutine(progBar());

    const float fadeIn = std::max(FadeinDur(), MIN_FADE);
    for (float t = 0.0f; t < 1.0f;) {
        // The cap makes the last pass land exactly on 1. With a 0.5 s fade and 0.25 s frames, t is
        // 0.5 and then 1, and the alpha 0.875 and then 1.
        t = std::min(1.0f, t + Time::UnscaledDeltaTime() / fadeIn);
        float v = OutCubic(t);
        setScreenAlpha(v);
        // The fourth power makes the logo trail the screen: at a screen alpha of 0.875 it is at
        // about 0.59.
        if (Logo) Logo->alpha = v * v * v * v;
        setPtclColor(Color(PTCL_GREY, PTCL_GREY, PTCL_GREY, v));
        co_await WaitFrame();
    }

    setScreenAlpha(1.0f);
    // The least showing time counts from the end of the fade-in. The wait below reads WorkTime()
    // on every pass, so a setting that changes meanwhile still takes effect.
    const double workFrom = Time::RealtimeSinceStartup();
    StartRoutine(warmUpShader());
    while (Time::RealtimeSinceStartup() - workFrom < WorkTime() || !_didWarmUpShader) co_await WaitFrame();

    // The flag and the frozen time must both be in place before activation is allowed, or the main
    // scene could start its first level or advance its clock behind the screen.
    GLevelM::s_StayGameStart = true;
    setTimeScale(0.0f);
    _mainLoad->allowSceneActivation = true;
    while (!_mainLoad->isDone()) co_await WaitFrame();
    onMainActivated();

    // The main scene gets five frames to run before its menu backgrounds are drawn, and one more
    // after that, all behind the opaque screen.
    for (int i = 0; i < 5; ++i) co_await WaitFrame();
    if (MenuBGTexMaker* m = MenuBGTexMaker::ST()) m->DrawRTs();
    co_await WaitFrame();

    // From here the camera no longer clears the colour, so the main scene's picture shows through
    // as this screen fades.
    if (Cam) Cam->clearFlags = CameraClear::DepthOnly;
    // The scale is asked of TimeM rather than set to 1, so a scale chosen by the game is
    // respected.
    setTimeScale(TimeM::CurScale());
    _canTouch = true;
    _isProgBarSpeedUp = true;
    Trace::Emit("loading", "fadeout");

    const float fadeOut = std::max(FadeOutDuration, MIN_FADE);
    for (float t = 0.0f; t < 1.0f;) {
        t = std::min(1.0f, t + Time::UnscaledDeltaTime() / fadeOut);
        // b mirrors the fade-in curve: at t = 0.5 it is 0.125, so the logo and the bar, at higher
        // powers of b, are all but gone by then.
        float a = OutCubic(t), b = 1.0f - a;
        setScreenAlpha(b);
        if (Logo) Logo->alpha = b * b * b * b;
        if (LoadingBarCG) LoadingBarCG->alpha = b * b * b;
        setPtclColor(Color(PTCL_GREY, PTCL_GREY, PTCL_GREY, b));
        if (LogoTra) LogoTra->SetLocalScale(glm::vec3(1.0f + 0.1f * a));
        co_await WaitFrame();
    }

    Trace::Emit("loading", "done");
    // Deactivating stops this routine at its next wait; the lines below still run in this frame.
    gameObject()->SetActive(false);
    GLevelM::s_StayGameStart = false;
    // Comes last because this object belongs to the scene being unloaded; OnDestroy then turns the
    // quality hold into a timed pause.
    World::UnloadScene(gameObject()->GetScene());
}

Routine LoadingSceneM::progBar() {
    SetprogBarAmt(0.0f);
    const float from = _mainLoad ? _mainLoad->progress() : 0.0f;
    // The bar starts moving halfway through the fade-in.
    co_await WaitRealSeconds(FadeinDur() * 0.5f);
    while (progBarAmt() != 1.0f) {
        // If the bar started at a load progress of 0.3, a progress of 0.6 is half of the way to
        // 0.9 and shows as 0.45. From 0.9 on the value is used unchanged, which joins the mapped
        // range without a jump.
        float p = _mainLoad ? _mainLoad->progress() : 1.0f;
        // The load shows at most 0.9 while held back: what is left of it once the bar started spans 0..0.9.
        if (p < HELD_PROGRESS) p = MathH::LerpWithCrop(p, from, HELD_PROGRESS, 0.0f, HELD_PROGRESS);
        float k = _isProgBarSpeedUp ? BAR_SPEED_FADING : ProgBarSpd();
        // The lower limit keeps a negative speed from driving the bar backwards, the upper one
        // keeps it from overshooting its target.
        float f = std::clamp(Time::FixedDeltaTime() * k, 0.0f, 1.0f);
        // Each frame closes the fraction f of the remaining gap: with f = 0.4, a bar at 0.5
        // heading for 1 moves to 0.7.
        SetprogBarAmt(progBarAmt() + (p - progBarAmt()) * f);
        co_await WaitFrame();
    }
}

Routine LoadingSceneM::warmUpShader() {
    co_await WaitFrame();
    for (size_t i = 0; i < PreLoadShaders.size(); ++i) {
        // Collections are spaced five frames apart, so their cost is spread and the screen can
        // animate between them.
        if (i > 0)
            for (int f = 0; f < 5; ++f) co_await WaitFrame();
        std::string error;
        ShaderVariantCollection c = ShaderVariantCollection::FromFolder(PreLoadShaders[i], &error);
        // A bad folder is reported and the loop goes on, so one error does not keep the flag below
        // from being set.
        if (!error.empty()) std::fprintf(stderr, "LoadingSceneM: %s\n", error.c_str());
        Trace::Emit("warmup", PreLoadShaders[i], c.WarmUp());
    }
    // Also reached when the list is empty. startUp waits for this flag without a time limit, so
    // every path through the routine must set it.
    _didWarmUpShader = true;
}
