#pragma once
// File and JSON helpers of the stored data: whole-file reads and writes in the persistent data folder, the
// encrypted JSON files, and plain-record JSON to and from records. Writes are atomic (engine DataFolder).
// Pulls in nlohmann/json through PlainJson.h: include it from sources only.

#include "engine/platform/DataFolder.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/PlainJson.h"

#include <array>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct Useful {
    // n characters drawn uniformly from 0-9, a-z and A-Z (a generator of its own, so the game's seeded
    // sequence is untouched).
    static std::string GenRandomStr(int n);
    // The store platform tag: the second-to-last dot-separated part of the application identifier
    // ("ggla" of "jp.ruvo.ggla.dripdale"); "other" when it has no such part. Worked out once.
    static const std::string& OSID();
    static std::string OSIDOf(std::string_view appId);
    // The operating system's version: the first "<digits>.<digits>" in its description; the largest float
    // when there is none. Worked out once.
    static float SysVerF();
    static float SysVerFOf(std::string_view osDescription);
    // A version number of two to four dot-separated non-negative integers (major, minor, build, revision);
    // missing parts are -1, which ranks below any present part. Nothing for any other text.
    static std::optional<std::array<long long, 4>> ParseVersion(std::string_view text);
    // Whether the internet is unreachable; asked of the platform at most once a frame.
    static bool NotNetAvailable();

    // The persistent data folder, "/", the name.
    static std::string PPath(std::string_view fileName);

    // The whole file; nothing when it does not exist or cannot be read.
    static std::optional<EncStr::Bytes> ReadFileBytes(const std::string& path);
    // Replaces the whole file; false when writing failed (the previous copy is then kept), with why in error
    // when given.
    static bool SaveFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                              engine::DataFolder::WriteError* error = nullptr);

    // The decrypted text of an encrypted file (byte form); "" when missing, empty or undecryptable.
    static std::string readJsonFromFile(const std::string& path, int headBytes);
    // Encrypts and replaces the file; false when encrypting or writing failed (the previous copy is kept).
    static bool saveJsonToFile(std::string_view json, const std::string& path, int headBytes,
                               engine::DataFolder::WriteError* error = nullptr);

    // The object's JSON (running its before-write steps); "" when obj is null or writing fails.
    template <class T>
    static std::string ToJson(T* obj) {
        if (!obj) return "";
        try {
            return PlainJson::ToText(*obj);
        } catch (const std::exception&) {
            return "";
        }
    }

    // A new T read from the text; a new default T when the text is empty, does not parse or holds no object.
    template <class T>
    static T JsonToData(std::string_view json) {
        return JsonToDataOrNull<T>(json).value_or(T{});
    }

    // As JsonToData, with nothing in place of the default.
    template <class T>
    static std::optional<T> JsonToDataOrNull(std::string_view json) {
        T t{};
        if (!JsonToDataOverwrite(json, t)) return std::nullopt;
        return t;
    }

    // Overwrites the fields of dst that the text holds; false, with dst untouched, for empty text, text that
    // does not parse or holds no object.
    template <class T>
    static bool JsonToDataOverwrite(std::string_view json, T& dst) {
        try {
            return PlainJson::FromText(json, dst);
        } catch (const std::exception&) {
            return false;
        }
    }
};
