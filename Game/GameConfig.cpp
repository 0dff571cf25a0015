#include "GameConfig.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "Env.h"
#include "FileLayer.h"
#include "IniFile.h"
#include "Level2D.h"
#include "MessageBox.h"
#include "NumberText.h"
#include "SoundManager.h"
#include "StringUtil.h"
#include "Text.h"
#include "Texture.h"
#include "VirtualScreen.h"

tagGAMECFG GameCfg;
char szCfgPath[260];

tagITEXINFO* pParticleTex;
tagFONTINFO* pFontMenu;
tagFONTINFO* pFontHud;
tagFONTINFO* pFontScore;
tagFONTINFO* pFontSplash;
tagFONTINFO* pFontDialog;
DWORD dwColorMenu = 0xffffffff, dwColorHud = 0xffffffff, dwColorScore = 0xffffffff, dwColorSplash = 0xffffffff,
      dwColorDialog = 0xffffffff;
tagSAMPLE* pSfxBad;
tagSAMPLE* pSfxClick;
tagSAMPLE* pSfxHint;
tagSAMPLE* pSfxPause;
tagSAMPLE* pSfxSelect;
tagSAMPLE* pSfxRain;
tagALERTSTYLE AlertStyle;

static const char* const kSection = "HO";

namespace {

enum KeyType { K_INT, K_FLOAT, K_VEC4, K_ZONES, K_TEXT, K_FONT };

struct tagCFGKEY {
    const char* szKey;
    KeyType type;
    void* pValue;
};

// Every tuning key in the order the file holds them (and is written back).
const tagCFGKEY kKeys[] = {
    {"dwMaxBadClicks", K_INT, &GameCfg.dwMaxBadClicks},
    {"dwMaxBadClickSeries", K_INT, &GameCfg.dwMaxBadClickSeries},
    {"dwScorePerItem", K_INT, &GameCfg.dwScorePerItem},
    {"dwScoreBadClick", K_INT, &GameCfg.dwScoreBadClick},
    {"fTimeBadClick", K_FLOAT, &GameCfg.fTimeBadClick},
    {"dwComboHits", K_INT, &GameCfg.dwComboHits},
    {"fComboSpeed", K_FLOAT, &GameCfg.fComboSpeed},
    {"dwBonusHits", K_INT, &GameCfg.dwBonusHits},
    {"dwM3Freq", K_INT, &GameCfg.dwM3Freq},
    {"dwZones", K_ZONES, GameCfg.dwZones},
    {"Hint.fMaxScale", K_FLOAT, &GameCfg.fHintMaxScale},
    {"Hint.fSpeed", K_FLOAT, &GameCfg.fHintSpeed},
    {"Hint.iMode", K_INT, &GameCfg.iHintMode},
    {"Hint.c", K_VEC4, &GameCfg.cHint},
    {"Take.fFactor", K_FLOAT, &GameCfg.fTakeFactor},
    {"Take.fMaxScale", K_FLOAT, &GameCfg.fTakeMaxScale},
    {"Take.fMinScale", K_FLOAT, &GameCfg.fTakeMinScale},
    {"Take.fSpeed", K_FLOAT, &GameCfg.fTakeSpeed},
    {"Take.fDuration", K_FLOAT, &GameCfg.fTakeDuration},
    {"Splash.v", K_VEC4, &GameCfg.vSplash},
    {"Splash.cGood", K_VEC4, &GameCfg.cSplashGood},
    {"Splash.cBad", K_VEC4, &GameCfg.cSplashBad},
    {"Time.Critical.fLimit", K_FLOAT, &GameCfg.fTimeCriticalLimit},
    {"Time.Critical.fSpeed", K_FLOAT, &GameCfg.fTimeCriticalSpeed},
    {"Time.Warning.fLimit", K_FLOAT, &GameCfg.fTimeWarningLimit},
    {"Time.Warning.fSpeed", K_FLOAT, &GameCfg.fTimeWarningSpeed},
    {"Time.fAlpha", K_FLOAT, &GameCfg.fTimeAlpha},
    {"Particles.vSpeed", K_VEC4, &GameCfg.vParticleSpeed},
    {"Particles.vGravity", K_VEC4, &GameCfg.vParticleGravity},
    {"Particles.vSpread", K_VEC4, &GameCfg.vParticleSpread},
    {"Particles.fSize", K_FLOAT, &GameCfg.fParticleSize},
    {"Particles.fDecay", K_FLOAT, &GameCfg.fParticleDecay},
    {"Particles.fDecayCurve", K_FLOAT, &GameCfg.fParticleDecayCurve},
    {"Particles.fDecayBoost", K_FLOAT, &GameCfg.fParticleDecayBoost},
    {"Particles.fPPF", K_FLOAT, &GameCfg.fParticlePPF},
    {"Particles.fDensity", K_FLOAT, &GameCfg.fParticleDensity},
    {"Particles.cBeg", K_VEC4, &GameCfg.cParticleBeg},
    {"Particles.cEnd", K_VEC4, &GameCfg.cParticleEnd},
    {"Particles.iMode", K_INT, &GameCfg.iParticleMode},
    {"Particles.szTexName", K_TEXT, GameCfg.szParticleTex},
    {"Fonts.Menu", K_FONT, &GameCfg.FontMenu},
    {"Fonts.Hud", K_FONT, &GameCfg.FontHud},
    {"Fonts.Score", K_FONT, &GameCfg.FontScore},
    {"Fonts.Splash", K_FONT, &GameCfg.FontSplash},
    {"Fonts.Dialog", K_FONT, &GameCfg.FontDialog},
};

struct tagCOLORKEY {
    const char* szKey;
    DWORD* pColor;
};

const tagCOLORKEY kColors[] = {
    {"Colors.Menu", &dwColorMenu},   {"Colors.Hud", &dwColorHud},       {"Colors.Score", &dwColorScore},
    {"Colors.Splash", &dwColorSplash}, {"Colors.Dialog", &dwColorDialog},
};

tagFONTINFO** const kFonts[] = {&pFontMenu, &pFontHud, &pFontScore, &pFontSplash, &pFontDialog};

tagSAMPLE** const kSamples[] = {&pSfxBad, &pSfxClick, &pSfxHint, &pSfxPause, &pSfxSelect, &pSfxRain};
const char* const kSampleFiles[] = {
    "Data/Res/Sfx/Bad.wav",   "Data/Res/Sfx/Click.wav",  "Data/Res/Sfx/Hint.wav",
    "Data/Res/Sfx/Pause.wav", "Data/Res/Sfx/Select.wav", "Data/Res/Sfx/Rain.wav",
};

// "%f,%f,%f,%f": the values that do not parse keep what they were.
void ParseVec4(const char* szText, float* pOut)
{
    float f[4];
    int n = sscanf(szText, "%f,%f,%f,%f", &f[0], &f[1], &f[2], &f[3]);
    for (int i = 0; i < n; ++i)
        pOut[i] = f[i];
}

// "%d,%d,%d,%d" through the shared decimal reader; stops at the first gap.
void ParseZones(const char* szText, int* pOut)
{
    const char* p = szText;
    for (int i = 0; i < 4 && p; ++i) {
        if (!ParseDecimal(p, &pOut[i]))
            return;
        p = strchr(p, ',');
        if (p)
            ++p;
    }
}

// "%f,%d,%f,%d,%s", or without the flags "%f,%d,%f,%s"; the name is bounded.
void ParseFont(const char* szText, tagFONTCFG& f)
{
    float fSize, fThick;
    int iType, iFlags;
    char szName[260];
    if (sscanf(szText, "%f,%d,%f,%d,%259s", &fSize, &iType, &fThick, &iFlags, szName) == 5) {
        f = {fSize, iType, fThick, iFlags, {}};
        StrCopy(f.szName, szName);
        return;
    }
    int n = sscanf(szText, "%f,%d,%f,%259s", &fSize, &iType, &fThick, szName);
    if (n >= 1)
        f.fSize = fSize;
    if (n >= 2)
        f.iOutlineType = iType;
    if (n >= 3)
        f.fOutlineThickness = fThick;
    if (n >= 4)
        StrCopy(f.szName, szName);
}

void ReadKey(CIniFile& ini, const tagCFGKEY& k)
{
    char szValue[1024];
    if (!ini.GetString(kSection, k.szKey, "", szValue, sizeof(szValue)) && k.type != K_TEXT)
        return;
    switch (k.type) {
    case K_INT:
        *(int*)k.pValue = ini.GetInt(kSection, k.szKey, *(int*)k.pValue);
        break;
    case K_FLOAT:
        *(float*)k.pValue = ini.GetFloat(kSection, k.szKey, *(float*)k.pValue);
        break;
    case K_VEC4:
        ParseVec4(szValue, (float*)k.pValue);
        break;
    case K_ZONES:
        ParseZones(szValue, (int*)k.pValue);
        break;
    case K_TEXT: {
        char* szText = (char*)k.pValue;
        char szOld[260];
        StrCopy(szOld, szText);
        ini.GetString(kSection, k.szKey, szOld, szText, 260);
        break;
    }
    case K_FONT:
        ParseFont(szValue, *(tagFONTCFG*)k.pValue);
        break;
    }
}

// A number new to the file goes right after the section line, a text after
// the section's last line.
void WriteKey(CIniFile& ini, const tagCFGKEY& k)
{
    char szValue[400];
    const float* f = (const float*)k.pValue;
    switch (k.type) {
    case K_INT:
        ini.SetInt(kSection, k.szKey, *(int*)k.pValue);
        return;
    case K_FLOAT:
        ini.SetFloat(kSection, k.szKey, *f);
        return;
    case K_VEC4:
        StrFormat(szValue, sizeof(szValue), "%f,%f,%f,%f", f[0], f[1], f[2], f[3]);
        ini.AppendToSection(kSection, k.szKey, szValue);
        return;
    case K_ZONES: {
        const int* z = (const int*)k.pValue;
        StrFormat(szValue, sizeof(szValue), "%d,%d,%d,%d", z[0], z[1], z[2], z[3]);
        ini.AppendToSection(kSection, k.szKey, szValue);
        return;
    }
    case K_TEXT:
        ini.AppendToSection(kSection, k.szKey, (const char*)k.pValue);
        return;
    case K_FONT: {
        const tagFONTCFG& c = *(const tagFONTCFG*)k.pValue;
        StrFormat(szValue, sizeof(szValue), "%f,%d,%f,%d,%s", c.fSize, c.iOutlineType, c.fOutlineThickness, c.iFlags,
                  c.szName);
        ini.AppendToSection(kSection, k.szKey, szValue);
        return;
    }
    }
}

void LoadAlerts()
{
    CIniFile ini;
    ini.Load("Data/Res/Cfg/Alerts.cfg.txt");
    char szValue[64];
    DWORD dw;
    if (ini.GetString("Alerts", "dwBkgd", "", szValue, sizeof(szValue)) && sscanf(szValue, "0x%08x", &dw) == 1)
        AlertStyle.dwBkgd = dw;
    if (ini.GetString("Alerts", "dwText", "", szValue, sizeof(szValue)) && sscanf(szValue, "0x%08x", &dw) == 1)
        AlertStyle.dwText = dw;
    AlertStyle.dwFlags = ini.GetInt("Alerts", "dwFlags", AlertStyle.dwFlags);
    AlertStyle.fWidth = ini.GetFloat("Alerts", "fWidth", AlertStyle.fWidth);
    SetMessageBoxStyle(pFontDialog, AlertStyle.dwBkgd, AlertStyle.dwText, (DWORD)AlertStyle.dwFlags,
                       AlertStyle.fWidth);
}

} // namespace

