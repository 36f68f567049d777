// The game: parses the command line and runs the application loop, starting behind the loading scene.

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Trace.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Http.h"
#include "engine/time/Time.h"
#include "game/core/ContentCheck.h"
#include "game/core/GLevelM.h"
#include "game/core/GameLayers.h"
#include "game/core/MakeDontDestroyMgers.h"
#include "game/core/TimeM.h"
#include "game/gameplay/AutoPlayBot.h"
#include "game/rendering/QualityM.h"
#include "game/rendering/ScSizeM.h"
#include "game/services/ServiceUrls.h"
#include "game/ui/HInputModule.h"

#include <cstdio>

int main(int argc, char** argv) {
    engine::ParseResult parsed = engine::ParseCommandLine(argc, argv);
    if (parsed.exitCode != engine::ParseResult::kContinue) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    GameLayers::Define();
    if (!parsed.options.contentDir.empty()) engine::Content::SetRoot(parsed.options.contentDir);
    parsed.options.scene = engine::CommandLinePath(parsed.options.scene);
    parsed.options.levelOrder = engine::CommandLinePath(parsed.options.levelOrder);
    if (!parsed.options.levelOrder.empty()) {
        // A level order the run cannot play is refused before anything starts, like any bad flag value.
        std::string error;
        if (!LevelOrder::CheckPlayable(parsed.options.levelOrder, &error)) {
            std::fprintf(stderr, "dripdale: --level-order: %s; see --help\n", error.c_str());
            return engine::ParseResult::kUsageError;
        }
    }
    GLevelM::s_orderOverride = parsed.options.levelOrder;
    if (parsed.options.level) GLevelM::s_startIdxOverride = *parsed.options.level;
    ServiceUrls::s_settingsServer = parsed.options.settingsUrl;
    ServiceUrls::s_localizeUrl = parsed.options.localizeUrl;
    ServiceUrls::s_analyticsUrl = parsed.options.analyticsUrl;
    engine::Http::SetCaFile(parsed.options.caFile);
    QualityM::s_runQuality = parsed.options.quality;
    if (parsed.options.checkContent)
        return engine::CheckContent(stdout, stderr, [](engine::LoadReport& r) {
            ContentCheck::CheckTemplateScripts(r);
            return ContentCheck::CheckLevelOrders(r) + ContentCheck::CheckShipped(r);
        });
    // The touch-disabled flag lasts until the end of the next input pass; screen size changes are told
    // before the frame's updates.
    engine::Frame::AddHook(engine::FramePhase::Input, [] {
        HInputModule::ClearDT();
        ScSizeM::CheckSize();
    });
    engine::AppHooks hooks;
    hooks.beforeFirstScene = [autoplay = parsed.options.autoplay] {
        ScSizeM::ResetScrnData();
        MakeDontDestroyMgers::OnBeforeSceneLoad();
        if (autoplay) {
            engine::GameObject* bot = engine::GameObject::Create("AutoPlay");
            engine::World::KeepAcrossLoads(bot);
            bot->AddComponent<AutoPlayBot>();
        }
        // The game runs at its base time scale from the first frame.
        float p = engine::Time::TimeScale();
        engine::Time::SetTimeScale(TimeM::CurScale());
        engine::Trace::Emit("timescale", p, TimeM::CurScale());
    };
    hooks.firstScene = "scenes/Loading.json";
    return engine::RunApp(parsed.options, hooks);
}
