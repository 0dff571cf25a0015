#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JpegDecoder.h"
#include "JpegFixtures.h"
#include "TempDir.h"

namespace {
struct Decoded {
    int rc = -1;
    int w = 0, h = 0;
    bool color = false;
    std::string pixels;
};

// Decodes from a block of exactly the file's size, so that the sanitizer
// build sees any read past the end.
Decoded Decode(const std::string& bytes)
{
    Decoded d;
    std::unique_ptr<char[]> exact(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    memcpy(exact.get(), bytes.data(), bytes.size());
    d.rc = DecodeJpeg(exact.get(), bytes.size());
    if (d.rc == JPEG_OK) {
        d.w = GetJpegWidth();
        d.h = GetJpegHeight();
        d.color = IsJpegColor();
        d.pixels.assign((const char*)GetJpegImage(), GetJpegImageSize());
    }
    ResetJpegDecoder();
    return d;
}

// A binary PNM (P5 grey or P6 RGB) as written by djpeg.
struct Pnm {
    int w = 0, h = 0, channels = 0;
    std::string pixels;
};

Pnm ReadPnm(const std::string& bytes)
{
    Pnm p;
    int maxval = 0, n = 0;
    char kind = 0;
    if (sscanf(bytes.c_str(), "P%c %d %d %d%n", &kind, &p.w, &p.h, &maxval, &n) == 4 && maxval == 255) {
        p.channels = kind == '6' ? 3 : 1;
        p.pixels = bytes.substr((size_t)n + 1);
    }
    return p;
}

// Every symbol of the first DC table becomes the given size.
void SetDcSymbols(JpegFile& f, BYTE size)
{
    BYTE* p = f.Payload(0xC4);
    for (int i = 0; i < f.HuffmanSymbols(); ++i)
        p[17 + i] = size;
}

int Luma(const unsigned char* p)
{
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}

// A grey 16x8 baseline file of two blocks, with quantisation steps of 1:
// each has its DC term and the first nine AC terms in zig-zag order at
// +-2000, within the fast IDCT's limit, but their row passes give values
// beyond 16 bits, up in the first block, down in the second. Every code
// is four bits long: DC sizes 0 .. 11, AC run 0 with sizes 0 .. 11, then ZRL.
std::string LoudBlocksJpeg()
{
    std::string f = "\xFF\xD8";
    auto segment = [&f](BYTE marker, const std::string& payload) {
        size_t n = payload.size() + 2;
        f += {'\xFF', (char)marker, (char)(n >> 8), (char)n};
        f += payload;
    };
    segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
    segment(0xC0, std::string("\x08\x00\x08\x00\x10\x01\x01\x11\x00", 9));
    std::string counts(16, '\0');
    counts[3] = 12;
    std::string dc = std::string(1, '\x00') + counts, ac = std::string(1, '\x10') + counts;
    ac[4] = 13;
    for (int s = 0; s < 12; ++s)
        dc += (char)s, ac += (char)s;
    ac += '\xF0';
    segment(0xC4, dc);
    segment(0xC4, ac);
    segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
    unsigned acc = 0;
    int nBits = 0;
    auto put = [&](unsigned v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++nBits == 8) {
                f += (char)acc;
                if (acc == 0xFF)
                    f += '\0';
                acc = 0;
                nBits = 0;
            }
        }
    };
    auto value = [&](int v) { // size code and extra bits of a nonzero v
        int size = 0;
        while ((1 << size) <= std::abs(v))
            ++size;
        put((unsigned)size, 4);
        put((unsigned)(v > 0 ? v : v + (1 << size) - 1), size);
    };
    for (int sign : {1, -1}) {
        value(sign > 0 ? 2000 : -2047); // the second DC is 2000 - 2047
        for (int k = 1; k <= 9; ++k)
            value(sign * 2000);
        put(0, 4); // end of block
    }
    if (nBits)
        put(0xFF, 8 - nBits);
    return f + "\xFF\xD9";
}
} // namespace

