// The scene base: layouts read into element arrays, their display names, and
// the look-up of a layout for the chosen resolution.
#include "Level2D.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "IniFile.h"
#include "Log.h"
#include "Memory.h"
#include "ParticleManager.h"
#include "PointEmitter.h"
#include "SceneView.h"
#include "StringUtil.h"
#include "Texture.h"

// Turns a layout file into the element array that the scenes draw and click on. FindLayout makes a
// path from a name, Load frees the old content and calls LoadLevelIni, and that parses each line,
// loads its images and assigns its plane. For word scenes the display names are then looked up in
// pNames, so LoadNames should have run before. Unload brings the scene back to its starting
// values, which is what lets one object serve many levels.
CLevel2D* pLevel;
CEmitter* pWeather;
DWORD dwLevelStartScore;
DWORD dwLevelScore;
DWORD dwTries;
DWORD dwResult;
CIniFile* pNames;
// The final slash is needed, as FindLayout appends "Data/" directly to it.
char szDeviceRoot[260] = "/sdcard/PLX/";

// A "NumFiles" beyond this is no layout anyone made; it also keeps the
// array size far from overflowing.
static constexpr int kMaxElements = 4096;

CLevel2D::CLevel2D()
    : dwType(0), nElements(0), nItemsLeft(0), nMaxItems(12), nTakesInFlight(0), nMaxHints(5), fTimeLimit(300.0f),
      fTimeLeft(300.0f), nBadClicks(0), nBadClickSeries(0), nCombo(0), fLastHit(0.0f), nCleanHits(0),
      pElements(nullptr), nHud(0), pHud(nullptr), HudIndex(), rcHud(), fLevelFade(0.0f), fFadeTarget(1.0f),
      fStripScroll(0.0f), fStripWidth(0.0f), pSplashes(nullptr), bSafeFrameMarks(0), iHudOffset(0),
      iHudOffsetTarget(0), rcSkip(), pSkipImage(nullptr), pSkipImagePressed(nullptr), bBonusPlayed(0),
      pBonus(nullptr), dwShownScore(0), dwHudSet(0)
{
    // A global, not a member: making any scene clears it, so the scene objects have to exist
    // before weather is set.
    pWeather = nullptr;
}

CLevel2D::~CLevel2D()
{
    // By now the derived part of the object is gone, so this frees just what the base holds.
    // Unload does not touch the popups, hence the separate delete.
    CLevel2D::Unload();
    delete pSplashes;
    pSplashes = nullptr;
}

// An item's name in the player's language; without one, in title case.
static void TranslateName(tagELEMENT& e)
{
    char szText[260];
    // The key is the lower-case display name, so MakeDisplayName must have run on the element
    // before.
    if (pNames && pNames->GetString(OSEnv.szLangCode, e.szDisplayName, "", szText, sizeof(szText)) > 0)
        StrCopy(e.szDisplayName, szText);
    else
        CapitalizeName(e.szDisplayName);
}

int CLevel2D::Load(DWORD dwKind, const char* szPath, const char*)
{
    // The scores, tries and result belong to the level being played, so loading a scene of a
    // higher kind, such as a menu, leaves them standing.
    if (dwKind <= SCENE_DIFFERENCES) {
        dwLevelStartScore = 0;
        dwLevelScore = 0;
        dwTries = 0;
        dwResult = 0;
    }
    Unload();
    // Set before the layout is read, because LoadLevelIni takes the scene's kind from here.
    dwType = dwKind;
    LoadLevelIni(szPath, &nElements, &pElements, this);
    if (dwType == SCENE_WORDS) {
        for (DWORD i = 0; i < nElements; ++i)
            TranslateName(pElements[i]);
    }
    fLevelFade = 0.0f;
    fFadeTarget = 1.0f;
    ResetFrameTimer();
    // A layout that is missing or has no usable line gives 0, and the scene is then simply empty.
    return pElements && nElements > 0;
}

// Hands a take's sparkles over to the manager: they fade out on their own.
static void LetEmitterGo(CSingleEmitter*& p)
{
    if (p && pParticleManager && pParticleManager->Contains(p)) {
        p->bActive = 1;
        // From here the manager deletes the emitter when it is done. The pointer is cleared in any
        // case, which also keeps a second call from boosting the decay again.
        p->bAutoDelete = 1;
        p->bEmitting = 0;
        p->fDecay *= GameCfg.fParticleDecayBoost;
    }
    p = nullptr;
}

