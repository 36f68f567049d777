/*
 * Fills the colour table from JSON and looks entries up in it. Load fetches the text and hands it
 * to LoadText, which checks and appends one entry at a time with the help of ReadColor. The first
 * error ends the load and empties the list.
 */
#include "game/core/LvBGColorTable.h"

#include "engine/core/Content.h"
#include "engine/core/JsonRead.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// out is written only on success; why names the key, and the caller puts the entry's index before
// it.
bool ReadColor(const Json& entry, const char* key, engine::Color& out, std::string& why) {
    if (!entry.contains(key)) {
        why = std::string("missing key '") + key + "'";
        return false;
    }
    const Json& v = entry[key];
    std::optional<engine::Color> c;
    // A value that is not a string leaves c empty, so it shares the error message of a malformed
    // colour.
    if (v.is_string()) c = engine::Color::ParseHex(v.get<std::string>());
    if (!c) {
        why = std::string(key) + ": expected a colour \"#RRGGBB\", got " + v.dump();
        return false;
    }
    out = *c;
    return true;
}

} // namespace

bool LvBGColorTable::Load(const std::string& path, std::string* error) {
    std::string readError;
    std::optional<std::string> text = engine::Content::ReadText(path, &readError);
    if (!text) {
        // LoadText is not reached on this path, so old entries must be dropped here.
        BGList.clear();
        if (error) *error = readError;
        return false;
    }
    return LoadText(*text, path, error);
}

bool LvBGColorTable::LoadText(std::string_view text, const std::string& label, std::string* error) {
    BGList.clear();
    // Earlier entries may already be in the list: a bad third entry also discards the first two.
    auto fail = [&](const std::string& why) {
        BGList.clear();
        if (error) *error = label + ": " + why;
        return false;
    };
    Json j;
    if (std::string why; !engine::jsonread::Parse(text, j, &why)) return fail(why);
    if (!j.is_object() || !j.contains("BGList") || !j["BGList"].is_array())
        return fail("expected {\"BGList\": [{\"LvID\", \"Top\", \"Btm\"}, ...]}");
    const Json& list = j["BGList"];
    // An empty array passes as a valid table with no entries.
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        std::string where = "BGList[" + std::to_string(i) + "]: ";
        if (!e.is_object()) return fail(where + "expected an object");
        if (!e.contains("LvID") || !e["LvID"].is_string())
            return fail(where + "LvID: expected a level ID text");
        LvBGColorStruct s;
        s.LvID = e["LvID"].get<std::string>();
        std::string why;
        if (!ReadColor(e, "Top", s.Top, why) || !ReadColor(e, "Btm", s.Btm, why)) return fail(where + why);
        BGList.push_back(std::move(s));
    }
    return true;
}

const LvBGColorStruct* LvBGColorTable::Choose(const std::string& lvID) const {
    if (BGList.empty()) return nullptr;
    // With duplicate IDs the first entry wins.
    for (const LvBGColorStruct& s : BGList)
        if (s.LvID == lvID) return &s;
    return &BGList.front();
}