void LoadGameCfg()
{
    BeginVirtualScreen();
    StrFormat(szCfgPath, sizeof(szCfgPath), "Data/Res/Cfg/%s.cfg.txt", OSEnv.szAppCode);
    CIniFile ini;
    ini.Load(szCfgPath);
    for (const tagCFGKEY& k : kKeys)
        if (k.type != K_TEXT && k.type != K_FONT)
            ReadKey(ini, k);
    if (GameCfg.dwM3Freq == 0)
        GameCfg.dwM3Freq = -1;

    for (const tagCFGKEY& k : kKeys)
        if (k.type == K_TEXT)
            ReadKey(ini, k);
    pParticleTex = LoadTexture(GameCfg.szParticleTex, 0);

    size_t iFont = 0;
    for (const tagCFGKEY& k : kKeys) {
        if (k.type != K_FONT)
            continue;
        ReadKey(ini, k);
        const tagFONTCFG& f = *(const tagFONTCFG*)k.pValue;
        *kFonts[iFont++] = LoadFont(f.szName, f.fSize * (float)OSEnv.dwHeight, 0, 0, 0, (DWORD)f.iOutlineType,
                              f.fOutlineThickness, (DWORD)f.iFlags);
    }

    char szValue[256];
    for (const tagCOLORKEY& c : kColors) {
        if (!ini.GetString(kSection, c.szKey, "", szValue, sizeof(szValue)))
            continue;
        tagCOLOR col;
        BytesToColor(*c.pColor, col);
        ParseVec4(szValue, &col.r);
        ColorToBytes(col, *c.pColor);
    }

    for (size_t i = 0; i < std::size(kSamples); ++i)
        *kSamples[i] = pSoundManager ? pSoundManager->LoadSample(kSampleFiles[i]) : nullptr;

    LoadNames();
    ini.Clear();
    EndVirtualScreen();
    LoadAlerts();
}

