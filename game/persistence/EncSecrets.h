#pragma once
// The pass phrase and salt that stored-data encryption derives its key from. Both are build settings
// (DRIPDALE_ENC_PASS, DRIPDALE_ENC_SALT) compiled into one generated source; they are never printed or
// logged. Each is 32 ASCII letters and digits, used as its bytes.

#include <string_view>

struct EncSecrets {
    static std::string_view PassPhrase();
    static std::string_view Salt();
    // Whether this build uses the default pair, the one the stored data of the shipped game is written with.
    static bool IsDefaultPair();
};
