// The texture cache, the records and the raster texture loaders on a real
// (headless) GL context.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <string>
#include <vector>

#include "Env.h"
#include "FileLayer.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "Log.h"
#include "RawImage.h"
#include "RenderCaps.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "Texture.h"

namespace {
// Gives w * h equal pixels of 3 bytes each, with no padding between rows.
std::string RgbRows(int w, int h, BYTE r, BYTE g, BYTE b)
{
    std::string s;
    for (int i = 0; i < w * h; ++i)
        s += {(char)r, (char)g, (char)b};
    return s;
}

// Base for the tests that need GL. The loader table and the JPEG companion switch are globals that
// tests overwrite, so the fixture keeps copies and puts them back after each test.
class TextureTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_FALSE(files.tmp.Path().empty());
        // Only non-power-of-two support is on by default, so no compressed format is tried first
        // unless a test sets more capabilities.
        RenderState.dwCaps = RCAPS_NONPOW2;
        savedCompanion = bJpegAlphaCompanion;
        // The whole table is copied, which lets a test replace any loader without undoing it.
        memcpy(savedFormats, TextureFormats, sizeof(savedFormats));
    }

    void TearDown() override
    {
        memcpy(TextureFormats, savedFormats, sizeof(savedFormats));
        bJpegAlphaCompanion = savedCompanion;
        // The records go before the base class tears down its own part, so textures made in one
        // test never count in the next.
        ReleaseAllTextures();
        OSEnv.bAnisotropy = 0;
        RenderTest::TearDown();
    }

    // A PNG in the temporary folder; returns its full path without the extension.
    std::string PutPng(const std::string& base, const PngSpec& spec)
    {
        EXPECT_TRUE(files.Write(base + ".png", MakePng(spec)));
        return files.Path(base);
    }
    // Colour type 2 at 8 bits is plain RGB, so the loader sees 3 components and no alpha.
    std::string PutRgbPng(const std::string& base, int w, int h, BYTE r = 10, BYTE g = 20, BYTE b = 30)
    {
        return PutPng(base, {w, h, 2, 8, false, RgbRows(w, h, r, g, b), {}});
    }

    // Switches units only for the query and then returns to the active one, so asking does not
    // disturb what is being checked.
    GLint BoundOnUnit(int unit)
    {
        GLint active = 0, name = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        glActiveTexture(active);
        return name;
    }

    // The bind cache against GL: the active unit is GL's, and every unit the
    // cache names a texture for holds that texture (an empty entry claims
    // nothing and makes the next bind real).
    void ExpectCacheTellsTheTruth(const char* when)
    {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ((GLint)(GL_TEXTURE0 + RenderState.dwActiveUnit), active) << when;
        for (int unit = 0; unit < MAX_TEXTURE_UNITS; ++unit) {
            if (tagITEXINFO* cached = RenderState.BoundTextures[unit]) {
                EXPECT_EQ((GLint)cached->dwGLName, BoundOnUnit(unit)) << when << ", unit " << unit;
            }
        }
    }

    // A texture parameter, read on the spare unit 7 (the cache follows).
    GLint TexParam(tagITEXINFO* t, GLenum name)
    {
        // Unit 7 keeps this texture afterwards while the active unit is restored. Tests can
        // therefore read a parameter between two calls that work on the active unit.
        GLint v = 0, active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, t->dwGLName);
        // Without this the cache would still name the previous texture of unit 7, and a later
        // ExpectCacheTellsTheTruth would fail.
        RenderState.BoundTextures[7] = t;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
        glActiveTexture(active);
        return v;
    }

    // The texture's pixels read back through a framebuffer, in upload order
    // (the first row of the image first).
    std::vector<DWORD> ReadBack(tagITEXINFO* t)
    {
        // The size is the stored one, padding included, so tests can look beyond the image's own
        // edge.
        std::vector<DWORD> px((size_t)t->iWidth * t->iHeight);
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->dwGLName, 0);
        // The texture must have a format GL can render to; the tests read back RGB and RGBA only.
        EXPECT_EQ((GLenum)GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, t->iWidth, t->iHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fb);
        return px;
    }
    // Rows are as long as the stored width: in a texture 104 wide, (1, 2) is entry 209.
    DWORD Texel(tagITEXINFO* t, const std::vector<DWORD>& px, int x, int y)
    {
        return px[(size_t)y * t->iWidth + x];
    }

    ImageFiles files;
    DWORD savedCompanion = 0;
    tagTEXTUREFORMAT savedFormats[TEXTURE_FORMAT_STEPS];
};

// ---- fake loaders that record what the cache asks for ------------------------------

std::vector<std::string> g_Tried;
// These globals outlive a test, so each test that uses FakeLoad sets the list itself, and clears
// g_Tried where it checks the paths.
std::vector<std::string> g_Accept; // extensions that load
int g_FakeW = 128, g_FakeH = 64;

// Notes the path before deciding, so refused attempts are recorded too. Zero means failure and
// sends the cache on to the next format. On success it makes a GL name without any storage, which
// is enough for tests that look only at the record.
DWORD FakeLoad(const char* szPath, tagITEXINFO* t)
{
    std::string path = szPath;
    g_Tried.push_back(path);
    // The last dot counts, so "Res.v2/I.png" gives ".png". A path without a dot would make substr
    // throw.
    std::string ext = path.substr(path.rfind('.'));
    for (const std::string& a : g_Accept) {
        if (a == ext) {
            GLuint name = 0;
            glGenTextures(1, &name);
            t->iWidth = g_FakeW;
            t->iHeight = g_FakeH;
            t->dwFormat = GL_RGB;
            return name;
        }
    }
    return 0;
}
} // namespace

