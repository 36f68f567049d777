/*
 * Converts text to stored ciphertext or XORed bytes, optionally as Base64, and back. Encryption
 * prepends the head bytes, runs Crypt and may pass the result to ToBase64; decryption reverses
 * this through FromBase64, Crypt and DecodeUtf8. Both directions share the parameters that
 * commonRij derives on first use. On the way back each step that fails ends in an empty string, so
 * a caller cannot tell a failure from an empty text.
 */
#include "game/persistence/EncStr.h"

#include "engine/core/Check.h"
#include "game/persistence/EncSecrets.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <openssl/evp.h>
#include <random>

namespace {

// Owns an OpenSSL cipher context for one operation.
struct CipherCtx {
    // May be null when allocation fails; Crypt checks for that, and the free call accepts null.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
    CipherCtx() = default;
    // A copy would free the same context twice.
    CipherCtx(const CipherCtx&) = delete;
    CipherCtx& operator=(const CipherCtx&) = delete;
};

constexpr int BLOCK = 16;

// n bytes from a freshly seeded general-purpose generator: their values carry no meaning.
EncStr::Bytes RndByteAry(int n) {
    std::random_device seed;
    std::mt19937 gen(seed());
    // Drawn as int because the standard does not allow 8-bit types for this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    EncStr::Bytes b(static_cast<size_t>(n));
    for (auto& v : b) v = static_cast<std::uint8_t>(byte(gen));
    return b;
}

// One final-block operation over the whole input; false on any failure (bad padding on decryption).
bool Crypt(bool encrypt, std::span<const std::uint8_t> in, EncStr::Bytes& out) {
    // On false, out may hold partial output at the wrong size, so callers must discard it.
    const EncStr::Rij& rij = EncStr::commonRij();
    CipherCtx c;
    if (!c.ctx) return false;
    if (EVP_CipherInit_ex(c.ctx, EVP_aes_256_cbc(), nullptr, rij.key.data(), rij.iv.data(),
                          encrypt ? 1 : 0) != 1)
        return false;
    // OpenSSL takes lengths as int; the margin of one block keeps the output length within that
    // range too.
    if (in.size() > static_cast<size_t>(INT32_MAX - BLOCK)) return false;
    // Padding adds 1 to 16 bytes. For 20 bytes of input the buffer is 36: the update writes 16,
    // the final call 16 more, and the resize below trims to 32.
    out.resize(in.size() + BLOCK);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(c.ctx, out.data(), &n, in.data(), static_cast<int>(in.size())) != 1) return false;
    if (EVP_CipherFinal_ex(c.ctx, out.data() + n, &tail) != 1) return false;
    out.resize(static_cast<size_t>(n + tail));
    return true;
}

std::string Decrypt(std::span<const std::uint8_t> src, int headBytes) {
    assert(headBytes >= 0 && "EncStr head-byte count must not be negative");
    if (src.empty()) return "";
    EncStr::Bytes plain;
    if (!Crypt(false, src, plain)) return "";
    // Too short to contain the head bytes; subspan beyond the end would be undefined. A plain text
    // of exactly headBytes passes and gives an empty string.
    if (plain.size() < static_cast<size_t>(headBytes)) return "";
    return EncStr::DecodeUtf8(std::span(plain).subspan(static_cast<size_t>(headBytes)));
}

// Leaves out '=', which FromBase64 accepts only as trailing padding.
bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no surrogates, at most
// U+10FFFF), or 0.
size_t Utf8SequenceAt(const std::uint8_t* p, size_t left) {
    // Reads the first byte unconditionally, so left must be at least 1.
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80) return 1;
    size_t len;
    std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        // The second byte carries the limits: below E0 A0 is overlong, above ED 9F lie the
        // surrogates, and for four bytes F0 90 and F4 8F bound U+10000 to U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before p[1] is read, as the sequence may be cut off by the end of the input.
    if (left < len) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return len;
}

} // namespace

