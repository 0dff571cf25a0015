#pragma once
// The game's tuning: section "HO" of "Data/Res/Cfg/<app code>.cfg.txt", read
// once at start and written back at shut-down when the file is a plain one;
// besides, the fonts, colours, sound samples and the message-box style.
#include "MathLib.h"
#include "Types.h"

struct tagITEXINFO;
struct tagFONTINFO;
struct tagSAMPLE;

struct tagFONTCFG {
    float fSize; // fraction of the screen height
    int iOutlineType;
    float fOutlineThickness;
    int iFlags;
    char szName[260];
};

struct tagGAMECFG {
    int dwMaxBadClicks = 3;
    int dwMaxBadClickSeries = 3;
    int dwScorePerItem = 100;
    int dwScoreBadClick = 50;
    float fTimeBadClick = 10.0f;
    int dwComboHits = 2;
    float fComboSpeed = 2.0f;
    int dwBonusHits = 7;
    int dwM3Freq = 5; // 0 is kept as -1: never
    int dwZones[4] = {0, 0, 0, 0};
    float fHintMaxScale = 16.0f;
    float fHintSpeed = 0.125f;
    int iHintMode = 1; // 0 alpha, 1 additive, 2 colour
    tagCOLOR cHint = {1, 1, 1, 1};
    float fTakeFactor = 0.85f;
    float fTakeMaxScale = 1.25f;
    float fTakeMinScale = 0.25f;
    float fTakeSpeed = 0.125f;
    float fTakeDuration = 12.0f;
    tagVECTOR4 vSplash = {0, 1, 0, 3}; // start, end, start time, seconds
    tagCOLOR cSplashGood = {1, 1, 1, 1};
    tagCOLOR cSplashBad = {1, 0, 0, 1};
    float fTimeCriticalLimit = 0.125f;
    float fTimeCriticalSpeed = 0.25f;
    float fTimeWarningLimit = 0.25f;
    float fTimeWarningSpeed = 0.125f;
    float fTimeAlpha = 0.75f;
    tagVECTOR4 vParticleSpeed = {0, -0.25f, 0, 1};
    tagVECTOR4 vParticleGravity = {0, 0, 0, 1};
    tagVECTOR4 vParticleSpread = {0.8f, 0.8f, 0, 1};
    float fParticleSize = 0.025f;
    float fParticleDecay = 0.035f;
    float fParticleDecayCurve = 4.0f;
    float fParticleDecayBoost = 1.0f;
    float fParticlePPF = 1.0f;
    float fParticleDensity = 0.04f;
    tagCOLOR cParticleBeg = {0.5f, 0.75f, 1, 0};
    tagCOLOR cParticleEnd = {0.5f, 0.75f, 1, 1};
    int iParticleMode = 0;
    char szParticleTex[260] = "Data/Res/Tex/Particle06";
    tagFONTCFG FontMenu = {0.0625f, 2, 0.5f, 0, "Data/Res/Fnt/Menu"};
    tagFONTCFG FontHud = {0.03125f, 2, 0.5f, 0, "Data/Res/Fnt/Hud"};
    tagFONTCFG FontScore = {0.03125f, 2, 0.5f, 0, "Data/Res/Fnt/Hud"};
    tagFONTCFG FontSplash = {0.125f, 2, 0.5f, 0, "Data/Res/Fnt/Hud"};
    tagFONTCFG FontDialog = {0.03125f, 2, 0.5f, 0, "Data/Res/Fnt/Hud"};
};

extern tagGAMECFG GameCfg;
extern char szCfgPath[260];

extern tagITEXINFO* pParticleTex;
extern tagFONTINFO* pFontMenu;
extern tagFONTINFO* pFontHud;
extern tagFONTINFO* pFontScore;
extern tagFONTINFO* pFontSplash;
extern tagFONTINFO* pFontDialog;
// Packed 0xAABBGGRR.
extern DWORD dwColorMenu, dwColorHud, dwColorScore, dwColorSplash, dwColorDialog;
extern tagSAMPLE* pSfxBad;
extern tagSAMPLE* pSfxClick;
extern tagSAMPLE* pSfxHint;
extern tagSAMPLE* pSfxPause;
extern tagSAMPLE* pSfxSelect;
extern tagSAMPLE* pSfxRain;

// The message-box style of "Data/Res/Cfg/Alerts.cfg.txt".
struct tagALERTSTYLE {
    DWORD dwBkgd = 0xc0ffffff;
    DWORD dwText = 0xff000000;
    int dwFlags = 0;
    float fWidth = 0.32f;
};
extern tagALERTSTYLE AlertStyle;

void LoadGameCfg();
void SaveGameCfg();
void FreeGameCfg();

// Plays a game sample when sound is there (a null sample plays nothing).
void PlaySfx(tagSAMPLE* pSample);
