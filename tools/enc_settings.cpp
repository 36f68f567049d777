// Encrypts the shipped default settings for the build.
// Usage: enc_settings SOURCE.json OUTPUT
//
// SOURCE is the plain settings document. It is checked against the settings record first: text that does not
// parse, a key the record does not know, or a value of the wrong type (which the game would silently read as
// "not provided") stops the build with the key's path; an incomplete document is only warned about. OUTPUT
// receives the record's JSON encrypted in byte form with the game's stored-data pass phrase and salt and
// AppSettingM::ENC_HEAD_DEFT head bytes, exactly as the game reads it back at start.

#include "game/persistence/EncStr.h"
#include "game/persistence/PlainJson.h"
#include "game/persistence/Useful.h"
#include "game/services/AppSettingM.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = PlainJson::Json;

// Compares what the author wrote with what the record kept of it, and names every difference by its path.
void Compare(const Json& src, const Json& kept, const std::string& path, std::vector<std::string>& errors) {
    if (src.is_object() && kept.is_object()) {
        for (auto it = src.begin(); it != src.end(); ++it) {
            const std::string at = path + "/" + it.key();
            auto k = kept.find(it.key());
            if (k == kept.end())
                errors.push_back(at + ": unknown key");
            else
                Compare(it.value(), *k, at, errors);
        }
        return;
    }
    if (src.is_array() && kept.is_array()) {
        if (src.size() != kept.size()) {
            errors.push_back(path + ": holds elements of the wrong type");
            return;
        }
        for (size_t i = 0; i < src.size(); ++i)
            Compare(src[i], kept[i], path + "/" + std::to_string(i), errors);
        return;
    }
    if (src.is_number() && kept.is_number()) {
        // Floats are kept in single precision: 0.1 comes back as 0.10000000149.
        const double a = src.get<double>(), b = kept.get<double>();
        if (std::abs(a - b) > 1e-6 * std::max(1.0, std::abs(a)))
            errors.push_back(path + ": value not kept (out of range, or not a whole number)");
        return;
    }
    if (src != kept) errors.push_back(path + ": wrong type (the game would read it as not provided)");
}

bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// Writes beside the target, then renames over it, so that an interrupted build leaves no half file.
bool WriteWhole(const std::string& path, const EncStr::Bytes& bytes) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: enc_settings SOURCE.json OUTPUT\n");
        return 2;
    }
    const std::string srcPath = argv[1], outPath = argv[2];
    std::string text;
    if (!ReadWhole(srcPath, text)) {
        std::fprintf(stderr, "enc_settings: cannot read '%s'\n", srcPath.c_str());
        return 1;
    }
    Json src;
    std::string why;
    if (!engine::jsonread::Parse(text, src, &why, false) || !src.is_object()) {
        std::fprintf(stderr, "enc_settings: '%s' is not a JSON object%s%s\n", srcPath.c_str(),
                     why.empty() ? "" : ": ", why.c_str());
        return 1;
    }

    AppSettingM::AppSetting rec;
    PlainJson::Read(src, rec);
    std::vector<std::string> errors;
    Compare(src, PlainJson::Write(rec), "", errors);
    for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", srcPath.c_str(), e.c_str());
    if (!errors.empty()) return 1;
    if (!rec.IsAllOK()) {
        std::string parts;
        const std::pair<const char*, bool> checks[] = {
            {"Update", rec.Update.ok()}, {"Loading2", rec.Loading2.ok()}, {"Review", rec.Review.ok()},
            {"NoLife", rec.NoLife.ok()}, {"Life", rec.Life.ok()},         {"Gem", rec.Gem.ok()},
            {"Ads", rec.Ads.ok()},       {"CmnURL", rec.CmnURL.ok()}};
        for (const auto& [name, ok] : checks)
            if (!ok) parts += std::string(" ") + name;
        for (size_t i = 0; i < rec.URLs.size(); ++i)
            if (!rec.URLs[i].ok()) parts += " URLs/" + std::to_string(i);
        std::fprintf(stderr,
                     "enc_settings: warning: '%s' is incomplete (missing or \"not provided\" values in:%s)\n",
                     srcPath.c_str(), parts.c_str());
    }

    const std::string json = Useful::ToJson(&rec);
    const EncStr::Bytes bytes = EncStr::EncDataToByte(json, AppSettingM::ENC_HEAD_DEFT);
    if (EncStr::DecDataFrByte(bytes, AppSettingM::ENC_HEAD_DEFT) != json) {
        std::fprintf(stderr, "enc_settings: the encrypted settings do not read back\n");
        return 1;
    }
    if (!WriteWhole(outPath, bytes)) {
        std::fprintf(stderr, "enc_settings: cannot write '%s'\n", outPath.c_str());
        return 1;
    }
    return 0;
}