EncStr::Rij EncStr::makeRij(std::string_view passPhrase, std::string_view salt) {
    // One derivation supplies both parts: bytes 0 to 31 become the key, bytes 32 to 47 the vector.
    // Changing the rounds, the hash or this split makes existing stored data unreadable.
    std::array<std::uint8_t, 48> derived{};
    const int ok =
        PKCS5_PBKDF2_HMAC(passPhrase.data(), static_cast<int>(passPhrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          1000, EVP_sha1(), static_cast<int>(derived.size()), derived.data());
    DD_CHECK(ok == 1, "PBKDF2 key derivation failed");
    Rij r;
    std::copy(derived.begin(), derived.begin() + 32, r.key.begin());
    std::copy(derived.begin() + 32, derived.end(), r.iv.begin());
    return r;
}

const EncStr::Rij& EncStr::commonRij() {
    if (!_rij) _rij = std::make_unique<const Rij>(makeRij(EncSecrets::PassPhrase(), EncSecrets::Salt()));
    return *_rij;
}

EncStr::Bytes EncStr::EncDataToByte(std::string_view src, int headBytes) {
    assert(headBytes >= 0 && "EncStr head-byte count must not be negative");
    // The head bytes count towards the padded length: 10 bytes of text with 5 head bytes make 15
    // and encrypt to 16, while 11 with 5 fill a block and encrypt to 32.
    Bytes plain = RndByteAry(headBytes);
    plain.insert(plain.end(), src.begin(), src.end());
    Bytes out;
    if (!DD_CHECK(Crypt(true, plain, out), "AES encryption failed")) out.clear();
    return out;
}

std::string EncStr::EncData(std::string_view src, int headBytes) {
    return ToBase64(EncDataToByte(src, headBytes));
}

std::string EncStr::DecDataFrByte(std::span<const std::uint8_t> src, int headBytes) {
    return Decrypt(src, headBytes);
}

std::string EncStr::DecData(std::string_view src, int headBytes) {
    if (src.empty()) return "";
    Bytes cipher;
    if (!FromBase64(src, cipher)) return "";
    return Decrypt(cipher, headBytes);
}

std::string EncStr::EncXOR(std::string_view src, std::string_view key) {
    assert(!key.empty() && "EncXOR needs a key of at least one byte");
    Bytes b(src.begin(), src.end());
    // The key repeats over the text: with a 3-byte key, byte 4 uses key[1]. Applying the same XOR
    // again in DecXOR restores the bytes. An empty key would make the modulo divide by zero.
    for (size_t i = 0; i < b.size(); ++i) b[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
    return ToBase64(b);
}

std::string EncStr::DecXOR(std::string_view src, std::string_view key) {
    assert(!key.empty() && "DecXOR needs a key of at least one byte");
    Bytes b;
    if (!FromBase64(src, b)) return "";
    for (size_t i = 0; i < b.size(); ++i) b[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
    return DecodeUtf8(b);
}

std::string EncStr::ToBase64(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return "";
    // EVP_EncodeBlock writes 4 characters per 3 bytes, then a terminating NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    // The returned count leaves out the NUL: 4 bytes need a buffer of 9, n is 8, and the resize
    // drops the last character.
    out.resize(static_cast<size_t>(n));
    return out;
}

// Empty text is valid and gives no bytes. After false, the content of out is not meaningful.
bool EncStr::FromBase64(std::string_view text, Bytes& out) {
    out.clear();
    if (text.empty()) return true;
    if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT32_MAX)) return false;
    size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    // Checked beforehand because EVP_DecodeBlock itself tolerates surrounding whitespace. This
    // also refuses '=' anywhere but at the end, as in "TW=E".
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (!IsBase64Char(text[i])) return false;
    out.resize(text.size() / 4 * 3);
    // For "TWE=" the buffer is 3 and n is 3; taking off pad 1 leaves the two bytes of "Ma".
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts the bytes that the padding stands for.
    out.resize(static_cast<size_t>(n) - pad);
    return true;
}

std::string EncStr::DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t len = Utf8SequenceAt(bytes.data() + i, bytes.size() - i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skips a single byte only, so a valid character right after a broken lead byte
            // survives: 41 C3 41 becomes A, U+FFFD, A.
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
        i += len;
    }
    return out;
}
