#pragma once
// The text system on the demo data: a 640-pixel-high screen (so the base
// size stays 24), English, defaults and fonts put back after each test.
#include <string>

#include "FontFixture.h"
#include "StringUtil.h"
#include "TexFont.h"
#include "Text.h"

constexpr const char* kMini = "Data/Res/Fnt/Mini";

class TextFixture : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        savedDefaults = FontDefaults;
        savedHeight = OSEnv.dwHeight;
        savedDebug = OSEnv.bDebug;
        StrCopy(savedLang, OSEnv.szLangCode);
        OSEnv.dwHeight = 640;
        OSEnv.bDebug = 0;
        StrCopy(OSEnv.szLangCode, "en");
    }

    void TearDown() override
    {
        FreeFonts();
        FontList.RemoveAll(); // records that kept references
        bKerningEnabled = 0;
        FontDefaults = savedDefaults;
        OSEnv.dwHeight = savedHeight;
        OSEnv.bDebug = savedDebug;
        StrCopy(OSEnv.szLangCode, savedLang);
        FontFixture::TearDown();
    }

    // The demo font copied into the temporary tree under another name.
    void CopyFont(const std::string& rel)
    {
        ASSERT_FALSE(MiniTtfBytes().empty());
        ASSERT_TRUE(tmp.Write(rel, MiniTtfBytes()));
    }

    float Advance(char16_t c) { return GetFontGlyph(pCurFont->pFont, c)->fAdvanceX * pCurFont->fScale; }

    float Width(const char* text)
    {
        float size[2];
        MeasureText(text, size, false);
        return size[0];
    }

    tagFONTDEFAULTS savedDefaults;
    DWORD savedHeight = 0, savedDebug = 0;
    char savedLang[16] = {};
};