// Every accepted variant against libjpeg-turbo's djpeg. The sources have
// smooth chroma, so even the subsampled variants, whose upsampling filter
// differs from djpeg's, stay close; the brightness, which carries the hard
// edges, agrees within 2 everywhere.
TEST(JpegDecoderTest, AcceptedVariantsMatchDjpeg)
{
    struct Case {
        const char* name;
        int maxDiff;
        double maxMean;
    } cases[] = {
        {"s444", 3, 0.1},        {"s422", 8, 0.5},        {"s420", 10, 0.7},     {"s440", 4, 0.4},
        {"s411", 14, 2.0},       {"s1x4", 10, 1.8},       {"s4x2", 13, 2.2},     {"grey", 1, 0.05},       {"rst-rows", 10, 0.7}, {"rst-blocks", 3, 0.1},
        {"optimized", 10, 0.7},  {"q100", 3, 0.1},        {"q5", 9, 0.7},        {"odd15x9", 5, 0.8},
        {"grey1x1", 0, 0.0},     {"color100x60", 6, 0.6}, {"grey100x60", 1, 0.05},
        // Padding past the picture's right edge that differs from its last column.
        {"ramp8x8", 10, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(JpegFixture(std::string(c.name) + ".jpg"));
        ASSERT_EQ(JPEG_OK, d.rc);
        Pnm ref = ReadPnm(JpegFixture(std::string(c.name) + (d.color ? ".ref.ppm" : ".ref.pgm")));
        ASSERT_EQ(ref.w, d.w);
        ASSERT_EQ(ref.h, d.h);
        ASSERT_EQ(ref.channels == 3, d.color);
        ASSERT_EQ(ref.pixels.size(), d.pixels.size());
        int maxDiff = 0, maxLuma = 0;
        double sum = 0;
        const unsigned char* a = (const unsigned char*)d.pixels.data();
        const unsigned char* b = (const unsigned char*)ref.pixels.data();
        for (size_t i = 0; i < d.pixels.size(); ++i) {
            int diff = std::abs(a[i] - b[i]);
            maxDiff = std::max(maxDiff, diff);
            sum += diff;
        }
        if (d.color)
            for (size_t i = 0; i < d.pixels.size(); i += 3)
                maxLuma = std::max(maxLuma, std::abs(Luma(a + i) - Luma(b + i)));
        EXPECT_LE(maxDiff, c.maxDiff);
        EXPECT_LE(sum / (double)d.pixels.size(), c.maxMean);
        EXPECT_LE(maxLuma, 2);
    }
}

TEST(JpegDecoderTest, ColorSubsampledOddSizeKeepsItsSize)
{
    Decoded d = Decode(JpegFixture("odd15x9.jpg"));
    ASSERT_EQ(JPEG_OK, d.rc);
    EXPECT_EQ(15, d.w);
    EXPECT_EQ(9, d.h);
    EXPECT_TRUE(d.color);
    EXPECT_EQ(15u * 9 * 3, d.pixels.size());
}

// jpegtran changes only the entropy coding: the pixels must not move a bit.
TEST(JpegDecoderTest, LosslessRewritesDecodeIdentically)
{
    struct Case {
        const char* original;
        const char* rewritten;
    } cases[] = {
        {"s420.jpg", "s420-restart.jpg"},
        {"s420.jpg", "s420-optimized.jpg"},
        {"s411.jpg", "s411-rewritten.jpg"},
    };
    for (const Case& c : cases) {
        Decoded a = Decode(JpegFixture(c.original));
        Decoded b = Decode(JpegFixture(c.rewritten));
        ASSERT_EQ(JPEG_OK, a.rc) << c.original;
        ASSERT_EQ(JPEG_OK, b.rc) << c.rewritten;
        EXPECT_EQ(a.w, b.w);
        EXPECT_EQ(a.h, b.h);
        EXPECT_TRUE(a.pixels == b.pixels) << c.rewritten;
    }
}

TEST(JpegDecoderTest, UnsupportedCodingsReturnTheirCodes)
{
    struct Case {
        const char* file;
        int rc;
    } cases[] = {
        {"progressive.jpg", JPEG_UNSUPPORTED},
        {"arithmetic.jpg", JPEG_UNSUPPORTED},
        {"quant16.jpg", JPEG_SYNTAX_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rc, Decode(JpegFixture(c.file)).rc) << c.file;
    EXPECT_EQ(JPEG_NOT_JPEG, DecodeJpeg(nullptr, 10));
    ResetJpegDecoder();
    EXPECT_EQ(JPEG_NOT_JPEG, Decode(std::string()).rc);
    EXPECT_EQ(JPEG_NOT_JPEG, Decode(std::string("\xFF", 1)).rc);
    EXPECT_EQ(JPEG_NOT_JPEG, Decode(std::string("\x89PNG\r\n\x1a\n", 8)).rc);
    EXPECT_EQ(JPEG_SYNTAX_ERROR, Decode(std::string("\xFF\xD8", 2)).rc);
}

// Damaged headers and data, each made from a good file; none may read or
// write outside its blocks (the sanitizer build checks that).
TEST(JpegDecoderTest, DamagedFilesReturnTheirCodes)
{
    using Edit = std::function<void(JpegFile&)>;
    struct Case {
        const char* what;
        const char* file;
        Edit edit;
        int rc;
    } cases[] = {
        {"12-bit samples", "s420.jpg", [](JpegFile& f) { f.Payload(0xC0)[0] = 12; }, JPEG_UNSUPPORTED},
        {"two components", "s420.jpg", [](JpegFile& f) { f.Payload(0xC0)[5] = 2; }, JPEG_UNSUPPORTED},
        {"frame too short for its components", "s420.jpg",
         [](JpegFile& f) {
             f.SetLength(0xC0, 2 + 14);
             f.CutAfter(0xC0);
         },
         JPEG_SYNTAX_ERROR},
        {"zero width", "s420.jpg", [](JpegFile& f) { f.Payload(0xC0)[3] = f.Payload(0xC0)[4] = 0; },
         JPEG_SYNTAX_ERROR},
        {"width above the cap", "s420.jpg",
         [](JpegFile& f) {
             f.Payload(0xC0)[3] = 0x4E; // 20000
             f.Payload(0xC0)[4] = 0x20;
         },
         JPEG_UNSUPPORTED},
        {"zero sampling factor", "s420.jpg", [](JpegFile& f) { f.Payload(0xC0)[7] = 0x02; }, JPEG_SYNTAX_ERROR},
        {"sampling factor 3", "s420.jpg", [](JpegFile& f) { f.Payload(0xC0)[7] = 0x32; }, JPEG_UNSUPPORTED},
        {"quantisation table 4", "s420.jpg", [](JpegFile& f) { f.Payload(0xC0)[8] = 4; }, JPEG_SYNTAX_ERROR},
        {"quantisation table never defined", "s420.jpg", [](JpegFile& f) { f.Payload(0xC0)[8] = 3; },
         JPEG_SYNTAX_ERROR},
        {"subsampled chroma narrower than 3", "odd15x9.jpg", [](JpegFile& f) { f.Payload(0xC0)[4] = 4; },
         JPEG_UNSUPPORTED},
        {"second frame", "s420.jpg", [](JpegFile& f) { f.Duplicate(0xC0); }, JPEG_SYNTAX_ERROR},
        {"scan before any frame", "s420.jpg", [](JpegFile& f) { f.Remove(0xC0); }, JPEG_SYNTAX_ERROR},
        {"segment length 1", "s420.jpg", [](JpegFile& f) { f.SetLength(0xE0, 1); }, JPEG_SYNTAX_ERROR},
        {"segment length 0", "s420.jpg",
         [](JpegFile& f) {
             f.CutAfter(0xDB);
             f.SetLength(0xDB, 0);
         },
         JPEG_SYNTAX_ERROR},
        {"segment past the end", "s420.jpg", [](JpegFile& f) { f.SetLength(0xE0, 0xFFFF); }, JPEG_SYNTAX_ERROR},
        {"16-bit quantisation table", "s420.jpg", [](JpegFile& f) { f.Payload(0xDB)[0] |= 0x10; },
         JPEG_SYNTAX_ERROR},
        {"quantisation table cut", "s420.jpg", [](JpegFile& f) { f.SetLength(0xDB, 2 + 64); }, JPEG_SYNTAX_ERROR},
        {"Huffman class 2", "s420.jpg", [](JpegFile& f) { f.Payload(0xC4)[0] = 0x20; }, JPEG_SYNTAX_ERROR},
        {"Huffman table 2", "s420.jpg", [](JpegFile& f) { f.Payload(0xC4)[0] = 0x02; }, JPEG_UNSUPPORTED},
        {"Huffman symbols past the segment", "s420.jpg",
         [](JpegFile& f) {
             f.SetLength(0xC4, 2 + 17 + f.HuffmanSymbols() - 1);
             f.CutAfter(0xC4);
         },
         JPEG_SYNTAX_ERROR},
        {"Huffman codes past 16 bits", "s420.jpg",
         [](JpegFile& f) { f.Payload(0xC4, f.Count(0xC4) - 1)[2] = 100; }, JPEG_SYNTAX_ERROR},
        {"DC size 12", "s420.jpg", [](JpegFile& f) { SetDcSymbols(f, 12); }, JPEG_SYNTAX_ERROR},
        {"DC size 200", "s420.jpg", [](JpegFile& f) { SetDcSymbols(f, 200); }, JPEG_SYNTAX_ERROR},
        {"restart interval too short", "rst-rows.jpg", [](JpegFile& f) { f.SetLength(0xDD, 3); },
         JPEG_SYNTAX_ERROR},
        {"restart markers out of order", "rst-rows.jpg", [](JpegFile& f) { f.RestartMarker(0) = 0xD1; },
         JPEG_SYNTAX_ERROR},
        {"restart markers missing", "rst-rows.jpg", [](JpegFile& f) { f.Payload(0xDD)[1] += 1; },
         JPEG_SYNTAX_ERROR},
        {"scan with one component", "s420.jpg", [](JpegFile& f) { f.Payload(0xDA)[0] = 1; }, JPEG_UNSUPPORTED},
        {"scan component id", "s420.jpg", [](JpegFile& f) { f.Payload(0xDA)[3] = 9; }, JPEG_SYNTAX_ERROR},
        {"scan table byte", "s420.jpg", [](JpegFile& f) { f.Payload(0xDA)[2] = 0x22; }, JPEG_SYNTAX_ERROR},
        {"spectral selection", "s420.jpg", [](JpegFile& f) { f.Payload(0xDA)[7] = 1; }, JPEG_UNSUPPORTED},
        {"extended sequential frame", "s420.jpg", [](JpegFile& f) { f.Marker(0xC0) = 0xC1; }, JPEG_UNSUPPORTED},
        {"end of image before the scan", "s420.jpg", [](JpegFile& f) { f.Marker(0xC4) = 0xD9; },
         JPEG_UNSUPPORTED},
        {"unknown marker in the data", "s444.jpg", [](JpegFile& f) { f.PlantInScan(0xC8); }, JPEG_SYNTAX_ERROR},
        // The reader looks ahead; a marker that no code reaches is no error.
        {"unknown marker after the data", "s444.jpg",
         [](JpegFile& f) { f.bytes[f.bytes.size() - 1] = (char)0xDC; }, JPEG_OK},
    };
    for (const Case& c : cases) {
        JpegFile f(JpegFixture(c.file));
        ASSERT_TRUE(f.Valid()) << c.file;
        c.edit(f);
        EXPECT_EQ(c.rc, Decode(f.bytes).rc) << c.what;
    }
}

TEST(JpegDecoderTest, EveryPrefixOfAFileStopsCleanly)
{
    for (const char* name : {"s420.jpg", "rst-blocks.jpg", "grey.jpg"}) {
        std::string bytes = JpegFixture(name);
        ASSERT_FALSE(bytes.empty());
        int nDecoded = 0;
        for (size_t n = 0; n < bytes.size(); ++n) {
            int rc = Decode(bytes.substr(0, n)).rc;
            EXPECT_TRUE(rc == JPEG_OK || rc == JPEG_NOT_JPEG || rc == JPEG_SYNTAX_ERROR) << name << " " << n;
            nDecoded += rc == JPEG_OK;
        }
        // Past the end of the data the reader supplies 1 bits; the image
        // holds until the missing part reaches an actual code.
        EXPECT_GT(nDecoded, 0) << name;
    }
}

// The SIMD and threaded paths against the scalar reference, byte for byte,
// on every test file the decoder accepts: every sampling mode, odd sizes,
// restart intervals, coarse and fine quantisation, files tall enough (the
// tall*.jpg) that the one-thread path's rings of MCU rows wrap many times in
// every sampling mode; and, with every
// quantisation step raised to 255, coefficients far outside what 8-bit
// samples give, which the fast IDCT hands back to the reference; and blocks
// within its limit whose row passes do not fit its 16-bit lanes.
TEST(JpegDecoderTest, EveryPathGivesTheScalarBytes)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(JpegFixtureDir()))
        if (e.path().extension() == ".jpg")
            files.emplace_back(e.path().filename().string(), JpegFixture(e.path().filename().string()));
    std::sort(files.begin(), files.end());
    for (const char* name : {"s420.jpg", "rst-blocks.jpg", "s4x2.jpg", "q100.jpg"}) {
        JpegFile f(JpegFixture(name));
        ASSERT_TRUE(f.Valid()) << name;
        for (int t = 0; t < f.Count(0xDB); ++t)
            memset(f.Payload(0xDB, t) + 1, 255, 64);
        files.emplace_back(std::string("coarsest steps of ") + name, f.bytes);
    }
    files.emplace_back("blocks whose row passes leave 16 bits", LoudBlocksJpeg());
    EXPECT_EQ(JPEG_OK, Decode(files.back().second).rc);
    int nDecoded = 0;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        SetJpegDecoderPath(JPEG_PATH_SCALAR);
        Decoded ref = Decode(bytes);
        for (int path : {JPEG_PATH_ONE_THREAD, JPEG_PATH_WORKERS, JPEG_PATH_BEST}) {
            SCOPED_TRACE(path);
            SetJpegDecoderPath(path);
            Decoded d = Decode(bytes);
            EXPECT_EQ(ref.rc, d.rc);
            EXPECT_EQ(ref.w, d.w);
            EXPECT_EQ(ref.h, d.h);
            EXPECT_TRUE(ref.pixels == d.pixels);
        }
        nDecoded += ref.rc == JPEG_OK;
    }
    SetJpegDecoderPath(JPEG_PATH_BEST);
    EXPECT_GE(nDecoded, 20);
}

TEST(JpegDecoderTest, StateIsResetBetweenDecodes)
{
    Decoded good = Decode(JpegFixture("s422.jpg"));
    ASSERT_EQ(JPEG_OK, good.rc);
    EXPECT_EQ(JPEG_UNSUPPORTED, Decode(JpegFixture("progressive.jpg")).rc);
    EXPECT_EQ(JPEG_OK, Decode(JpegFixture("grey.jpg")).rc);
    Decoded again = Decode(JpegFixture("s422.jpg"));
    EXPECT_TRUE(good.pixels == again.pixels);
    EXPECT_EQ(nullptr, GetJpegImage());
    EXPECT_EQ(0u, GetJpegImageSize());
}
