/*
 * Checks game content and adds the problems found to a LoadReport, so that one run can show many
 * of them. The start scene and the encrypted settings are read directly, while levels and other
 * templates are built under an inactive holder, inspected as live objects and dropped with the
 * holder at the end. Level checks work order by order, since level ids must be unique within an
 * order. Plain data files take another path: their check is registered for .json during static
 * initialization and called through AssetChecks.
 */
#include "game/core/ContentCheck.h"

#include "engine/core/AssetCheck.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/core/GLevelM.h"
#include "game/core/LevelM.h"
#include "game/core/LvBGColorTable.h"
#include "game/core/Markers.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/Useful.h"
#include "game/scripting/ScriptCheck.h"
#include "game/services/AppSettingM.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// One level of an order: built under an inactive holder (no hook runs) and its designer values checked.
void CheckLevel(const std::string& where, const std::string& path, GameObject* holder,
                std::set<std::string>& ids, LoadReport& report) {
    // Load errors go to a report of their own first, so that each can be prefixed with the order
    // entry it came from.
    LoadReport built;
    GameObject* g = Templates::Instantiate(path, holder, &built);
    for (const std::string& e : built.errors) report.Add(where + ": " + e);
    if (!g) return;
    LevelM* lv = g->GetComponent<LevelM>();
    auto bad = [&](const std::string& what) { report.Add(where + " (" + path + "): " + what); };
    if (!lv) {
        bad("the root carries no LevelM");
        return;
    }
    // The id set is shared by the levels of one order, so listing the same level twice in it is
    // reported as well.
    if (lv->LvID().empty())
        bad("LevelM: field `_guid`: empty (progress is keyed by it)");
    else if (!ids.insert(lv->LvID()).second)
        bad("LevelM: field `_guid`: '" + lv->LvID() + "' is used by another level of the order");
    if (!lv->markerPlayerBall)
        bad("LevelM: field `markerPlayerBall`: not set (the ball has nowhere to appear)");
    if (!lv->markerFocusPoint) bad("LevelM: field `markerFocusPoint`: not set");
    if (lv->markerGoalItem && lv->TplGoalItem.Empty())
        bad("LevelM: field `TplGoalItem`: not set while `markerGoalItem` is");
    if (lv->GndFriction < 0.0f || lv->GndFriction > 1.0f)
        bad("LevelM: field `GndFriction`: " + std::to_string(lv->GndFriction) + " is outside 0..1");
    if (lv->TimeDuringMakeLevel < 0.0f) bad("LevelM: field `TimeDuringMakeLevel`: negative");
    for (const std::string& e : GOAP::CheckScripts(g)) bad(e);
    // The all-gems crown compares the gems touched with GemCnt: it must count every gem the markers make.
    int worth = 0;
    std::vector<MarkerGem*> markers;
    g->GetComponentsInChildren<MarkerGem>(markers, true);
    for (MarkerGem* m : markers) {
        if (m->Worth < 1)
            bad("MarkerGem '" + m->gameObject()->name + "': field `Worth`: " + std::to_string(m->Worth) +
                " (a marker makes at least one gem)");
        // A Worth below 1 still counts as one gem: markers with 3, 0 and 2 make 3 + 1 + 2 = 6. A
        // GemCnt of 7 is then too high and 5 too low.
        worth += std::max(m->Worth, 1);
    }
    if (lv->GemCnt != worth)
        bad("LevelM: field `GemCnt`: " + std::to_string(lv->GemCnt) + ", but its gem markers make " +
            std::to_string(worth) +
            (lv->GemCnt > worth ? " (the all-gems crown could never be earned)"
                                : " (the all-gems crown would come before the last gem)"));
}

// Data files that fields name (a level order, a colour table): they parse as the game reads them.
std::string CheckDataFile(const std::string& path, const std::string& text) {
    std::string error;
    // The kind of file is told by a quoted key anywhere in the raw text, before any parsing; a
    // file with neither key only has to be valid JSON. An empty result means the file is accepted.
    if (text.find("\"LvDataList\"") != std::string::npos) {
        LevelOrder order;
        return order.Load(path, &error) ? "" : error;
    }
    if (text.find("\"BGList\"") != std::string::npos) {
        LvBGColorTable table;
        return table.LoadText(text, path, &error) ? "" : error;
    }
    jsonread::Json j;
    return jsonread::Parse(text, j, &error) ? "" : error;
}