void CLevel2D::EndTakeEmitters(tagELEMENT& e)
{
    LetEmitterGo(e.pEmitter);
    LetEmitterGo(e.pEmitter2);
}

void CLevel2D::Unload()
{
    // A second call finds a null array and only sets the starting values again, so Load,
    // DeleteScene and the destructor may all call it.
    if (pElements) {
        for (DWORD i = 0; i < nElements; ++i) {
            tagELEMENT& e = pElements[i];
            ReleaseAndClear(e.pImage);
            ReleaseAndClear(e.pShape);
            e.fTakeScale = 0.0f;
            EndTakeEmitters(e);
        }
    }
    // These are the constructor's values; if one changes there, change it here too, or a reused
    // scene starts differently from a new one.
    fTimeLimit = fTimeLeft = 300.0f;
    nElements = 0;
    nItemsLeft = 0;
    nMaxItems = 12;
    fLastHit = 0.0f;
    nTakesInFlight = 0;
    nMaxHints = 5;
    nBadClicks = nBadClickSeries = nCombo = nCleanHits = 0;
    FreeMemory(pElements);
    pElements = nullptr;
}

void CLevel2D::ReloadTexts()
{
    LoadNames();
    if (dwType != SCENE_WORDS)
        return;
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        // The last translation overwrote the look-up key, so the name is first made anew from
        // szName. Without this step, a change from one language to another would search for the
        // old language's word.
        MakeDisplayName(&e);
        TranslateName(e);
    }
}

void LoadNames()
{
    // The old table goes first; a language without a names file leaves an empty one, and
    // TranslateName falls back to title case.
    delete pNames;
    pNames = new CIniFile;
    if (!pNames)
        return;
    char szPath[300];
    StrFormat(szPath, sizeof(szPath), "Data/Res/Cfg/Names%s.ini", OSEnv.szLangCode);
    pNames->Load(szPath);
}

namespace {

struct tagPLANE {
    DWORD dwMode;
    float fParallax, fScale, fAlpha;
};

void SetPlane(tagELEMENT& e, const tagPLANE& p)
{
    e.dwPlaneMode = p.dwMode;
    e.fParallax = p.fParallax;
    e.fPlaneScale = p.fScale;
    e.fPlaneAlpha = p.fAlpha;
}

// "%s%s" of folder and key, or false when it does not fit.
bool ImagePath(char* szOut, size_t cap, const char* szFolder, const char* szKey, const char* szSuffix)
{
    return StrFormat(szOut, cap, "%s%s%s", szFolder, szKey, szSuffix);
}

} // namespace

tagITEXINFO* LoadElementImage(tagELEMENT& e, const char* szFolder, const char* szKey, bool bShape)
{
    char szPath[XF_MAX_PATH];
    if (!ImagePath(szPath, sizeof(szPath), szFolder, szKey, ""))
        return nullptr;
    tagTEXINFO info = {};
    tagITEXINFO* t = LoadTexture(szPath, 0, &info);
    if (!t)
        return nullptr;
    // These scales come from the main image and are used for the "_b" shape as well, when
    // DrawHintPulse draws it.
    e.fU = info.fUVScaleX;
    e.fV = info.fUVScaleY;
    // The shape is optional: for the key "ball" it is "ball_b", and if it is absent pShape stays
    // null and the hint uses the main image.
    if (bShape && ImagePath(szPath, sizeof(szPath), szFolder, szKey, "_b"))
        e.pShape = LoadTexture(szPath, 0);
    return t;
}

void LayoutFolder(char* szFolder, size_t cap, const char* szPath)
{
    StrCopy(szFolder, cap, szPath);
    // The slash is kept so that a key can be appended directly: "Data/Map/Level.ini" gives
    // "Data/Map/". A path without a slash gives an empty folder.
    char* pSlash = strrchr(szFolder, '/');
    if (pSlash)
        pSlash[1] = 0;
    else
        szFolder[0] = 0;
}

// The layout line's value: rectangle, four ignored numbers, static, in play,
// found and the name; fields that are not there stay 0.
void ParseLayoutLine(tagELEMENT& e, const char* szValue)
{
    int v[11] = {};
    char szName[260] = "";
    // Reading stops at the first field that does not fit, and the rest keep their zeros. The name
    // ends at the first blank, so words in it are joined by underscores; 259 characters leave room
    // for the closing zero.
    sscanf(szValue, "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %259s", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
           &v[6], &v[7], &v[8], &v[9], &v[10], szName);
    e.rc = {v[0], v[1], v[2], v[3]};
    // The hit area starts out equal to the drawn rectangle.
    e.rcHit = e.rc;
    e.bStatic = (DWORD)v[8];
    e.bInPlay = (DWORD)v[9];
    e.bFound = (DWORD)v[10];
    StrCopy(e.szName, szName);
    MakeDisplayName(&e);
}