// The same name with the same usage must return the same record whatever its letter case, while
// another usage or a longer name makes a new one.
TEST_F(TextureTest, CacheKeysOnNameLengthUsageAndCaseFreeName)
{
    std::string white = PutRgbPng("Tex/White", 8, 8, 255, 255, 255);
    tagTEXINFO info = {};
    tagITEXINFO* a = LoadTexture(white.c_str(), 0, &info);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, a->nRefCount);
    EXPECT_EQ(a->dwGLName, info.dwGLName);
    EXPECT_EQ(8, info.iWidth);
    EXPECT_EQ((DWORD)GL_RGB, info.dwFormat);
    EXPECT_EQ((DWORD)TEXSRC_PNG, a->dwSourceFormat);
    EXPECT_STREQ(white.c_str(), a->szName);
    EXPECT_EQ((int)white.size(), a->nNameLength);

    std::string upper = white;
    // Only the last five letters change. Where file names are case-sensitive there is no such
    // file, so this name can succeed only by finding the cached record.
    upper.replace(upper.size() - 5, 5, "WHITE");
    struct Case {
        const char* what;
        std::string name;
        DWORD usage;
        bool same;
    } cases[] = {
        {"same name again", white, 0, true},
        {"another letter case", upper, 0, true},
        {"generated usage", white, TEXUSAGE_GENERATED, false},
        {"the name with an extension", white + ".png", 0, false},
    };
    int refs = 1;
    for (const Case& c : cases) {
        tagITEXINFO* t = LoadTexture(c.name.c_str(), c.usage);
        ASSERT_NE(nullptr, t) << c.what;
        EXPECT_EQ(c.same, t == a) << c.what;
        // Adds 1 for a shared record and 0 for a new one. Two of the four cases share, so the
        // count ends at 3.
        refs += c.same;
        if (!c.same) {
            EXPECT_EQ(1, t->nRefCount) << c.what;
        }
    }
    EXPECT_EQ(refs, a->nRefCount);
    // The first record, the one with generated usage and the one named with its extension.
    EXPECT_EQ(3, GetTextureCount());

    // A failed load must not leave an empty record in the list.
    int before = GetTextureCount();
    EXPECT_EQ(nullptr, LoadTexture(files.Path("Tex/Missing").c_str(), 0));
    EXPECT_EQ(before, GetTextureCount());
}

