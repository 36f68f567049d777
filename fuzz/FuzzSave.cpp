// Save data from hostile bytes: decryption and the plain-record reader give the empty text or the defaults,
// never a crash.

#include "game/persistence/EncStr.h"
#include "game/persistence/PlainJson.h"
#include "game/persistence/PrefsM.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int head : {2, 5}) {
        (void)EncStr::DecData(text, head);
        (void)EncStr::DecDataFrByte(std::span<const uint8_t>(data, size), head);
    }
    PrefsM::AppData app;
    (void)PlainJson::FromText(text, app);
    return 0;
}
