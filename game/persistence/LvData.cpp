/*
 * Combines two records of one level by keeping the larger of each counter, leaving LV and ID
 * alone, and formats a record for logs.
 */
#include "game/persistence/LvData.h"

#include <algorithm>

void LvData::Merge(const LvData& o) {
    PT = std::max(PT, o.PT);
    GT = std::max(GT, o.GT);
    ND = std::max(ND, o.ND);
    AG = std::max(AG, o.AG);
}

std::string LvData::ToString() const {
    return "{Idx:" + std::to_string(LV) + " ID:" + ID + " PT:" + std::to_string(PT) +
           " GT:" + std::to_string(GT) + " ND:" + std::to_string(ND) + " AG:" + std::to_string(AG) + "}";
}
