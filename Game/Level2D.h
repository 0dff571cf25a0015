#pragma once
// CLevel2D: the base of every 2D scene and the hidden-object scene itself. A
// scene is a layout (a folder of images and its "Level.ini") read into an
// element array; the HUD is a second layout of the same format.
#include <cstddef>

#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

struct tagITEXINFO;
class CSingleEmitter;
class CEmitter;
class CIniFile;

// Scene kinds (CLevel2D::dwType); 0..3 are the hidden-object kinds.
enum : DWORD {
    SCENE_WORDS = 0,
    SCENE_PICTURES = 1,
    SCENE_SHAPES = 2,
    SCENE_DIFFERENCES = 3,
    SCENE_MATCH3 = 4,
    SCENE_MENU = 5,
    SCENE_MAP = 6,
    SCENE_DIALOG = 7,
};

// tagELEMENT::dwWarnings
enum : DWORD {
    ELEMW_SMALL = 0x10000,    // "may be too small"
    ELEMW_NOT_SAFE = 0x20000, // "not in the safe frame"
};

// tagELEMENT::dwPlaneMode
enum : DWORD {
    PLANE_NORMAL = 0,
    PLANE_DARKEN = 1,
    PLANE_PARALLAX = 16,
    PLANE_MISSING = 0x80000000,
};

// Game states the scene sets.
enum : DWORD {
    STATE_PLAY = 17,
    STATE_WON = 18,
    STATE_FAILED = 19,
    STATE_PAUSE_MENU = 22,
};

struct tagELEMENT {
    tagRECT rc;    // layout pixels; the HUD slide moves it
    tagRECT rcHit; // the rectangle as read
    tagITEXINFO* pImage;
    tagITEXINFO* pShape; // "_b" outline of a findable element
    float fU, fV;        // used part of the image in texture coordinates
    DWORD bStatic;
    DWORD bIcon;
    DWORD bText;
    DWORD bNotDrawn;
    DWORD bInPlay;
    DWORD bFound;
    float fTake;          // take progress; the HUD timer's blink phase
    tagVECTOR4 vTakePos;  // screen pixels where the take runs
    DWORD bHinted;
    float fPulse;
    float fTakeScale;     // 0 hides the item
    int iMenuKind;
    DWORD dwWarnings;     // ELEMW_*
    CSingleEmitter* pEmitter;
    CSingleEmitter* pEmitter2; // the other half of a spot-the-difference picture
    DWORD dwPlaneMode;    // PLANE_*
    float fParallax;
    float fPlaneScale;
    float fPlaneAlpha;
    char szAction[16];
    char szName[260];        // the layout key: image file name without extension
    char szDisplayName[260];
};

// One score popup.
struct tagSPLASH {
    tagVECTOR4 vPos = {0, 0, 0, 1}; // screen pixels of the text centre
    tagTWEEN Tween = {0, 0, 0, 1};  // in frame units
    DWORD dwColor = 0;
    char szText[256] = {};
    tagSPLASH* pPrev = nullptr;
    tagSPLASH* pNext = nullptr;
};

// HUD indices (CLevel2D::HudIndex).
enum {
    HUD_MENU = 0,
    HUD_HINT0 = 1, // hint icons HUD_HINT0 + 1 .. + 5
    HUD_POINTS = 7,
    HUD_ITEMS = 8,
    HUD_TIME0 = 9,
    HUD_TIMER = 10,
    HUD_TEXT = 11,
    HUD_INDICES = 12,
};

// HUD rectangles (CLevel2D::rcHud).
enum {
    HUDR_ALL = 0,
    HUDR_MENU = 1,
    HUDR_HINT = 2,
    HUDR_SCORE = 3,
    HUDR_STRIP = 4,
    HUDR_TEXT = 5,
    HUD_RECTS = 6,
};

class CLevel2D {
public:
    CLevel2D();
    virtual ~CLevel2D();

    virtual int Load(DWORD dwKind, const char* szPath, const char* szName);
    virtual void Start();
    virtual void Update();
    virtual void Render();
    virtual void Unload();
    virtual int ReportResult();
    virtual void ReloadTexts();

    // Play (LevelPlay.cpp).
    void UpdateHud();
    void UpdateBonusHud();
    int HitTest(const tagPOINT& pt, const tagRECT& rc) const;
    // The flow's won state: starts the bonus board on top of this scene when
    // its turn has come; true when it did (the state is then back to play).
    bool OfferBonus(CLevel2D* pBoard, DWORD nBlockKinds);

    // Drawing and HUD (LevelRender.cpp, LevelHud.cpp).
    void UpdateCamera();
    void LoadHud(DWORD dwWeather);
    void FreeHud();
    void RenderHud();
    void RenderBonusHud();

    // Takes (ItemTakes.cpp).
    void TakeItem(int i);
    void DrawTake(int i);
    void FinishTake(int i);

    // The rules of the drawing passes, stepped once per drawn frame; they
    // touch no GL, so they can run on their own.
    float TakeZoom(int i) const;        // drawn scale of a running take
    void StepTake(int i, float fZoom);  // feeds the sparkles, advances, ends
    int StepTakes(bool bDraw);          // every running take; returns how many
    void StepHintPulse(tagELEMENT& e);
    // Alpha of the timer bar at this fraction of the limit; steps its blink.
    static float StepTimerBlink(tagELEMENT& timer, float fFraction);
    void StepStripScroll();
    static void StepScoreRoll(DWORD& dwShown, DWORD dwTarget);
    void StepPayout();
    static void StepLevelFade(float& fFade, float fTarget);
    // The text of "Level%02dWon" for this level with its first "%d" replaced
    // by the score; false when the table has none.
    static bool LevelWonText(char* szOut, size_t cap);

