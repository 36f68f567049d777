#include "game/persistence/EncStr.h"

#include "game/persistence/EncSecrets.h"
#include "game/persistence/iOSKeychain.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string Hex(const auto& bytes) {
    static constexpr char D[] = "0123456789abcdef";
    std::string s;
    for (auto b : bytes) {
        s += D[static_cast<unsigned char>(b) >> 4];
        s += D[static_cast<unsigned char>(b) & 15];
    }
    return s;
}

EncStr::Bytes B(std::string_view s) {
    return EncStr::Bytes(s.begin(), s.end());
}

// Made with `openssl enc -aes-256-cbc -K <key> -iv <iv> -nosalt -base64` from the bytes 07 2a followed by
// this document, key and vector being those of the default pass phrase and salt.
constexpr const char* OPENSSL_CIPHER = "KhUlHeT2NTotiQ15IC8Z6rJmStzmL/QgZvR2SUtUrdM=";
constexpr const char* OPENSSL_PLAIN = R"({"dt":"2020-05-01T12:00:00"})";

} // namespace

TEST(EncStr, BuiltInSecretsAreThirtyTwoLettersAndDigits) {
    for (std::string_view s : {EncSecrets::PassPhrase(), EncSecrets::Salt()}) {
        EXPECT_EQ(s.size(), 32u);
        for (char c : s) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    }
}

TEST(EncStr, DefaultSecretsDeriveTheKeyAndVectorOfPbkdf2HmacSha1With1000Rounds) {
    if (!EncSecrets::IsDefaultPair()) GTEST_SKIP() << "this build sets its own pass phrase and salt";
    // From `openssl kdf -keylen 48 -kdfopt digest:SHA1 -kdfopt iter:1000 ... PBKDF2`: key, then vector.
    const EncStr::Rij& rij = EncStr::commonRij();
    EXPECT_EQ(Hex(rij.key), "a8cb5b522334b4a595ef105589e2052b3fc6c0011b956564f994231cdcc5a8e1");
    EXPECT_EQ(Hex(rij.iv), "c4fdc097069fadb27ae0dd5b89f35ab4");
}

TEST(EncStr, ReadsCiphertextMadeByOpensslInBothForms) {
    if (!EncSecrets::IsDefaultPair()) GTEST_SKIP() << "this build sets its own pass phrase and salt";
    EXPECT_EQ(EncStr::DecData(OPENSSL_CIPHER, 2), OPENSSL_PLAIN);
    EncStr::Bytes raw;
    ASSERT_TRUE(EncStr::FromBase64(OPENSSL_CIPHER, raw));
    EXPECT_EQ(EncStr::DecDataFrByte(raw, 2), OPENSSL_PLAIN);
}

TEST(EncStr, TwoEncryptionsOfOneTextDifferAndBothDecryptToIt) {
    const std::string text = "{\"Lang\":\"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\",\"GemCnt\":120}";
    const std::string a = EncStr::EncData(text, 5), b = EncStr::EncData(text, 5);
    EXPECT_NE(a, b);
    EXPECT_EQ(EncStr::DecData(a, 5), text);
    EXPECT_EQ(EncStr::DecData(b, 5), text);
    const EncStr::Bytes c = EncStr::EncDataToByte(text, 2), d = EncStr::EncDataToByte(text, 2);
    EXPECT_NE(c, d);
    EXPECT_EQ(EncStr::DecDataFrByte(c, 2), text);
    EXPECT_EQ(EncStr::DecDataFrByte(d, 2), text);
}

TEST(EncStr, CiphertextIsTheNextWholeBlockAfterHeadAndText) {
    struct Case {
        size_t textLen;
        int head;
        size_t cipherLen;
    } cases[] = {{0, 2, 16},  {0, 3, 16},  {0, 4, 16},  {0, 5, 16},   {13, 2, 16},
                 {14, 2, 32}, {11, 5, 32}, {27, 5, 48}, {100, 4, 112}};
    for (const Case& c : cases) {
        const std::string text(c.textLen, 'x');
        const EncStr::Bytes bytes = EncStr::EncDataToByte(text, c.head);
        EXPECT_EQ(bytes.size(), c.cipherLen) << c.textLen << " bytes, " << c.head << " head bytes";
        EXPECT_EQ(EncStr::DecDataFrByte(bytes, c.head), text);
        // Base64 of whole blocks: 4 characters per 3 bytes, padded, on one line.
        const std::string b64 = EncStr::EncData(text, c.head);
        EXPECT_EQ(b64.size(), (c.cipherLen + 2) / 3 * 4);
        EXPECT_EQ(b64.find('\n'), std::string::npos);
        EXPECT_EQ(EncStr::DecData(b64, c.head), text);
    }
}

