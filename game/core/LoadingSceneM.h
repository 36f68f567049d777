#pragma once
// The loading screen's controller, in the first scene the game loads. It shows a logo, a gradient in the
// colours of the level the player resumes, soft particles and a progress bar; behind them it loads the main
// scene in the background (activation held back), initialises the ad managers and warms up shaders. Once the
// remote settings' least showing time has passed and the warm-up is done, it activates the main scene with
// the game's time frozen, has the menu backgrounds drawn, and fades out over the running game. Then the
// first level may form (GLevelM::s_StayGameStart goes false) and the loading scene is unloaded.
//
// Touches are blocked while the screen is up (until its fade-out begins), and the automatic quality check
// stays suspended while it exists and for Loading2.QCPassTime seconds after. Fades run in real time.
//
// Layering: game/core; uses the ad managers (game/ads), quality and menu background (game/rendering),
// remote settings (game/services), the save data (game/persistence) and the input module's flag (game/ui).

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/time/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class CanvasGroup;
class Image;
class Material;
class MeshRenderer;
class ParticleSystem;
class SceneLoadOp;
class Transform;
} // namespace engine

class LvBGColorTable;

class LoadingSceneM : public engine::Component {
public:
    // Designer fields.
    engine::Ref<engine::Camera> Cam;            // the loading scene's camera
    float FadeOutDuration = 0.5f;               // seconds of real time
    engine::Ref<engine::CanvasGroup> CanvasGrp; // the whole screen
    engine::Ref<engine::CanvasGroup> LoadingBarCG;
    engine::Ref<engine::Transform> LoadingBar; // its x scale is the progress, 0..1
    engine::Ref<engine::CanvasGroup> Logo;
    engine::Ref<engine::Transform> LogoTra;
    engine::Ref<engine::ParticleSystem> Ptcl;
    engine::AssetRef BGMat;                  // the gradient material ("_Top", "_Btm"); empty: BGImg's own
    engine::Ref<engine::MeshRenderer> BGImg; // draws the gradient; its alpha follows the screen's
    engine::AssetRef BGColTbl;               // LvBGColorTable file
    std::vector<std::string> PreLoadShaders; // shader folders under content/, one variant collection each
    std::string MainScene = "scenes/Main.json";
    // Images drawn with a soft disc made in code (rounded bar ends, the logo's drop), so that the loading
    // screen needs no image file.
    std::vector<engine::Ref<engine::Image>> RoundImgs;

    // The bar's fill, 0..1 (its x scale).
    float progBarAmt() const;
    void SetprogBarAmt(float v);

    bool CanTouch() const { return _canTouch; }
    bool DidWarmUpShader() const { return _didWarmUpShader; }
    // The background load of the main scene, once started.
    const engine::SceneLoadOp* MainLoad() const { return _mainLoad.get(); }

    // Gives BGImg a copy of the gradient material in the colours of the level's entry (or the first entry
    // when the level has none). False, with the material left as it is, when the table is empty or there
    // is nothing to colour.
    bool ApplyBGColor(const LvBGColorTable& table, const std::string& lvID);

    // Remote settings as they stand; -1 (not provided) is used as it is: a fade of -1 counts as the
    // shortest fade, a least showing time of -1 is no wait, a bar speed below 0 holds the bar until the
    // fade-out, a quality pause of -1 is none.
    static float FadeinDur();
    static float WorkTime();
    static float ProgBarSpd();
    static float QCPassTime();

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<LoadingSceneM>& b);

private:
    engine::Routine startUp();
    engine::Routine progBar();
    engine::Routine warmUpShader();

    void holdQualityCheck();
    void onMainActivated();
    void setScreenAlpha(float a);
    void setPtclColor(const engine::Color& c);
    static void setTimeScale(float s);

    std::shared_ptr<engine::SceneLoadOp> _mainLoad;
    std::shared_ptr<engine::Material> _ptclMat; // the particles' own copy, tinted as the screen fades
    float _progBarAmt = 0.0f;
    bool _canTouch = false;
    bool _isProgBarSpeedUp = false;
    bool _didWarmUpShader = false;
};
