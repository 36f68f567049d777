/*
 * Discards each value passed to Set yet reports success, so a later Get for that key still returns
 * "".
 */
#include "game/persistence/iOSKeychain.h"

std::string iOSKeychain::Get(std::string_view key) {
    (void)key;
    return "";
}

bool iOSKeychain::Set(std::string_view key, std::string_view value, bool isShare) {
    (void)key;
    (void)value;
    (void)isShare;
    return true;
}

bool iOSKeychain::Del(std::string_view key) {
    (void)key;
    return true;
}

std::string iOSKeychain::LogAll() {
    return "";
}
