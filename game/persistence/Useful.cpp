/*
 * A set of static helpers for identifiers, versions, network state and stored files. The JSON file
 * functions are built in layers: saving encrypts through EncStr and then calls SaveFileBytes, and
 * reading calls ReadFileBytes and then decrypts. Answers that hold for the whole run are kept in
 * function-local statics, while the network answer is kept for one frame.
 */
#include "game/persistence/Useful.h"

#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/time/Time.h"

#include <limits>
#include <random>
#include <regex>

std::string Useful::GenRandomStr(int n) {
    static constexpr std::string_view CHARS =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Seeded once, on the first call; later calls carry on the same sequence.
    static std::mt19937 gen{std::random_device{}()};
    // The distribution includes both ends, so the upper bound is the last index: 62 characters
    // give picks from 0 to 61.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(CHARS.size()) - 1);
    std::string s;
    for (int i = 0; i < n; ++i) s += CHARS[static_cast<size_t>(pick(gen))];
    return s;
}

std::string Useful::OSIDOf(std::string_view appId) {
    // The end anchor ties the match to the last two parts. \w covers letters, digits and
    // underscore only, so a hyphen in the last part prevents a match and gives "other".
    static const std::regex PATTERN(R"((\w+)\.\w+$)");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(appId.begin(), appId.end(), m, PATTERN)) return "other";
    return m[1].str();
}

const std::string& Useful::OSID() {
    static const std::string id = OSIDOf(engine::Application::Identifier());
    return id;
}

float Useful::SysVerFOf(std::string_view os) {
    // The leftmost match wins, so "iOS 12.4.1" gives 12.4.
    static const std::regex PATTERN(R"(\d+\.\d+)");
    std::match_results<std::string_view::const_iterator> m;
    // The largest float makes an unknown version pass every "at least this version" comparison.
    if (!std::regex_search(os.begin(), os.end(), m, PATTERN)) return std::numeric_limits<float>::max();
    try {
        return std::stof(m[0].str());
    } catch (const std::exception&) {
        // std::stof throws when the digits exceed the range of a float; that counts as an unknown
        // version too.
        return std::numeric_limits<float>::max();
    }
}

float Useful::SysVerF() {
    static const float v = SysVerFOf(engine::Application::OperatingSystem());
    return v;
}

bool Useful::NotNetAvailable() {
    static int s_frame = -1;
    static bool s_not = false;
    const int f = engine::Time::FrameCount();
    // Calls with the same frame number share one answer, so a change in connectivity shows from
    // the next frame on.
    if (f != s_frame) {
        s_frame = f;
        s_not = !engine::Application::InternetReachable();
    }
    return s_not;
}

std::string Useful::PPath(std::string_view fileName) {
    return engine::DataFolder::Path(fileName);
}

std::optional<EncStr::Bytes> Useful::ReadFileBytes(const std::string& path) {
    std::optional<std::string> data = engine::DataFolder::ReadFile(path);
    if (!data) return std::nullopt;
    // An existing but empty file gives an empty vector, which differs from the nullopt of a failed
    // read.
    return EncStr::Bytes(data->begin(), data->end());
}

bool Useful::SaveFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                           engine::DataFolder::WriteError* error) {
    return engine::DataFolder::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::string Useful::readJsonFromFile(const std::string& path, int headBytes) {
    std::optional<EncStr::Bytes> bytes = ReadFileBytes(path);
    if (!bytes) return "";
    return EncStr::DecDataFrByte(*bytes, headBytes);
}

bool Useful::saveJsonToFile(std::string_view json, const std::string& path, int headBytes,
                            engine::DataFolder::WriteError* error) {
    const EncStr::Bytes bytes = EncStr::EncDataToByte(json, headBytes);
    // No bytes means the encryption failed: writing them would replace the good copy with an empty file.
    if (bytes.empty()) {
        if (error) *error = {"cannot encrypt the data for '" + path + "'", "cannot encrypt"};
        return false;
    }
    return SaveFileBytes(path, bytes, error);
}

std::optional<std::array<long long, 4>> Useful::ParseVersion(std::string_view text) {
    // Parts that are not present keep their -1: "1.2" gives {1, 2, -1, -1}, which sorts below
    // "1.2.0".
    std::array<long long, 4> v{-1, -1, -1, -1};
    size_t part = 0;
    size_t start = 0;
    while (true) {
        // Reached with part at 4 only after a fourth dot, so both "1.2.3.4.5" and "1.2.3.4." are
        // refused, and v is never written past its end.
        if (part == v.size()) return std::nullopt;
        const size_t dot = text.find('.', start);
        const std::string_view s =
            text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        // An empty part comes from empty text, a doubled dot or a trailing dot. The nine-digit
        // limit caps a part at 999999999, so n cannot overflow.
        if (s.empty() || s.size() > 9) return std::nullopt;
        long long n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        v[part++] = n;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A lone number such as "7" is not a version.
    if (part < 2) return std::nullopt;
    return v;
}
