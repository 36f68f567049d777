// Application settings from hostile bytes: a shipped or downloaded document that is not one, or one with
// wrong types, leaves the constructor values in place and never crashes.

#include "game/persistence/EncStr.h"
#include "game/persistence/PlainJson.h"
#include "game/services/AppSettingM.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)EncStr::DecData(text, AppSettingM::ENC_HEAD_DEFT);
    AppSettingM::AppSetting s;
    (void)PlainJson::FromText(text, s);
    return 0;
}
