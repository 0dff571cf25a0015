// The HUD layout of a level, the level's weather, and the effects that live
// with the HUD.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "IniFile.h"
#include "Level2D.h"
#include "Memory.h"
#include "ParticleManager.h"
#include "SoundManager.h"
#include "StringUtil.h"
#include "Texture.h"
#include "WeatherEmitters.h"

// Reads the HUD layout into pHud, gives its elements their roles from words in their names, and
// starts or stops the level's weather and sound. LoadHud first clears the old HUD through FreeHud,
// then derives the rcHud rectangles that taps and drawing use, and falls back to fixed areas of
// the screen when no element could be read. StartWeather leaves its emitter in the global
// pWeather, and StopEffects clears that again. Because FreeHud also stops the effects, weather has
// to be started after it.
char szHudPath[260];

namespace {

enum { NUM_HINT_ICONS = 5 };

// The bit in dwHudSet is what tells "element 0 has this role" from "no element has it", since an
// unset HudIndex entry is 0 as well.
void SetHudIndex(CLevel2D& s, int iSlot, DWORD i)
{
    s.HudIndex[iSlot] = (int)i;
    s.dwHudSet |= 1u << iSlot;
}

// The role words of a HUD element's display name. False: the line is dropped.
bool ReadHudRole(CLevel2D& s, tagELEMENT& e, DWORD i)
{
    const char* d = e.szDisplayName;
    // Roles are found by substring, so one name can carry several of them and gets each one.
    if (strstr(d, "torch") || strstr(d, "zoom"))
        return false;
    // The element keeps its rectangle and its role but gets no image, which makes it a pure touch
    // or layout area.
    if (strstr(d, "dummy"))
        e.bNotDrawn = 1;
    if (strstr(d, "menu"))
        SetHudIndex(s, HUD_MENU, i);
    if (strstr(d, "hint0"))
        SetHudIndex(s, HUD_HINT0, i);
    // Builds "hint1" to "hint5" by replacing the last character. The highest number found raises
    // nMaxHints, so a layout with "hint1" to "hint3" allows at least three hints.
    for (int n = 1; n <= NUM_HINT_ICONS; ++n) {
        char szWord[8] = "hint0";
        szWord[4] = (char)('0' + n);
        if (!strstr(d, szWord))
            continue;
        SetHudIndex(s, HUD_HINT0 + n, i);
        if (s.nMaxHints < (DWORD)n)
            s.nMaxHints = (DWORD)n;
    }
    if (strstr(d, "points"))
        SetHudIndex(s, HUD_POINTS, i);
    if (strstr(d, "items"))
        SetHudIndex(s, HUD_ITEMS, i);
    // "time0" is the timer's frame; "time" and a number is the bar and its limit.
    if (const char* t = strstr(d, "time")) {
        if (strstr(d, "time0")) {
            SetHudIndex(s, HUD_TIME0, i);
        } else {
            SetHudIndex(s, HUD_TIMER, i);
            // "time120" sets a limit of 120. A bare "time" parses as 0 and leaves the limit as it
            // was, as do infinite and NaN values.
            const float f = strtof(t + 4, nullptr);
            if (std::isfinite(f) && f > 0.0f)
                s.fTimeLimit = f;
        }
    }
    if (strstr(d, "icon"))
        e.bIcon = 1;
    if (strstr(d, "text")) {
        e.bText = 1;
        SetHudIndex(s, HUD_TEXT, i);
    }
    return true;
}

} // namespace

