#pragma once
// The iOS system keychain, where the save data keeps its file copy on that platform. Off iOS, and on iOS
// builds without the native keychain plug-in, every operation does nothing: Get and LogAll give "", Set,
// SetIOSKeyChain and Del report success. Available() tells whether a real keychain stands behind them.

#include <string>
#include <string_view>

class iOSKeychain {
public:
    // False everywhere until a native keychain plug-in is wired in for iOS.
    static constexpr bool Available() { return false; }

    // The stored value, "" if none.
    static std::string Get(std::string_view key);
    // Stores or replaces the value; isShare passes through to the plug-in (the save data passes false).
    static bool Set(std::string_view key, std::string_view value, bool isShare);
    // Set with the value first.
    static bool SetIOSKeyChain(std::string_view val, std::string_view key, bool isShare) {
        return Set(key, val, isShare);
    }
    static bool Del(std::string_view key);
    // A listing of the stored items, for diagnosis.
    static std::string LogAll();
};
