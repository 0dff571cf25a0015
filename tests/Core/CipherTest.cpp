/*
 * Checks the AES-128 CBC routine against published vectors, then the two buffer functions built
 * around a pass phrase. The buffer tests encrypt, feed the result and its updated length straight
 * into decryption, and compare with the input. They pin down that lengths grow to whole 16-byte
 * blocks, that a wrong phrase is not reported, and that null arguments are refused. Both buffer
 * functions return a block which the caller must release with FreeMemory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Cipher.h"
#include "Memory.h"

namespace {
// Two digits make one byte, so "2b7e" gives 0x2b, 0x7e. An odd last digit is dropped, and
// std::stoi throws if a pair does not start with a hex digit.
std::vector<BYTE> FromHex(const char* szHex)
{
    std::vector<BYTE> out;
    for (size_t i = 0; szHex[i] && szHex[i + 1]; i += 2)
        out.push_back((BYTE)std::stoi(std::string(szHex + i, 2), nullptr, 16));
    return out;
}
} // namespace

// NIST SP 800-38A, F.2.1 and F.2.2 (CBC-AES128).
TEST(Cipher, AesCbc128MatchesNistVectors)
{
    std::vector<BYTE> key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    std::vector<BYTE> iv = FromHex("000102030405060708090a0b0c0d0e0f");
    std::vector<BYTE> plain = FromHex("6bc1bee22e409f96e93d7e117393172a"
                                      "ae2d8a571e03ac9c9eb76fac45af8e51"
                                      "30c81c46a35ce411e5fbc1191a0a52ef"
                                      "f69f2445df4f9b17ad2b417be66c3710");
    std::vector<BYTE> cipher = FromHex("7649abac8119b246cee98e9b12e9197d"
                                       "5086cb9b507219ee95db113a917678b2"
                                       "73bed6b8e3c1743b7116e69e22229516"
                                       "3ff1caa1681fac09120eca307586e1a7");
    std::vector<BYTE> out(64);
    // The last argument picks the direction: true encrypts, false decrypts. The same out buffer is
    // overwritten by the second call.
    ASSERT_TRUE(AesCbc128(key.data(), iv.data(), plain.data(), out.data(), 64, true));
    EXPECT_EQ(out, cipher);
    ASSERT_TRUE(AesCbc128(key.data(), iv.data(), cipher.data(), out.data(), 64, false));
    EXPECT_EQ(out, plain);

    // 20 bytes are one block of 16 and 4 left over. The raw routine refuses them, whereas
    // EncryptBuffer fills up.
    EXPECT_FALSE(AesCbc128(key.data(), iv.data(), plain.data(), out.data(), 20, true)) << "not whole blocks";
}

TEST(Cipher, BuffersAreZeroFilledToWholeBlocks)
{
    // A length that is already a multiple of 16 gets no extra block: 16 stays 16, while 17 becomes
    // 32.
    struct Case {
        DWORD dwIn;
        DWORD dwOut;
    } cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
    // The letters go on past each tested length, so copying too much of the input would show up as
    // a non-zero fill byte.
    char text[48];
    for (int i = 0; i < 48; ++i)
        text[i] = (char)('A' + i % 26);
    for (const Case& c : cases) {
        // len goes in as the number of input bytes and comes back as the cipher length, which is
        // what DecryptBuffer then needs.
        DWORD len = c.dwIn;
        BYTE* pCipher = EncryptBuffer(text, &len, "FlurryKey");
        // Even zero bytes of input give a non-null block, so null means failure only.
        ASSERT_NE(pCipher, nullptr) << c.dwIn;
        EXPECT_EQ(len, c.dwOut) << c.dwIn;

        BYTE* pPlain = DecryptBuffer(pCipher, &len, "FlurryKey");
        ASSERT_NE(pPlain, nullptr) << c.dwIn;
        EXPECT_EQ(len, c.dwOut) << c.dwIn;
        EXPECT_EQ(memcmp(pPlain, text, c.dwIn), 0) << c.dwIn;
        for (DWORD i = c.dwIn; i < c.dwOut; ++i)
            EXPECT_EQ(pPlain[i], 0) << "fill byte " << i << " of " << c.dwIn;
        FreeMemory(pCipher);
        FreeMemory(pPlain);
    }
}

TEST(Cipher, WrongPassPhraseGivesOtherBytesWithoutError)
{
    const char szText[] = "[Profile]\nname=Anna\n";
    // Without the terminator the text is 20 bytes, so len is 32 after encryption.
    DWORD len = sizeof(szText) - 1;
    BYTE* pCipher = EncryptBuffer(szText, &len, "right");
    ASSERT_NE(pCipher, nullptr);
    BYTE* pPlain = DecryptBuffer(pCipher, &len, "wrong");
    ASSERT_NE(pPlain, nullptr);
    // A non-null result does not prove that the phrase was right; a caller has to judge the
    // content.
    EXPECT_NE(memcmp(pPlain, szText, sizeof(szText) - 1), 0);
    FreeMemory(pCipher);
    FreeMemory(pPlain);
}

TEST(Cipher, NullDataIsRefusedAndLengthKept)
{
    DWORD len = 5;
    EXPECT_EQ(EncryptBuffer(nullptr, &len, "x"), nullptr);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(DecryptBuffer("abc", nullptr, "x"), nullptr);
}
