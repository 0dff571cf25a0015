/*
 * Checks CMD5 against published digests and against libcrypto. The same data is fed whole, in
 * single bytes and in uneven pieces, and each way must end in the same digest. Outside the text
 * constructor the order is Update, then Final, then GetDigest, with Init before the object is used
 * again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <openssl/evp.h>

#include "HexText.h"
#include "Md5.h"

namespace {
// Reference digest from libcrypto.
std::string ReferenceMd5(const std::vector<BYTE>& data)
{
    BYTE digest[16];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), digest, &n, EVP_md5(), nullptr);
    return HexText(digest, n);
}
} // namespace

TEST(Md5, Rfc1321TestSuite)
{
    struct Case {
        const char* szText;
        const char* szDigest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        // The constructor that takes text does the whole job, so the digest is read without Update
        // or Final.
        CMD5 md5(c.szText);
        EXPECT_EQ(HexText(md5.GetDigest(), 16), c.szDigest) << '"' << c.szText << '"';
    }
}

// Lengths around the 56-byte padding limit and the 64-byte block, fed whole,
// byte by byte and in uneven pieces that straddle block edges.
TEST(Md5, PiecewiseFeedingMatchesWholeAcrossBlockEdges)
{
    // Padding adds one byte and an 8-byte length, so 55 is the longest input that fits one block
    // (55 + 9 = 64) and 56 needs a second. 119 and 120 are the same limit one block later.
    for (size_t len : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u}) {
        std::vector<BYTE> data(len);
        // The multiplier is odd, so the pattern repeats only after 256 bytes and neighbouring
        // blocks differ; a swapped or repeated block changes the digest.
        for (size_t i = 0; i < len; ++i)
            data[i] = (BYTE)(i * 37 + 11);
        std::string expected = ReferenceMd5(data);

        CMD5 whole;
        whole.Update(data.data(), (DWORD)len);
        whole.Final();
        EXPECT_EQ(HexText(whole.GetDigest(), 16), expected) << "whole, length " << len;

        CMD5 bytewise;
        for (size_t i = 0; i < len; ++i)
            bytewise.Update(&data[i], 1);
        bytewise.Final();
        EXPECT_EQ(HexText(bytewise.GetDigest(), 16), expected) << "byte by byte, length " << len;

        CMD5 pieces;
        size_t pos = 0;
        // The steps run 1, 4, 13, 40, 50, 9 and so on. They stay between 1 and 71, so the loop
        // always advances and some pieces are larger than a block.
        for (size_t step = 1; pos < len; step = step * 3 % 71 + 1) {
            size_t n = std::min(step, len - pos);
            pieces.Update(data.data() + pos, (DWORD)n);
            pos += n;
        }
        pieces.Final();
        EXPECT_EQ(HexText(pieces.GetDigest(), 16), expected) << "pieces, length " << len;
    }
}

TEST(Md5, SecondFinalKeepsTheDigestAndInitStartsOver)
{
    CMD5 md5;
    md5.Update("abc", 3);
    md5.Final();
    // A second Final must not pad and hash the finished state again.
    md5.Final();
    EXPECT_EQ(HexText(md5.GetDigest(), 16), "900150983cd24fb0d6963f7d28e17f72");

    md5.Init();
    md5.Update("a", 1);
    md5.Final();
    EXPECT_EQ(HexText(md5.GetDigest(), 16), "0cc175b9c0f1b6a831c399e269772661");
}
