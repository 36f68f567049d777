#pragma once
// The loading screen's background colours per level: a JSON data file
//   {"BGList": [{"LvID": "<level _guid>", "Top": "#RRGGBB", "Btm": "#RRGGBB"}, ...]}
// read once by the loading screen. A file with any bad entry is refused as a whole, with a message naming
// the file, the entry and the key, so that the screen keeps its authored colours rather than half a table.

#include "engine/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

struct LvBGColorStruct {
    std::string LvID;  // a level ID (the level template's _guid)
    engine::Color Top; // the gradient's colour at the top of the screen
    engine::Color Btm; // and at the bottom
};

class LvBGColorTable {
public:
    std::vector<LvBGColorStruct> BGList;

    // Reads a table file (path under content/, or absolute). On failure BGList is empty and error says why.
    bool Load(const std::string& path, std::string* error);
    // The same from JSON text (comments allowed); label names the source in errors.
    bool LoadText(std::string_view json, const std::string& label, std::string* error);

    // The entry for the level, else the first entry; null when the table is empty.
    const LvBGColorStruct* Choose(const std::string& lvID) const;
};