// The layout file's element count, bounded; 0 when there is none.
int ReadElementCount(CIniFile& ini)
{
    int n = ini.GetInt("Level", "NumFiles", 0);
    // A negative count becomes 0 and 5000 becomes 4096.
    return n < 0 ? 0 : n > kMaxElements ? kMaxElements : n;
}

int LoadLevelIni(const char* szPath, DWORD* pnElements, tagELEMENT** ppElements, CLevel2D* pScene)
{
    *pnElements = 0;
    *ppElements = nullptr;
    CIniFile ini;
    if (!szPath || !ini.Load(szPath))
        return 0;
    const int nCount = ReadElementCount(ini);
    if (nCount == 0) {
        if (pLog)
            pLog->Print(LOG_MESSAGE, "Layout %s has no elements", szPath);
        return 0;
    }
    char szFolder[XF_MAX_PATH];
    LayoutFolder(szFolder, sizeof(szFolder), szPath);
    // Sized by "NumFiles", though fewer elements may be filled. On success the array passes to the
    // caller, and CLevel2D::Unload gives it back with FreeMemory.
    tagELEMENT* pArray = (tagELEMENT*)AllocZeroedMemory((size_t)nCount * sizeof(tagELEMENT));
    if (!pArray)
        return 0;

    const DWORD dwKind = pScene ? pScene->dwType : 0;
    tagPLANE plane = {PLANE_NORMAL, 1.0f, 1.0f, 1.0f};
    int n = 0;
    // iLine counts the lines and n the elements kept. Skipped lines do not advance n, so the next
    // line reuses the same slot.
    for (int iLine = 0; n < nCount && ini.GetLine("Level", iLine); ++iLine) {
        char szKey[260], szValue[1024];
        ini.GetEntry("Level", szKey, sizeof(szKey), iLine, "", szValue, sizeof(szValue));
        if (StrICmp(szKey, "NumFiles") == 0)
            continue;
        tagELEMENT& e = pArray[n];
        // The slot may hold values of a skipped "lighting" line.
        memset(&e, 0, sizeof(e));
        ParseLayoutLine(e, szValue);
        // The first element kept is the backdrop and can't be an item.
        if (n == 0)
            e.bStatic = 1;
        const char* d = e.szDisplayName;
        if (strstr(d, "lighting"))
            continue;
        if (strstr(d, "bkgd"))
            e.bStatic = 1;
        if (strstr(d, "dummy"))
            e.bNotDrawn = 1;
        bool bMissing = false;
        if (!e.bNotDrawn) {
            e.pImage = LoadElementImage(e, szFolder, szKey, !e.bStatic);
            if (!e.pImage) {
                // An element without its image keeps its place in the array but becomes static.
                e.bStatic = 1;
                bMissing = true;
            }
        }
        if (strstr(d, "darken") || strstr(d, "darker")) {
            e.bStatic = 1;
            // Applies to this element alone: plane is not changed, so the lines after it go on in
            // the plane they were in.
            SetPlane(e, {PLANE_DARKEN, 1.0f, 1.0f, 0.55f});
        } else if (strstr(d, "3plane")) {
            e.bStatic = 1;
            // A marker sets the plane for its own element and for those after it, until the next
            // marker. The scale 1 / 0.75, about 1.33, is the inverse of the parallax.
            plane = {PLANE_PARALLAX, 0.75f, 1.0f / 0.75f, 1.0f};
            SetPlane(e, plane);
        } else if (strstr(d, "2plane")) {
            plane = {PLANE_NORMAL, 1.0f, 1.0f, 1.0f};
            SetPlane(e, plane);
        } else if (strstr(d, "1plane")) {
            e.bStatic = 1;
            plane = {PLANE_PARALLAX, 1.25f, 1.0f, 1.0f};
            SetPlane(e, plane);
        } else {
            // Whatever lies in a parallax plane is scenery, even if its line says it is not
            // static.
            if (plane.dwMode == PLANE_PARALLAX)
                e.bStatic = 1;
            SetPlane(e, plane);
        }
        // Must come after SetPlane, which overwrites the whole mode.
        if (bMissing)
            e.dwPlaneMode |= PLANE_MISSING;

        if (!e.bStatic && dwKind <= SCENE_SHAPES) {
            char szImage[XF_MAX_PATH];
            ImagePath(szImage, sizeof(szImage), szFolder, szKey, "");
            const tagRECT& s = cv.rcSafe;
            // Only marks and logs the element; its rectangle stays as it is.
            if (e.rc.left < s.left || e.rc.right > s.right || e.rc.top < s.top || e.rc.bottom > s.bottom) {
                e.dwWarnings |= ELEMW_NOT_SAFE;
                if (pLog)
                    pLog->Print(LOG_MESSAGE, "Warning: %s is not in the safe frame!", szImage);
            }
            // Both sides must be short: at 800 x 600 the limits are 20 and 15, so a long, thin
            // item gets no warning.
            if (e.rc.right - e.rc.left < (int)(OSEnv.dwWidth / 40) &&
                e.rc.bottom - e.rc.top < (int)(OSEnv.dwHeight / 40)) {
                e.dwWarnings |= ELEMW_SMALL;
                if (pLog)
                    pLog->Print(LOG_MESSAGE, "Warning: %s may be too small!", szImage);
            }
        }
        ++n;
    }
    // Reached when each line was skipped; the outputs are still 0 and null from the start.
    if (n == 0) {
        FreeMemory(pArray);
        return 0;
    }
    *pnElements = (DWORD)n;
    *ppElements = pArray;
    return 1;
}