TEST(EncStr, ReaderWithAnotherHeadCountMisplacesTheTextBoundary) {
    const std::string text = "{\"GemCnt\":12}";
    // Written with 5, read with 2: three stray bytes come before the text.
    const std::string more = EncStr::DecData(EncStr::EncData(text, 5), 2);
    ASSERT_GT(more.size(), text.size());
    EXPECT_EQ(more.substr(more.size() - text.size()), text);
    EXPECT_LE(more.size() - text.size(), 9u) << "three bytes, each at most one replacement character";
    // Written with 2, read with 5: the text loses its first three bytes.
    EXPECT_EQ(EncStr::DecData(EncStr::EncData(text, 2), 5), text.substr(3));
    // Fewer plaintext bytes than the reader's head count.
    EXPECT_EQ(EncStr::DecData(EncStr::EncData("", 2), 5), "");
    EXPECT_EQ(EncStr::DecData(EncStr::EncData("ab", 2), 5), "");
}

TEST(EncStr, TextFormThatIsNotAnIntactCiphertextDecryptsToEmptyText) {
    const std::string good = OPENSSL_CIPHER;
    std::string flipped = good;
    flipped[30] = flipped[30] == 'A' ? 'B' : 'A'; // last block altered: the padding no longer checks
    const std::string cases[] = {
        "",
        "not Base64 at all!",
        "{\"dt\":\"2020-05-01T12:00:00\"}",          // plain JSON where ciphertext is expected
        "eyJhIjoxfQ==",                              // Base64 of plain JSON: not whole blocks
        good.substr(0, 24),                          // truncated inside a block
        good.substr(0, 22) + "\n" + good.substr(22), // embedded line break
        good.substr(0, good.size() - 1),             // missing padding
        " " + good,
        flipped,
        EncStr::EncData("hello", 2) + EncStr::EncData("hello", 2), // two texts glued
    };
    for (const std::string& c : cases) EXPECT_EQ(EncStr::DecData(c, 2), "") << "input '" << c << "'";
}

TEST(EncStr, ByteFormThatIsNotAnIntactCiphertextDecryptsToEmptyText) {
    EncStr::Bytes good = EncStr::EncDataToByte("{\"GemCnt\":12}", 5);
    ASSERT_EQ(good.size(), 32u);
    const EncStr::Bytes cases[] = {
        {},
        B("{\"dt\":\"2020-05-01T12:00:00\"}"),                   // a file of plain JSON, 28 bytes
        B("{\"dt\":\"2020-05-01T12:00:00\",\"x\":\"1234567\"}"), // plain JSON of whole blocks, 48 bytes
        EncStr::Bytes(good.begin(), good.begin() + 16),          // first block only: its padding is wrong
        EncStr::Bytes(good.begin(), good.end() - 1),
    };
    for (const EncStr::Bytes& c : cases)
        EXPECT_EQ(EncStr::DecDataFrByte(c, 5), "") << "input of " << c.size() << " bytes";
}

TEST(EncStr, Base64IsTheStandardAlphabetWithPaddingAndNothingElse) {
    EXPECT_EQ(EncStr::ToBase64(B("\xfb\xff")), "+/8=");
    EXPECT_EQ(EncStr::ToBase64(B("Man")), "TWFu");
    EXPECT_EQ(EncStr::ToBase64(B("Ma")), "TWE=");
    EXPECT_EQ(EncStr::ToBase64(B("M")), "TQ==");
    EncStr::Bytes out;
    for (const char* ok : {"TWFu", "TWE=", "TQ==", "+/8=", ""}) {
        EXPECT_TRUE(EncStr::FromBase64(ok, out)) << ok;
        EXPECT_EQ(EncStr::ToBase64(out), ok);
    }
    for (const char* bad : {"TWF", "TQ=", "T===", "====", "TW=u", "TW u", "TWFu\n", "-_8=", "TQ==TQ=="})
        EXPECT_FALSE(EncStr::FromBase64(bad, out)) << bad;
}

TEST(EncStr, XorFormFlipsBytesWithTheRepeatedKeyAndReadsBack) {
    EXPECT_EQ(EncStr::EncXOR("abc", "k"), "CgkI"); // 61^6b 62^6b 63^6b = 0a 09 08
    EXPECT_EQ(EncStr::DecXOR("CgkI", "k"), "abc");
    const std::string text = "settings \xC3\xA9t\xC3\xA9 {\"a\":1}";
    EXPECT_EQ(EncStr::DecXOR(EncStr::EncXOR(text, "Key42"), "Key42"), text);
    EXPECT_EQ(EncStr::DecXOR("not Base64!", "k"), "");
}

TEST(EncStr, Utf8DecodingKeepsWellFormedTextAndReplacesEachBadByte) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + R + "b"},
        {"\xC0\xAF", R + R},                 // overlong '/'
        {"\xED\xA0\x80", R + R + R},         // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R}, // beyond U+10FFFF
        {"\xE6\x97", R + R},                 // cut short
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(EncStr::DecodeUtf8(B(c.in)), c.out) << Hex(c.in);
}

TEST(iOSKeychain, DoesNothingWithoutAKeychain) {
    ASSERT_FALSE(iOSKeychain::Available());
    EXPECT_TRUE(iOSKeychain::Set("k", "v", false));
    EXPECT_TRUE(iOSKeychain::SetIOSKeyChain("v", "k", false));
    EXPECT_EQ(iOSKeychain::Get("k"), "");
    EXPECT_TRUE(iOSKeychain::Del("k"));
    EXPECT_EQ(iOSKeychain::LogAll(), "");
}