// The name, a four-character extension and the terminator must fit in 260 bytes: 255 + 4 + 1 just
// does, 256 + 4 + 1 does not.
TEST_F(TextureTest, NamesWithoutRoomForAnExtensionAreRefused)
{
    // Only the PNG step is faked; the other steps keep their loaders and find no file under these
    // names.
    TextureFormats[4].pfnLoad = FakeLoad; // ".png"
    g_Accept = {".png"};
    g_Tried.clear();
    struct Case {
        std::string name;
        bool loads;
    } cases[] = {
        {std::string(255, 'a'), true},         // 255 + ".png" fits 260 with its end
        {std::string(256, 'b'), false},
        {std::string(250, 'c') + ".x", true},  // the extension is replaced
        {std::string(256, 'd') + ".x", false},
        {std::string(300, 'e'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.loads, LoadTexture(c.name.c_str(), 0) != nullptr) << c.name.size();
    // Strictly smaller, because the terminator needs the last byte. This covers the refused names
    // as well.
    for (const std::string& tried : g_Tried)
        EXPECT_LT(tried.size(), TEXTURE_NAME_SIZE);
}

// The extension tried at each step, by the GPU's capabilities.
TEST_F(TextureTest, FormatsAreTriedInCapabilityOrder)
{
    // With every step faked no file is read, and g_Tried shows exactly which paths the cache
    // built.
    for (tagTEXTUREFORMAT& f : TextureFormats)
        f.pfnLoad = FakeLoad;
    const DWORD all = RCAPS_DXT_ALL | RCAPS_PVRTC | RCAPS_AMDTC | RCAPS_ETC;
    struct Case {
        const char* what;
        const char* name;
        DWORD caps;
        std::vector<std::string> accept;
        std::vector<std::string> tried;
        DWORD source;
    } cases[] = {
        {"PNG after every compressed format", "Tex/A", all, {".png"},
         {"Tex/A.dds", "Tex/A.pvr", "Tex/A.atc", "Tex/A.etc", "Tex/A.png"}, TEXSRC_PNG},
        {"no compressed formats", "Tex/B", 0, {".png"}, {"Tex/B.png"}, TEXSRC_PNG},
        {"DXT1 alone is not enough for DDS first", "Tex/C", RCAPS_DXT1_RGB | RCAPS_DXT1_RGBA, {".jpg"},
         {"Tex/C.png", "Tex/C.jpg"}, TEXSRC_JPG},
        {"DDS last of all", "Tex/D", RCAPS_ETC, {".dds"}, {"Tex/D.etc", "Tex/D.png", "Tex/D.jpg", "Tex/D.wep", "Tex/D.dds"},
         TEXSRC_DDS},
        {"WebP", "Tex/E", 0, {".wep"}, {"Tex/E.png", "Tex/E.jpg", "Tex/E.wep"}, TEXSRC_WEBP},
        {"ATC as the first compressed format", "Tex/F", RCAPS_AMDTC | RCAPS_ETC, {".atc", ".png"}, {"Tex/F.atc"},
         TEXSRC_ATC},
        {"nothing loads", "Tex/G", all, {}, {"Tex/G.dds", "Tex/G.pvr", "Tex/G.atc", "Tex/G.etc", "Tex/G.png",
         "Tex/G.jpg", "Tex/G.wep", "Tex/G.dds"}, 0},
        {"the caller's extension selects nothing", "Tex/H.png", RCAPS_PVRTC, {".png"}, {"Tex/H.pvr", "Tex/H.png"},
         TEXSRC_PNG},
        {"a dot in a folder is no extension", "Res.v2/I", 0, {".png"}, {"Res.v2/I.png"}, TEXSRC_PNG},
    };
    // Each case has its own name, because a name already in the cache would come back without a
    // loader being asked.
    for (const Case& c : cases) {
        RenderState.dwCaps = c.caps;
        g_Accept = c.accept;
        g_Tried.clear();
        tagITEXINFO* t = LoadTexture(c.name, 0);
        // Comparing the whole list also proves that the search ends at the first success: "Tex/F"
        // accepts .atc and .png, yet only the .atc path appears.
        EXPECT_EQ(c.tried, g_Tried) << c.what;
        // A source of 0 marks the case in which no format loads and no record may come back.
        if (!c.source) {
            EXPECT_EQ(nullptr, t) << c.what;
            continue;
        }
        ASSERT_NE(nullptr, t) << c.what;
        EXPECT_EQ(c.source, t->dwSourceFormat) << c.what;
        // The record keeps the caller's name, so "Tex/H.png" stays as given although its extension
        // was replaced for the search.
        EXPECT_STREQ(c.name, t->szName) << c.what;
    }
}

// Repeat needs both sides to be powers of two: 128x60 clamps because of its height alone, and 1x1
// repeats because 1 counts as one.
TEST_F(TextureTest, RecordedWrapFollowsThePowerOfTwoRule)
{
    for (tagTEXTUREFORMAT& f : TextureFormats)
        f.pfnLoad = FakeLoad;
    g_Accept = {".png"};
    struct Case {
        int w, h;
        DWORD wrap;
    } cases[] = {{100, 64, GL_CLAMP_TO_EDGE}, {128, 64, GL_REPEAT}, {128, 60, GL_CLAMP_TO_EDGE}, {1, 1, GL_REPEAT}};
    int n = 0;
    for (const Case& c : cases) {
        g_FakeW = c.w;
        g_FakeH = c.h;
        // The running number gives a fresh name each time; a repeated one would return the first
        // record with its old size.
        tagITEXINFO* t = LoadTexture(("Tex/W" + std::to_string(n++)).c_str(), 0);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(c.wrap, t->dwWrapS) << c.w << "x" << c.h;
        EXPECT_EQ(c.wrap, t->dwWrapT) << c.w << "x" << c.h;
    }
    // TearDown does not reset the fake size, so it is put back here for later tests.
    g_FakeW = 128;
    g_FakeH = 64;
}

// With non-power-of-two support an odd-sized image grows to multiples of 8, so 100x60 is stored as
// 104x64. When powers of two are forced or nothing else is supported, it becomes 128x64 and may
// repeat.
TEST_F(TextureTest, PngSizeRule)
{
    struct Case {
        const char* what;
        DWORD caps;
        DWORD forcePow2;
        int w, h;
        int sw, sh;
        GLint wrap;
    } cases[] = {
        {"multiples of 8", RCAPS_NONPOW2, 0, 100, 60, 104, 64, GL_CLAMP_TO_EDGE},
        {"forced powers of two", RCAPS_NONPOW2, 1, 100, 60, 128, 64, GL_REPEAT},
        {"no non-power-of-two support", 0, 0, 100, 60, 128, 64, GL_REPEAT},
        {"powers of two stay", RCAPS_NONPOW2, 0, 64, 32, 64, 32, GL_REPEAT},
        // Once one side is not a power of two, both sides are rounded.
        {"a power-of-two height is rounded too", RCAPS_NONPOW2, 0, 100, 4, 104, 8, GL_CLAMP_TO_EDGE},
        {"a power-of-two width is rounded too", RCAPS_NONPOW2, 0, 4, 100, 8, 104, GL_CLAMP_TO_EDGE},
        {"a power-of-two side stays when forced", RCAPS_NONPOW2, 1, 100, 4, 128, 4, GL_REPEAT},
        // Rows of 6 bytes: read skewed unless the upload packs them tightly.
        {"tight 24-bit rows", RCAPS_NONPOW2, 0, 2, 2, 2, 2, GL_REPEAT},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderState.dwCaps = c.caps;
        RenderState.bForcePOW2 = c.forcePow2;
        std::string rows;
        // Every pixel carries its own position as x, y and x + y, so a shifted or skewed row shows
        // as a wrong colour and not just as a wrong picture.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                rows += {(char)x, (char)y, (char)(x + y)};
        std::string name = PutPng("Size" + std::to_string(n++), {c.w, c.h, 2, 8, false, rows, {}});
        tagITEXINFO* t = LoadTexture(name.c_str(), 0);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(c.sw, t->iWidth);
        EXPECT_EQ(c.sh, t->iHeight);
        // The scale maps the image's edge into the padded texture: 100 / 104 is about 0.96.
        EXPECT_FLOAT_EQ((float)c.w / c.sw, t->fUVScaleX);
        EXPECT_FLOAT_EQ((float)c.h / c.sh, t->fUVScaleY);
        // Counts the stored size with its padding: 104 * 64 * 3 is 19968 bytes.
        EXPECT_EQ(c.sw * c.sh * 3, t->iByteSize);
        EXPECT_EQ(3, t->nComponents);
        EXPECT_EQ((DWORD)c.wrap, t->dwWrapS);
        // The record and GL hold the wrap mode separately, so both are checked.
        EXPECT_EQ(c.wrap, TexParam(t, GL_TEXTURE_WRAP_S));
        EXPECT_EQ(c.wrap, TexParam(t, GL_TEXTURE_WRAP_T));
        EXPECT_EQ(GL_LINEAR, TexParam(t, GL_TEXTURE_MIN_FILTER));
        std::vector<DWORD> px = ReadBack(t);
        // The four corners are enough to catch a wrong row length, a flipped image or a lost last
        // row or column.
        for (int y : {0, c.h - 1})
            for (int x : {0, c.w - 1})
                EXPECT_EQ(Rgba(x, y, x + y, 255), Texel(t, px, x, y)) << x << "," << y;
        // The first column past the image exists only when the width was padded, and likewise the
        // first row below it.
        if (c.sw > c.w) {
            EXPECT_EQ(Rgba(0, 0, 0, 255), Texel(t, px, c.w, 0)); // the padding
        }
        if (c.sh > c.h) {
            EXPECT_EQ(Rgba(0, 0, 0, 255), Texel(t, px, 0, c.h));
        }
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
    }
}

// Photo_a.jpg supplies the alpha channel of Photo.jpg, which turns the texture from RGB into RGBA.
// With the switch off, the same two files give plain RGB.
TEST_F(TextureTest, JpegTexturesAndTheirCompanion)
{
    ASSERT_TRUE(files.Write("Photo.jpg", JpegFixture("color100x60.jpg")));
    ASSERT_TRUE(files.Write("Photo_a.jpg", JpegFixture("grey100x60.jpg")));
    struct Case {
        const char* what;
        DWORD companion;
        DWORD caps;
        DWORD format;
        int sw, sh;
        GLint wrap;
    } cases[] = {
        // 100 and 60 are multiples of 4: no padding with non-power-of-two support.
        {"with its alpha", 1, RCAPS_NONPOW2, GL_RGBA, 100, 60, GL_CLAMP_TO_EDGE},
        {"companion off", 0, RCAPS_NONPOW2, GL_RGB, 100, 60, GL_CLAMP_TO_EDGE},
        {"powers of two", 1, 0, GL_RGBA, 128, 64, GL_REPEAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bJpegAlphaCompanion = c.companion;
        RenderState.dwCaps = c.caps;
        tagITEXINFO* t = LoadTexture(files.Path("Photo").c_str(), 0);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ((DWORD)TEXSRC_JPG, t->dwSourceFormat);
        EXPECT_EQ(c.format, t->dwFormat);
        EXPECT_EQ(c.sw, t->iWidth);
        EXPECT_EQ(c.sh, t->iHeight);
        EXPECT_FLOAT_EQ(100.0f / c.sw, t->fUVScaleX);
        EXPECT_FLOAT_EQ(60.0f / c.sh, t->fUVScaleY);
        EXPECT_EQ(c.wrap, TexParam(t, GL_TEXTURE_WRAP_S));
        // No copy of the pixels may stay in memory after the upload.
        EXPECT_EQ(nullptr, t->pPixels);
        // Forces the count to 1 so that this release really frees the record. Otherwise the next
        // case would get the cached texture, made under the previous settings.
        t->nRefCount = 1;
        ReleaseTexture(t);
    }
}

// The PNG comes earlier in the format order, so a JPEG as the source shows that the PNG step
// failed and the search went on.
TEST_F(TextureTest, SixteenBitPngGivesWayToTheJpeg)
{
    PutPng("Both", {4, 4, 2, 16, false, "", {}});
    ASSERT_TRUE(files.Write("Both.jpg", JpegFixture("s420.jpg")));
    tagITEXINFO* t = LoadTexture(files.Path("Both").c_str(), 0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ((DWORD)TEXSRC_JPG, t->dwSourceFormat);
    EXPECT_EQ(64, t->iWidth); // 61 to the next multiple of 4
}

// A loader binds textures behind the cache's back. The cache must afterwards claim nothing about
// the unit that was used, or a later bind could be skipped while GL holds something else.
TEST_F(TextureTest, LoadersLeaveTheCacheTruthful)
{
    tagITEXINFO* a = CreateTexture(GL_RGBA, 4, 4, 0, "A");
    BindTexture(3, a);
    ExpectCacheTellsTheTruth("after a bind on unit 3");
    tagITEXINFO* t = LoadTexture(PutRgbPng("Loaded", 4, 4).c_str(), 0);
    ASSERT_NE(nullptr, t);
    // The loader used unit 0: the cache follows and binds there for real next.
    EXPECT_EQ(0u, RenderState.dwActiveUnit);
    // An empty entry claims nothing, so the next bind on unit 0 cannot be skipped.
    EXPECT_EQ(nullptr, RenderState.BoundTextures[0]);
    ExpectCacheTellsTheTruth("after a load");
    // The counter tells a real bind from a skipped one: exactly one more is expected, although the
    // texture was bound during its load.
    DWORD changes = RenderState.dwTextureChanges;
    BindTexture(0, t);
    EXPECT_EQ(changes + 1, RenderState.dwTextureChanges);
    EXPECT_EQ((GLint)t->dwGLName, BoundOnUnit(0));
}

// A created texture has the size that was asked for, without rounding, and stays bound on the
// active unit.
TEST_F(TextureTest, CreateTextureMakesABoundRecord)
{
    // Only the cache's number changes here, not GL's unit. The check after CreateTexture passes
    // only if that call also made unit 2 active in GL.
    RenderState.dwActiveUnit = 2;
    struct Case {
        DWORD format;
        int w, h;
        const char* name;
        int components;
        GLint wrap;
    } cases[] = {
        {GL_RGB, 100, 64, "Frame", 3, GL_CLAMP_TO_EDGE},
        {GL_RGBA, 128, 64, nullptr, 4, GL_REPEAT},
        {GL_ALPHA, 16, 16, "Alpha", 1, GL_REPEAT},
    };
    for (const Case& c : cases) {
        tagITEXINFO* t = CreateTexture(c.format, c.w, c.h, TEXUSAGE_GENERATED, c.name);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(RenderState.BoundTextures[2], t);
        ExpectCacheTellsTheTruth("after CreateTexture");
        EXPECT_EQ(c.components, t->nComponents);
        // 100 * 64 * 3 is 19200 bytes for the first case: the sides are taken as given, which is
        // also why the UV scale is 1.
        EXPECT_EQ(c.w * c.h * c.components, t->iByteSize);
        EXPECT_EQ(1, t->nRefCount);
        EXPECT_EQ(TEXUSAGE_GENERATED, t->dwUsage);
        EXPECT_FLOAT_EQ(1.0f, t->fUVScaleX);
        EXPECT_EQ((DWORD)c.wrap, t->dwWrapS);
        EXPECT_EQ(c.wrap, TexParam(t, GL_TEXTURE_WRAP_T));
        if (c.name) {
            EXPECT_STREQ(c.name, t->szName);
        } else {
            // A record without a name is named after its own address, which keeps such names
            // distinct while the records live.
            char expected[32];
            snprintf(expected, sizeof(expected), "%p", (void*)t);
            EXPECT_STREQ(expected, t->szName);
            EXPECT_EQ(0, strncmp(t->szName, "0x", 2));
        }
        EXPECT_EQ((int)strlen(t->szName), t->nNameLength);
    }
}

// A null texture means White, and it is cached like any other. With texturing off White is bound
// too, but the entry stays empty.
TEST_F(TextureTest, NullBindsWhiteOnceAndTexturingOffNeverCaches)
{
    DWORD changes = RenderState.dwTextureChanges;
    BindTexture(5, nullptr); // a fresh unit: White, not texture 0
    EXPECT_EQ((GLint)white.dwGLName, BoundOnUnit(5));
    BindTexture(5, nullptr);
    // Two calls, one change: the second null bind finds White already there and is skipped.
    EXPECT_EQ(changes + 1, RenderState.dwTextureChanges);
    ExpectCacheTellsTheTruth("after null binds");

    tagITEXINFO* a = CreateTexture(GL_RGBA, 2, 2, 0, "A");
    RenderState.bTexture = 0;
    changes = RenderState.dwTextureChanges;
    BindTexture(4, a);
    BindTexture(4, a);
    EXPECT_EQ((GLint)white.dwGLName, BoundOnUnit(4));
    EXPECT_EQ(nullptr, RenderState.BoundTextures[4]);
    // Both binds are real because nothing was cached after the first.
    EXPECT_EQ(changes + 2, RenderState.dwTextureChanges);
    RenderState.bTexture = 1;
    // Had the cache named this texture while White was bound, this bind would be skipped and White
    // would stay.
    BindTexture(4, a);
    EXPECT_EQ((GLint)a->dwGLName, BoundOnUnit(4));
}

// SetWrapS and SetWrapT work on the texture of the active unit, while the SetTexture functions
// take a record and bind it there first.
TEST_F(TextureTest, WrapSettersUpdateRecordGlAndCache)
{
    tagITEXINFO* t = CreateTexture(GL_RGBA, 8, 8, 0, "Wrapped");
    tagITEXINFO* other = CreateTexture(GL_RGBA, 8, 8, 0, "Other");
    BindTexture(1, t);
    SetWrapS(GL_CLAMP_TO_EDGE);
    SetWrapT(GL_MIRRORED_REPEAT);
    EXPECT_EQ((DWORD)GL_CLAMP_TO_EDGE, GetWrapS());
    EXPECT_EQ((DWORD)GL_MIRRORED_REPEAT, GetWrapT());
    EXPECT_EQ((DWORD)GL_CLAMP_TO_EDGE, t->dwWrapS);
    EXPECT_EQ((DWORD)GL_MIRRORED_REPEAT, t->dwWrapT);
    // Reading goes through unit 7 and returns to unit 1, so the calls further down still work on
    // unit 1.
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParam(t, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_MIRRORED_REPEAT, TexParam(t, GL_TEXTURE_WRAP_T));
    // The texture that was not bound keeps the wrap mode it was created with.
    EXPECT_EQ((DWORD)GL_REPEAT, other->dwWrapS);

    SetTextureWrapS(other, GL_CLAMP_TO_EDGE);
    // The call replaced the texture of unit 1, and the cache must say so.
    EXPECT_EQ(other, RenderState.BoundTextures[1]);
    ExpectCacheTellsTheTruth("after SetTextureWrapS");
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParam(other, GL_TEXTURE_WRAP_S));
    SetTextureParameter(t, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    EXPECT_EQ(t, RenderState.BoundTextures[1]);
    ExpectCacheTellsTheTruth("after SetTextureParameter");
    EXPECT_EQ(GL_NEAREST, TexParam(t, GL_TEXTURE_MAG_FILTER));
    // Null records are ignored and must not reach GL, where they would change the bound texture or
    // raise an error.
    SetTextureWrapS(nullptr, GL_REPEAT);
    SetTextureParameter(nullptr, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

// Two loads of one name share a record with a count of 2. The first release only counts down; the
// second deletes the GL texture and the record.
TEST_F(TextureTest, ReleaseCountsDownAndForgetsTheRecord)
{
    std::string name = PutRgbPng("Shared", 4, 4);
    tagITEXINFO* t = LoadTexture(name.c_str(), 0);
    ASSERT_EQ(t, LoadTexture(name.c_str(), 0));
    // Copied now because the record is gone after the last release, when the name is still needed
    // for the check.
    GLuint gl = t->dwGLName;
    BindTexture(2, t);
    BindTexture(6, t);
    ReleaseTexture(t);
    EXPECT_EQ(1, t->nRefCount);
    EXPECT_TRUE(glIsTexture(gl));
    EXPECT_EQ(1, GetTextureCount());
    ReleaseTexture(t);
    EXPECT_FALSE(glIsTexture(gl));
    EXPECT_EQ(0, GetTextureCount());
    // Both units must forget the record. An entry left behind would point to freed memory.
    EXPECT_EQ(nullptr, RenderState.BoundTextures[2]);
    EXPECT_EQ(nullptr, RenderState.BoundTextures[6]);
    ExpectCacheTellsTheTruth("after release");
    ReleaseTexture(nullptr);

    // References: null means the Dummy texture.
    tagITEXINFO* dummy = CreateTexture(GL_RGB, 4, 4, 0, "Data/Res/Tex/Dummy");
    // From here on the null reference has a texture to stand for it, and taking one counts like
    // any other: 1 becomes 2.
    pDummyTexture = dummy;
    EXPECT_EQ(dummy, AddTextureRef(nullptr));
    EXPECT_EQ(2, dummy->nRefCount);
    IncTextureRef(dummy);
    DecTextureRef(dummy);
    EXPECT_EQ(2, dummy->nRefCount);
    // Cleared before TearDown releases the record it points to. Without a Dummy texture, a null
    // reference stays null.
    pDummyTexture = nullptr;
    EXPECT_EQ(nullptr, AddTextureRef(nullptr));
}

// The first records live on the stack and never enter the texture list; they need no GL texture,
// as the pixel query reads only pPixels.
TEST_F(TextureTest, QueriesOfRecordsAndNull)
{
    BYTE rgb[] = {1, 2, 3, 4, 5, 6};
    BYTE rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    tagITEXINFO t3 = {};
    t3.iWidth = 2;
    t3.iHeight = 1;
    t3.nComponents = 3;
    t3.pPixels = rgb;
    tagITEXINFO t4 = t3;
    t4.nComponents = 4;
    t4.pPixels = rgba;
    tagITEXINFO none = t3;
    none.pPixels = nullptr;
    tagITEXINFO grey = t3;
    grey.nComponents = 1;
    struct Case {
        const tagITEXINFO* t;
        int x, y;
        DWORD expected;
    } cases[] = {
        {&t3, 1, 0, 0xFF060504}, {&t4, 1, 0, 0x08070605}, {&t3, 2, 0, 0},          {&t3, 0, 1, 0},
        {&t3, -1, 0, 0},         {&t3, 0, -1, 0},         {nullptr, 0, 0, 0},      {&none, 0, 0, 0xFFFFFFFF},
        {&grey, 0, 0, 0xFFFFFFFF},
    };
    // Pixel 1 of the 3-byte row is 4, 5, 6, which packs to 0xFF060504 with full alpha. Coordinates
    // outside the image and a null record give 0, while a record without pixels or with one
    // component gives opaque white.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetTexturePixel(c.t, c.x, c.y)) << c.x << "," << c.y;

    EXPECT_STREQ("Data/Res/Tex/Dummy", GetTextureName(nullptr));
    EXPECT_EQ(0u, GetTextureGLName(nullptr));
    EXPECT_EQ(0u, GetTextureUsage(nullptr));
    EXPECT_FALSE(IsRenderTarget(nullptr));
    tagITEXINFO target = {};
    target.dwColorRB = target.dwDepthRB = target.dwFramebuffer = 1;
    // Three of the four objects are set here, and that is not enough; the resolve framebuffer is
    // needed too.
    EXPECT_FALSE(IsRenderTarget(&target));
    target.dwResolveFB = 1;
    EXPECT_TRUE(IsRenderTarget(&target));

    tagITEXINFO* a = CreateTexture(GL_RGB, 4, 2, 7, "First");
    tagITEXINFO* b = CreateTexture(GL_RGB, 4, 2, 0, "Second");
    SetTextureName(b, "Renamed");
    EXPECT_STREQ("Renamed", GetTextureName(b));
    EXPECT_EQ(7, b->nNameLength);
    EXPECT_EQ(7u, GetTextureUsage(a));
    EXPECT_EQ(a->dwGLName, GetTextureGLName(a));
    // Indices follow the order of creation, and those outside the list give null.
    EXPECT_EQ(a, GetTextureByIndex(0));
    EXPECT_EQ(b, GetTextureByIndex(1));
    EXPECT_EQ(nullptr, GetTextureByIndex(2));
    EXPECT_EQ(nullptr, GetTextureByIndex(-1));
    tagTEXINFO info = {};
    // A marker value that shows whether the call wrote anything: for a null texture the structure
    // must stay as it was.
    info.iWidth = 99;
    GetTextureInfo(nullptr, &info);
    EXPECT_EQ(99, info.iWidth);
    GetTextureInfo(a, &info);
    EXPECT_EQ(4, info.iWidth);
    // 4 * 2 pixels of 3 bytes each.
    EXPECT_EQ(24, info.iByteSize);
    EXPECT_EQ(a->dwGLName, info.dwGLName);
}

// The small texture is created first, so finding the large one ahead of it shows that the dump
// sorts by size.
TEST_F(TextureTest, DumpListsTexturesLargestFirst)
{
    std::string logPath = files.Path("Dump.log.txt");
    // The test works with a log of its own; the previous pointer is put back once that log is
    // deleted.
    CLog* saved = pLog;
    CLog* log = new CLog(logPath.c_str(), 4);
    CreateTexture(GL_RGB, 2, 2, 0, "Small");
    CreateTexture(GL_RGBA, 8, 8, 0, "Large");
    tagITEXINFO* anon = CreateTexture(GL_RGB, 4, 4, 0, nullptr);
    anon->szName[0] = 0; // nameless records are counted but not listed
    DumpTextures(true);
    // Deleted before the file is read, so that no line is still waiting in an open log.
    delete log;
    pLog = saved;
    std::string text = ReadWholeFile(logPath);
    size_t large = text.find("Large, N/A,    8 x    8, 4,      256 bytes, 0x1908, NOT compressed!");
    size_t small = text.find("Small, N/A,    2 x    2, 3,       12 bytes, 0x1907, NOT compressed!");
    EXPECT_NE(std::string::npos, large) << text;
    EXPECT_NE(std::string::npos, small) << text;
    EXPECT_LT(large, small);
    EXPECT_NE(std::string::npos, text.find("Textures (name, dimensions, components, size, format, compression):"));
    // 256 + 12 + 48 bytes: the nameless 4x4 RGB texture is part of the total.
    EXPECT_NE(std::string::npos, text.find("3 items, 316 bytes"));
    // "Large" has 5 letters, so 51 spaces fill the column of 56.
    EXPECT_NE(std::string::npos, text.find(std::string(51, ' ') + "Large,")) << "names right-aligned in 56";
    // The dump reorders the list itself, not a copy, so indices into it can change afterwards.
    EXPECT_EQ(TextureList.pFirst->szName, std::string("Large"));
}

// An upload may change the size and format of an existing record, here from 1x1 RGBA to 2x2 RGB,
// and every derived field must follow.
TEST_F(TextureTest, UploadAndLightRamp)
{
    tagITEXINFO* t = CreateTexture(GL_RGBA, 1, 1, 0, "Upload");
    const BYTE px[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(UploadTexture(t, px, 0, GL_RGB, 2, 2)); // 6-byte rows
    EXPECT_EQ((DWORD)GL_RGB, t->dwFormat);
    EXPECT_EQ(3, t->nComponents);
    EXPECT_EQ(12, t->iByteSize);
    std::vector<DWORD> back = ReadBack(t);
    // Entry 2 is the start of row 1. With GL's default alignment of 4, that row would be read from
    // byte 8 instead of byte 6 and give 9, 10, 11.
    EXPECT_EQ(Rgba(7, 8, 9, 255), back[2]); // second row, first pixel
    EXPECT_EQ(t, RenderState.BoundTextures[RenderState.dwActiveUnit]);
    // A format GL does not know: refused, no error left behind.
    EXPECT_FALSE(UploadTexture(t, px, 0, 0x1234, 2, 2));
    // The refused upload must take its GL error with it, or a later check would blame other code.
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());

    tagITEXINFO* ramp = CreateLightRamp(4, 2, 1.0f, 0.5f, 0.0f, 1.0f);
    ASSERT_NE(nullptr, ramp);
    EXPECT_STREQ("htexLight", ramp->szName);
    EXPECT_EQ(TEXUSAGE_GENERATED, ramp->dwUsage);
    back = ReadBack(ramp);
    // Pixel (column j, row i): colour x j / 4, alpha (i / 2) ^ 1.
    EXPECT_EQ(Rgba(0, 0, 0, 0), back[0]);
    // Column 3 of 4 gives 255 * 3 / 4 = 191.25 for red and half of that for green, both cut and
    // not rounded. Row 0 has alpha 0.
    EXPECT_EQ(Rgba(191, 95, 0, 0), back[3]);
    // Column 2 of row 1: red 127.5, green 63.75 and alpha 127.5, cut to whole numbers.
    EXPECT_EQ(Rgba(127, 63, 0, 127), back[4 + 2]);
}

// Reloading keeps the record, so pointers held elsewhere stay valid, and replaces only the GL
// texture behind it.
TEST_F(TextureTest, ReloadReadsTheFilesAgain)
{
    std::string name = PutRgbPng("Reload", 4, 4, 200, 0, 0);
    tagITEXINFO* t = LoadTexture(name.c_str(), 0);
    tagITEXINFO* generated = CreateTexture(GL_RGB, 4, 4, TEXUSAGE_GENERATED);
    ASSERT_NE(nullptr, t);
    GLuint oldName = t->dwGLName, generatedName = generated->dwGLName;
    // Writes a green picture over the red one under the same name, so the colour tells which
    // version GL holds.
    PutRgbPng("Reload", 4, 4, 0, 200, 0);
    ReloadTextures();
    EXPECT_NE(oldName, t->dwGLName);
    EXPECT_FALSE(glIsTexture(oldName));
    // A generated texture has no file to read again, so it must keep its GL name and its contents.
    EXPECT_EQ(generatedName, generated->dwGLName);
    EXPECT_STREQ(name.c_str(), t->szName);
    EXPECT_EQ(Rgba(0, 200, 0, 255), ReadBack(t)[0]);
}

// The capability alone changes nothing; the user's setting must be on as well. Two textures are
// checked because the call has to reach the whole list and not only the bound one.
TEST_F(TextureTest, AnisotropyOnEveryTexture)
{
    RenderState.dwCaps |= RCAPS_ANISOTROPY;
    tagITEXINFO* a = CreateTexture(GL_RGBA, 4, 4, 0, "A");
    tagITEXINFO* b = CreateTexture(GL_RGBA, 4, 4, 0, "B");
    ApplyAnisotropy(4); // switched off: nothing
    EXPECT_EQ(1, TexParam(a, 0x84FE));
    OSEnv.bAnisotropy = 1;
    ApplyAnisotropy(4);
    EXPECT_EQ(4, TexParam(a, 0x84FE));
    EXPECT_EQ(4, TexParam(b, 0x84FE));
    ExpectCacheTellsTheTruth("after anisotropy");
}

// Reads real files from the source tree, so KEVA_SOURCE_DIR must be set; there is no fallback
// here.
TEST_F(TextureTest, DemoDataHoldsTheDefaultTextures)
{
    const char* src = getenv("KEVA_SOURCE_DIR");
    ASSERT_NE(nullptr, src);
    pFile->SetBaseFolder((std::string(src) + "/TBKN/Droid/assets/").c_str());
    // Without compressed formats: Dummy is the DXT1 file decoded in software.
    DWORD savedDdsOff = bDdsOff;
    // Dummy must still load from its DDS file with this flag set, since the capabilities include
    // no DXT support.
    bDdsOff = 1;
    struct Case {
        const char* name;
        DWORD source;
        DWORD topLeft;
    } cases[] = {
        {"Data/Res/Tex/White", TEXSRC_WEBP, Rgba(255, 255, 255, 255)},
        {"Data/Res/Tex/Red", TEXSRC_PNG, Rgba(255, 0, 0, 255)},
        {"Data/Res/Tex/Dummy", TEXSRC_DDS, Rgba(255, 0, 255, 255)},
    };
    for (const Case& c : cases) {
        tagITEXINFO* t = LoadTexture(c.name, 0);
        ASSERT_NE(nullptr, t) << c.name;
        EXPECT_EQ(c.source, t->dwSourceFormat) << c.name;
        EXPECT_TRUE(IsPowerOfTwo(t->iWidth) && IsPowerOfTwo(t->iHeight)) << c.name;
        // One texel is enough to tell the three flat defaults apart and to show that the decoded
        // channels are in the right order.
        EXPECT_EQ(c.topLeft, Texel(t, ReadBack(t), 0, 0)) << c.name;
    }
    bDdsOff = savedDdsOff;
}

// These helpers work on plain numbers and need no GL context, so they run without the fixture.
TEST(TextureHelpersTest, PowersOfTwoAndFormats)
{
    struct Case {
        DWORD n;
        bool pow2;
        DWORD next;
        int log2;
    } cases[] = {
        {0, false, 0, 0},     {1, true, 1, 0},      {2, true, 2, 1},         {3, false, 4, 2},
        {100, false, 128, 7}, {128, true, 128, 7},  {65536, true, 65536, 16}, {70000, false, 131072, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.pow2, IsPowerOfTwo(c.n)) << c.n;
        // A power of two is its own next one: 128 stays 128, while 100 goes up to 128, which is 2
        // to the 7th. Zero gives 0.
        EXPECT_EQ(c.next, NextPowerOfTwo(c.n)) << c.n;
        EXPECT_EQ(c.log2, Log2Ceil(c.n)) << c.n;
    }
    struct Format {
        DWORD format;
        int components;
    } formats[] = {{GL_RGB, 3}, {0x83F1, 3}, {GL_RGBA, 4}, {0x80E1, 4}, {0x83F2, 4}, {0x83F3, 4},
                   {GL_ALPHA, 1}, {GL_LUMINANCE, 1}, {0x83F0, 1}};
    for (const Format& f : formats)
        EXPECT_EQ(f.components, FormatComponents(f.format)) << std::hex << f.format;
    DWORD saved = OSEnv.dwColorBits;
    // At 16-bit colour only textures without alpha use the packed 5-6-5 type, as it has no bits
    // for a fourth component.
    OSEnv.dwColorBits = 16;
    EXPECT_EQ((DWORD)GL_UNSIGNED_SHORT_5_6_5, PixelTypeFor(3));
    EXPECT_EQ((DWORD)GL_UNSIGNED_BYTE, PixelTypeFor(4));
    OSEnv.dwColorBits = 32;
    EXPECT_EQ((DWORD)GL_UNSIGNED_BYTE, PixelTypeFor(3));
    // OSEnv is shared by all tests in the program, so the old depth goes back.
    OSEnv.dwColorBits = saved;
}