void SaveGameCfg()
{
    if (!pFile || !szCfgPath[0])
        return;
    tagXF* h = pFile->Open(szCfgPath);
    if (!h)
        return;
    // A config inside an archive is read-only.
    bool bPlain = h->pZip == nullptr;
    char szPath[XF_MAX_PATH];
    StrCopy(szPath, h->szPath);
    pFile->Close(h);
    if (!bPlain)
        return;

    CIniFile ini;
    ini.Load(szPath);
    for (const tagCFGKEY& k : kKeys)
        WriteKey(ini, k);
    char szValue[256];
    for (const tagCOLORKEY& c : kColors) {
        tagCOLOR col;
        BytesToColor(*c.pColor, col);
        StrFormat(szValue, sizeof(szValue), "%f,%f,%f,%f", col.r, col.g, col.b, col.a);
        ini.AppendToSection(kSection, c.szKey, szValue);
    }
    ini.Save(szPath);
}

void FreeGameCfg()
{
    if (pSoundManager)
        pSoundManager->StopAll();
    GameCfg.fTimeBadClick = 10.0f;
    GameCfg.dwMaxBadClicks = 3;
    GameCfg.dwMaxBadClickSeries = 3;
    GameCfg.dwScorePerItem = 100;
    GameCfg.dwScoreBadClick = 50;
    ReleaseAndClear(pParticleTex);
    for (tagFONTINFO** f : kFonts) {
        if (*f)
            ReleaseFont(*f);
        *f = nullptr;
    }
    for (tagSAMPLE** s : kSamples) {
        if (pSoundManager && *s)
            pSoundManager->FreeSample(*s);
        *s = nullptr;
    }
    delete pNames;
    pNames = nullptr;
    szCfgPath[0] = 0;
}

void PlaySfx(tagSAMPLE* pSample)
{
    if (pSoundManager && pSample)
        pSoundManager->Play(pSample, 0);
}