    // Miss penalty, hit scoring, HUD slide (LevelPlay.cpp).
    void SlideHud();
    void AddSplash(int x, int y, DWORD dwColor, const char* szText);
    DWORD CountZone() const;

    DWORD dwType;
    DWORD nElements;
    DWORD nItemsLeft;
    DWORD nMaxItems;
    int nTakesInFlight;
    DWORD nMaxHints;
    float fTimeLimit;
    float fTimeLeft;
    DWORD nBadClicks;
    DWORD nBadClickSeries;
    DWORD nCombo;
    float fLastHit;
    DWORD nCleanHits;
    tagELEMENT* pElements;
    DWORD nHud;
    tagELEMENT* pHud;
    int HudIndex[HUD_INDICES];
    tagRECT rcHud[HUD_RECTS];
    float fLevelFade;
    float fFadeTarget;
    float fStripScroll;
    float fStripWidth;
    CLL<tagSPLASH>* pSplashes;
    DWORD bSafeFrameMarks;
    int iHudOffset, iHudOffsetTarget;
    tagRECT rcSkip;
    tagITEXINFO* pSkipImage;
    tagITEXINFO* pSkipImagePressed;
    DWORD bBonusPlayed;
    CLevel2D* pBonus;
    DWORD dwShownScore;
    DWORD dwHudSet; // bit per HUD index that an element of the HUD layout set

    CLevel2D(const CLevel2D&) = delete;
    CLevel2D& operator=(const CLevel2D&) = delete;

private:
    void EndTakeEmitters(tagELEMENT& e);
    void RenderHudBase(CLevel2D* pTimeSource, DWORD& dwShown);
    void RenderStrip();
    bool HasHud(int iSlot) const { return nHud && (dwHudSet >> iSlot & 1); }
};

// The level scene (created by the game's start-up).
extern CLevel2D* pLevel;
// The level's weather emitter, drawn by the scene itself.
extern CEmitter* pWeather;

// Of the played attempt.
extern DWORD dwLevelStartScore;
extern DWORD dwLevelScore;
extern DWORD dwTries;
extern DWORD dwResult;

// The localised item names, one section per language code.
extern CIniFile* pNames;

// The HUD layout's Level.ini (resolved with the level table).
extern char szHudPath[260];

// Folder whose layouts are tried before the data tree's ("/sdcard/PLX/").
extern char szDeviceRoot[260];

// Shared by the scene and HUD readers: the bounded "NumFiles" count, the
// folder of a Level.ini path, one line's value, and an element's image
// ("%s%s" of folder and key, its "_b" shape with bShape; extents set).
int ReadElementCount(CIniFile& ini);
void LayoutFolder(char* szFolder, size_t cap, const char* szPath);
void ParseLayoutLine(tagELEMENT& e, const char* szValue);
tagITEXINFO* LoadElementImage(tagELEMENT& e, const char* szFolder, const char* szKey, bool bShape);

int LoadLevelIni(const char* szPath, DWORD* pnElements, tagELEMENT** ppElements, CLevel2D* pScene);
void MakeDisplayName(tagELEMENT* e);
void CapitalizeName(char* szText);
// In place: a layout name to its Level.ini for the chosen resolution; 0 (the
// name untouched) when there is none.
int FindLayout(char* szName);
// Loads the Names table of the current language.
void LoadNames();

// The frame's tap: a release within 16 pixels of its press on both axes.
bool GetTap(tagPOINT& pt);
// Sets the next state and starts the fade-out that leads to it.
void FadeOutTo(DWORD dwState);

// A screen point through a view into scene pixels (truncated).
struct tagVIEW;
tagPOINT ViewToScene(const tagVIEW& v, const tagPOINT& pt);
// Maps a screen point through the camera into the scene and tests it.
int HitTestView(const tagPOINT& pt, const tagRECT& rc);
void DrawElement(const tagELEMENT& e, DWORD dwColor);
void DrawHintPulse(const tagELEMENT& e, DWORD dwColor);
void StartWeather(DWORD dwCode);
// One frame of a popup list: each popup eases, rises and fades, and is freed
// once its time is over; drawn in the current font when bDraw is set (the
// bonus board's popups at half size). Returns the popups left.
int StepSplashes(CLL<tagSPLASH>* pList, bool bBonus, bool bDraw);
void InitSplash(tagSPLASH& s);
void DeleteSplashList(CLL<tagSPLASH>*& pList);
void RenderLevelEnd(float& fFade, CLevel2D* pScene, float fTarget);
void SetScrollIn(int iTarget);
void StopEffects();

// A packed colour with its alpha byte replaced.
inline DWORD WithAlpha(DWORD dwColor, BYTE a) { return (dwColor & 0x00ffffffu) | ((DWORD)a << 24); }

// Small four-float helpers beside the scene code.
void ClearVec4(tagVECTOR4& v);
void SetVec4(tagVECTOR4& v, float x, float y, float z, float w);
void CopyVec4(tagVECTOR4& out, const tagVECTOR4& v);
void ScaleVec3To(tagVECTOR3& out, const tagVECTOR3& v, float s);

// Sets the input zoom for a scene's own view change; only a player's zoom
// holds back taps for a moment.
void SetInputZoom(float fZoom);
