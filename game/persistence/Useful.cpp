#include "game/persistence/Useful.h"

#include "engine/platform/DataFolder.h"

std::string Useful::PPath(std::string_view fileName) {
    return engine::DataFolder::Path(fileName);
}

std::optional<EncStr::Bytes> Useful::ReadFileBytes(const std::string& path) {
    std::optional<std::string> data = engine::DataFolder::ReadFile(path);
    if (!data) return std::nullopt;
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