void MakeDisplayName(tagELEMENT* e)
{
    // Drops up to two leading parts: "01_room_red_ball" gives "red ball", "room_ball" gives
    // "ball", and "ball" stays. The second underscore decides, so a name of several words needs
    // both parts in front.
    const char* p = e->szName;
    const char* first = strchr(p, '_');
    const char* second = first ? strchr(first + 1, '_') : nullptr;
    if (second)
        p = second + 1;
    else if (first)
        p = first + 1;
    char szOut[260];
    size_t n = 0;
    // The casts matter: tolower is undefined for negative values, which a plain char can hold for
    // letters beyond ASCII.
    for (; *p && n + 1 < sizeof(szOut); ++p)
        szOut[n++] = *p == '_' ? ' ' : (char)tolower((unsigned char)*p);
    szOut[n] = 0;
    StrCopy(e->szDisplayName, szOut);
}

void CapitalizeName(char* szText)
{
    bool bStart = true;
    size_t n = 0;
    // Works in place: "red_BALL_" becomes "Red Ball". Underscores turn into blanks first, so that
    // they also start a new word and fall to the trimming at the end.
    for (char* p = szText; *p; ++p, ++n) {
        if (*p == '_')
            *p = ' ';
        *p = bStart ? (char)toupper((unsigned char)*p) : (char)tolower((unsigned char)*p);
        bStart = *p == ' ';
    }
    while (n > 0 && szText[n - 1] == ' ')
        szText[--n] = 0;
}

int FindLayout(char* szName)
{
    char szPath[XF_MAX_PATH];
    // The device folder is tried first, so a layout there takes precedence over the one under
    // "Data/".
    if (StrFormat(szPath, sizeof(szPath), "%sData/%s/%s/Level.ini", szDeviceRoot, szName, cv.szResolution) &&
        FileExists(szPath)) {
        // The name is replaced by the path, so the caller's buffer must hold 260 characters. When
        // nothing is found it is left unchanged, which lets FindPlatformLayout try another name.
        StrCopy(szName, 260, szPath);
        return 1;
    }
    if (StrFormat(szPath, sizeof(szPath), "Data/%s/%s/Level.ini", szName, cv.szResolution) && FileExists(szPath)) {
        StrCopy(szName, 260, szPath);
        return 1;
    }
    return 0;
}

void ClearVec4(tagVECTOR4& v) { v = {0, 0, 0, 0}; }
void SetVec4(tagVECTOR4& v, float x, float y, float z, float w) { v = {x, y, z, w}; }
void CopyVec4(tagVECTOR4& out, const tagVECTOR4& v) { out = v; }
// The whole right side is worked out before the assignment, so out and v may be the same vector.
void ScaleVec3To(tagVECTOR3& out, const tagVECTOR3& v, float s) { out = {v.x * s, v.y * s, v.z * s}; }
