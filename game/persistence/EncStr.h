#pragma once
// Stored-data encryption: a text to an AES-256-CBC block (PKCS#7 padding) or its Base64, and back.
//
// Encrypted form of text T with n head bytes: n random bytes, then T's UTF-8 bytes, encrypted with the one
// key and initialisation vector of the game (PBKDF2-HMAC-SHA1, 1000 rounds, from the built-in pass phrase
// and salt: 32 bytes of key, then 16 of vector). The byte form is the ciphertext alone; the text form is its
// standard Base64 with padding and no line breaks. The head bytes only make two encryptions of one text
// differ: a reader drops the same count the writer used, unchecked.
//
// Head-byte counts in use: save data preference copy 2 (text), shipped default settings 3 (bytes), stored
// downloaded settings 4 (bytes), save data file copy 5 (bytes).
//
// Decryption never fails towards the caller: absent, empty, truncated, altered or plain data gives "".
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class EncStr {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The cipher's parameters, shared by every operation.
    struct Rij {
        std::array<std::uint8_t, 32> key{};
        std::array<std::uint8_t, 16> iv{};
    };

    static std::string EncData(std::string_view src, int headBytes);
    static Bytes EncDataToByte(std::string_view src, int headBytes);
    // The text of EncData's form; "" on any failure.
    static std::string DecData(std::string_view src, int headBytes);
    // The text of EncDataToByte's form; "" on any failure.
    static std::string DecDataFrByte(std::span<const std::uint8_t> src, int headBytes);

    // A light alternative without the cipher: UTF-8 bytes XOR the key's bytes repeated, as Base64. The key
    // must not be empty. DecXOR gives "" for text that is not Base64.
    static std::string EncXOR(std::string_view src, std::string_view key);
    static std::string DecXOR(std::string_view src, std::string_view key);

    // The shared parameters, derived on first use (the key derivation runs once per process).
    static const Rij& commonRij();
    // Derives the parameters from a pass phrase and a salt.
    static Rij makeRij(std::string_view passPhrase, std::string_view salt);

    // Standard Base64 with padding; FromBase64 accepts nothing else (no whitespace, no missing padding).
    static std::string ToBase64(std::span<const std::uint8_t> bytes);
    static bool FromBase64(std::string_view text, Bytes& out);

    // Bytes as UTF-8 text: well-formed sequences are kept, each byte of an ill-formed one becomes U+FFFD.
    static std::string DecodeUtf8(std::span<const std::uint8_t> bytes);

private:
    static inline std::unique_ptr<const Rij> _rij; // created by commonRij(), kept for the process
};

// Kept for the tool side of stored-data encryption; it has no behaviour.
class EncTester {};