void CLevel2D::LoadHud(DWORD dwWeather)
{
    FreeHud();
    CIniFile ini;
    // A layout that can't be loaded counts as empty and ends in the fallback rectangles below.
    const int nCount = ini.Load(szHudPath) ? ReadElementCount(ini) : 0;
    pHud = nCount ? (tagELEMENT*)AllocZeroedMemory((size_t)nCount * sizeof(tagELEMENT)) : nullptr;
    if (pHud) {
        char szFolder[XF_MAX_PATH];
        LayoutFolder(szFolder, sizeof(szFolder), szHudPath);
        DWORD n = 0;
        // n advances for kept lines only, so a dropped line's slot is used again and n stays below
        // nCount, the size of the array.
        for (int iLine = 0; (int)n < nCount && ini.GetLine("Level", iLine); ++iLine) {
            char szKey[260], szValue[1024];
            ini.GetEntry("Level", szKey, sizeof(szKey), iLine, "", szValue, sizeof(szValue));
            if (StrICmp(szKey, "NumFiles") == 0)
                continue;
            tagELEMENT& e = pHud[n];
            // Needed although the array starts zeroed: a dropped line may have left its values in
            // this slot.
            memset(&e, 0, sizeof(e));
            ParseLayoutLine(e, szValue);
            if (!ReadHudRole(*this, e, n))
                continue;
            if (!e.bNotDrawn)
                e.pImage = LoadElementImage(e, szFolder, szKey, false);
            ++n;
        }
        nHud = n;
    }
    if (nHud) {
        rcHud[HUDR_ALL] = pHud[0].rc;
        // Icons and texts don't widen the HUD area. That area matters for input: taps inside it go
        // to the HUD, the others to the scene.
        for (DWORD i = 1; i < nHud; ++i)
            if (!pHud[i].bIcon && !pHud[i].bText)
                UnionRect(rcHud[HUDR_ALL], rcHud[HUDR_ALL], pHud[i].rc);
        // A role the layout doesn't name has index 0 and so takes the rectangle of element 0.
        rcHud[HUDR_MENU] = pHud[HudIndex[HUD_MENU]].rc;
        rcHud[HUDR_HINT] = pHud[HudIndex[HUD_HINT0]].rc;
        rcHud[HUDR_SCORE] = pHud[HudIndex[HUD_POINTS]].rc;
        rcHud[HUDR_STRIP] = pHud[HudIndex[HUD_ITEMS]].rc;
        rcHud[HUDR_TEXT] = pHud[HudIndex[HUD_TEXT]].rc;
    } else {
        const int W = (int)OSEnv.dwWidth, H = (int)OSEnv.dwHeight;
        // On a 1000 x 600 screen this is {200, 480, 800, 600}. The menu rectangle isn't in the
        // list below and stays zero from FreeHud.
        const tagRECT r = {W / 5, H * 8 / 10, W * 8 / 10, H};
        for (int i : {HUDR_ALL, HUDR_HINT, HUDR_SCORE, HUDR_STRIP, HUDR_TEXT})
            rcHud[i] = r;
    }
    tagRECT& strip = rcHud[HUDR_STRIP];
    strip = {strip.left + 2, strip.top + 2, strip.right - 2, strip.bottom - 2};
    if (OSEnv.dwHints > nMaxHints)
        OSEnv.dwHints = nMaxHints;
    fLevelFade = 0.0f;
    fFadeTarget = 1.0f;
    fStripScroll = fStripWidth = 0.0f;
    // Layout codes 1 to 7 become table rows 0 to 6; other values, 0 included, mean no weather.
    if (dwWeather >= 1 && dwWeather <= 7)
        StartWeather(dwWeather - 1);
    pSplashes = new CLL<tagSPLASH>;
    ResetFrameTimer();
}

void CLevel2D::FreeHud()
{
    // nHud has to be read before it is reset, and the images go before the array that holds their
    // pointers.
    for (DWORD i = 0; pHud && i < nHud; ++i)
        ReleaseAndClear(pHud[i].pImage);
    FreeMemory(pHud);
    pHud = nullptr;
    nHud = 0;
    memset(HudIndex, 0, sizeof(HudIndex));
    memset(rcHud, 0, sizeof(rcHud));
    dwHudSet = 0;
    fLevelFade = 0.0f;
    fFadeTarget = 1.0f;
    fStripScroll = fStripWidth = 0.0f;
    StopEffects();
    DeleteSplashList(pSplashes);
}

// The scene draws its weather itself, in screen space.
template <typename T> static T* SetWeather(T* p, DWORD dwColor)
{
    if (p) {
        p->dwColour = dwColor;
        p->bScreenSpace = 1;
        p->bCustomRender = 1;
    }
    return p;
}

void StartWeather(DWORD dwCode)
{
    if (!pParticleManager)
        return;
    struct tagWEATHER {
        int iKind; // 0 snow, 1 rain, 2 fog
        DWORD dwColor;
        float fRainGain;
    };
    static const tagWEATHER kWeather[] = {
        {0, 0x40ffffff, 0}, {0, 0x80ffffff, 0},     {0, 0xffffffff, 0}, {1, 0xff808080, 0.125f},
        {1, 0xffffffff, 0.25f}, {2, 0xc0ffffff, 0}, {2, 0xc0202020, 0},
    };
    // Must stay ahead of the table access, which has seven rows.
    if (dwCode >= 7)
        return;
    const tagWEATHER& w = kWeather[dwCode];
    tagITEXINFO** t = pParticleManager->pTextures;
    if (w.iKind == 0)
        pWeather = SetWeather(pParticleManager->AddSnow(t[0]), w.dwColor);
    else if (w.iKind == 1)
        pWeather = SetWeather(pParticleManager->AddRain(t[6]), w.dwColor);
    else
        pWeather = SetWeather(pParticleManager->AddFog(t[7]), w.dwColor);
    if (!pWeather)
        return;
    // Only rain has a sound. The gain belongs to the channel just started, so the heavier rain
    // plays at 0.25 and the lighter one at 0.125.
    if (w.iKind == 1 && pSoundManager && pSfxRain) {
        const int ch = pSoundManager->Play(pSfxRain, 2);
        pSoundManager->SetChannelVolume(ch, w.fRainGain);
    }
}

// SlideHud only moves towards a smaller offset, so a target of 0 or more causes no movement.
void SetScrollIn(int iTarget)
{
    if (!pLevel)
        return;
    pLevel->iHudOffset = 0;
    pLevel->iHudOffsetTarget = iTarget;
}

void StopEffects()
{
    if (pSoundManager)
        pSoundManager->StopAll();
    if (pParticleManager) {
        pParticleManager->Remove(pWeather);
        pParticleManager->Clear();
    }
    // Render tests this pointer before drawing, so it must not outlive the emitter removed above.
    pWeather = nullptr;
}