const bool s_jsonCheck = AssetChecks::Register(".json", CheckDataFile);

} // namespace

// Returns the number of items looked at, the scene and the settings, whether or not they passed.
int ContentCheck::CheckShipped(LoadReport& report) {
    // The first scene the game loads.
    const std::string loading = "scenes/Loading.json";
    // Reading comes first, so that an unreadable file is reported with its reason and not as one
    // without an object tree.
    if (std::string why; !Content::ReadText(loading, &why))
        report.Add(loading + ": the game starts with this scene: " + why);
    else if (!Templates::IsTemplateFile(loading))
        report.Add(loading + ": the game starts with this scene, but it holds no object tree");
    // The shipped default settings decrypt to a settings object.
    const std::string settings = AppSettingM::IncludePath();
    std::string why;
    if (auto bytes = Content::ReadText(settings, &why); !bytes) {
        report.Add(settings + ": " + why);
    } else {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes->data());
        const std::string json =
            EncStr::DecDataFrByte(std::span(p, bytes->size()), AppSettingM::ENC_HEAD_DEFT);
        // Only a scratch target: the values read are thrown away, and just the success of the
        // conversion matters.
        AppSettingM::AppSetting dat;
        if (json.empty())
            report.Add(settings +
                       ": cannot be decrypted (damaged, or encrypted with another pass phrase and salt)");
        else if (!Useful::JsonToDataOverwrite(json, dat))
            report.Add(settings + ": decrypts to something that is not a JSON object");
    }
    return 2;
}

int ContentCheck::CheckLevelOrders(LoadReport& report) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(Content::Root()) / "levels";
    // With an error code the iterator does not throw: if the folder cannot be opened, the loop is
    // skipped and the result is 0 orders.
    std::error_code ec;
    std::vector<std::string> orders;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::string rel = "levels/" + it->path().filename().string();
        if (Templates::IsTemplateFile(rel)) continue;
        // Order files are the data files that hold a level list (the colour table is checked elsewhere).
        auto text = Content::ReadText(rel);
        if (text && text->find("\"LvDataList\"") != std::string::npos) orders.push_back(rel);
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from one machine
    // to the next.
    std::sort(orders.begin(), orders.end());
    GameObject* holder = GameObject::Create("ContentCheck");
    holder->SetActive(false);
    for (const std::string& o : orders) {
        LevelOrder order;
        std::string error;
        // An order that fails to load does not stop the others, and it still counts in the
        // returned number.
        if (!order.Load(o, &error)) {
            report.Add(error);
            continue;
        }
        // A fresh set for each order, so two orders may share a level.
        std::set<std::string> ids;
        // The index counts from zero: the third entry is reported as LvDataList/2.
        for (size_t i = 0; i < order.LvDataList.size(); ++i)
            CheckLevel(o + ": LvDataList/" + std::to_string(i), order.LvDataList[i].Tpl.path, holder, ids,
                       report);
    }
    World::DestroyImmediate(holder);
    return static_cast<int>(orders.size());
}

void ContentCheck::CheckTemplateScripts(LoadReport& report) {
    namespace fs = std::filesystem;
    const fs::path root = Content::Root();
    std::vector<std::string> files;
    std::error_code ec;
    // Paths are kept relative to the content root with forward slashes on every platform, which
    // the folder tests below depend on.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(fs::relative(it->path(), root).generic_string());
    std::sort(files.begin(), files.end());
    GameObject* holder = GameObject::Create("ContentCheck");
    holder->SetActive(false);
    for (const std::string& f : files) {
        // Searching backwards from position 0 is a prefix test: only the top-level folders are
        // skipped, so effects/levels/A.json would still be checked.
        if (f.rfind("levels/", 0) == 0 || f.rfind("scenes/", 0) == 0 || !Templates::IsTemplateFile(f))
            continue;
        LoadReport built; // the template check reports these
        // A template that cannot be built gives null and is passed over here.
        if (GameObject* g = Templates::Instantiate(f, holder, &built))
            for (const std::string& e : GOAP::CheckScripts(g)) report.Add(f + ": " + e);
    }
    World::DestroyImmediate(holder);
}
