// The game flow. Scene changes are fades: a handler sets the next state and
// starts a fade-out; the renderer's scene end reports 4 once the screen is
// black and the handler that sees it switches the state; entering a state
// that shows something fades in (3 when done, treated as 0). Input is taken
// only while no fade runs.
#include "GameFlow.h"

#include "App.h"
#include "Credits.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "GameStates.h"
#include "GameStart.h"
#include "GuiDialog.h"
#include "Input.h"
#include "IniFile.h"
#include "LevelTable.h"
#include "Log.h"
#include "MainMenu.h"
#include "Map2D.h"
#include "Match3.h"
#include "Menu2D.h"
#include "MetaData.h"
#include "ParticleManager.h"
#include "ProductLinks.h"
#include "Profiles.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "Renderer.h"
#include "SaveFile.h"
#include "SceneView.h"
#include "ShaderPrograms.h"
#include "SoundManager.h"
#include "StoryDialog.h"
#include "StringUtil.h"
#include "Text.h"
#include "Texture.h"
#include "Timer.h"
#include "Draw2D.h"
#include "VirtualScreen.h"
#include "WMFile.h"
#include "Window.h"

tagITEXINFO* pSplashTex;
static tagTEXINFO SplashInfo;
float fSplashTime;
char szLogos[1024];
tagFONTINFO* pTitleFont;
CGuiDialog* pMainMenuDlg;

// The logo list's reading position; null before the first logo.
static const char* pNextLogo;
// The credits were entered (their first frame has run).
static bool bCreditsShown;

static constexpr float kLogoSeconds = 2.0f;
static constexpr float kLogoTapSeconds = 0.5f;
static constexpr float kCreditsTapSeconds = 5.0f;

static bool IsKevaOrWuda() { return IsApp(APP_KEVA) || IsApp(APP_WUDA); }
static bool HasGuiMenu() { return IsKevaOrWuda() || IsLauncherApp(); }
static bool Loaded(const CLevel2D* p) { return p && p->pElements && p->nElements; }
// The board's layout holds settings, not elements: it is ready once it has block kinds.
static bool BoardLoaded() { return pMatch3 && pMatch3->nBlockKinds > 0; }

static void FadeIn()
{
    RenderState.fFade = 0.0f;
    RenderState.dwFadeState = FADE_IN;
}

static void FadeOut()
{
    RenderState.fFade = 1.0f;
    RenderState.dwFadeState = FADE_OUT;
}


static DWORD FadeState() { return RenderState.dwFadeState; }

static void TreatFadeInDoneAsIdle()
{
    if (RenderState.dwFadeState == FADE_DONE_IN)
        RenderState.dwFadeState = FADE_NONE;
}

static bool Tapped() { return pInput && pInput->bReleased; }

// In the result states a tap within a second of the state change is dropped.
static bool TappedAfterFirstSecond()
{
    if (!Tapped())
        return false;
    if (pTimer && pTimer->dwTick - OSEnv.dwStateTime < pTimer->dwRate) {
        pInput->bReleased = 0;
        return false;
    }
    return true;
}

static void PlaySelect() { PlaySfx(pSfxSelect); }

static void ReleaseSplash() { ReleaseAndClear(pSplashTex); }

static bool LoadSplash(const char* szName)
{
    ReleaseSplash();
    SplashInfo = tagTEXINFO();
    pSplashTex = LoadTexture(szName, 0, &SplashInfo);
    return pSplashTex != nullptr;
}

static void UpdateParticles()
{
    if (pParticleManager)
        pParticleManager->Update();
}

static void ReportLevelResult()
{
    if (dwResult && pLevel)
        pLevel->ReportResult();
}

// ---- states ------------------------------------------------------------------

static void UpdateLogos()
{
    if (IsApp(APP_KEVA)) {
        OSEnv.dwState = STATE_TITLE;
        return;
    }
    TreatFadeInDoneAsIdle();
    if (!pSplashTex) {
        if (!pNextLogo) {
            const char* szMeta = GetMetaData("Logos");
            StrCopy(szLogos, szMeta ? szMeta : "Veltora");
            pNextLogo = szLogos;
        }
        char szName[260], szPath[300];
        if (NextPiece(pNextLogo, szName, sizeof(szName))) {
            StrFormat(szPath, sizeof(szPath), "Data/Logos/%s", szName);
            LoadSplash(szPath);
        }
        if (pSplashTex) {
            fSplashTime = GetTimeSeconds();
            FadeIn();
        } else {
            szLogos[0] = 0;
            pNextLogo = szLogos;
            OSEnv.dwState = STATE_TITLE;
        }
        return;
    }
    if (FadeState() == FADE_NONE) {
        const float t = GetTimeSeconds() - fSplashTime;
        if (t >= kLogoSeconds || (Tapped() && t >= kLogoTapSeconds))
            FadeOutTo(STATE_LOGOS);
    } else if (FadeState() == FADE_DONE_OUT) {
        RenderState.dwFadeState = FADE_NONE;
        ReleaseSplash();
    }
}

static bool bTitleShown;

static void UpdateTitle()
{
    if (!IsApp(APP_WUDA)) {
        OSEnv.dwState = STATE_LOADING;
        return;
    }
    if (!bTitleShown) {
        bTitleShown = true;
        if (pMusicPlayer[0])
            pMusicPlayer[0]->PlayMusic("Menu", 1);
        LoadSplash("Data/Splash/Title");
        pTitleFont = LoadFont("Data/Res/Fnt/Menu", (float)OSEnv.dwHeight / 12.0f, 0, 0, 0, 0, 0.0f, 0);
        FadeIn();
        return;
    }
    TreatFadeInDoneAsIdle();
    if (FadeState() == FADE_NONE && Tapped()) {
        PlaySelect();
        FadeOutTo(STATE_TITLE);
    } else if (FadeState() == FADE_DONE_OUT) {
        RenderState.dwFadeState = FADE_NONE;
        ReleaseSplash();
        if (pTitleFont)
            ReleaseFont(pTitleFont);
        pTitleFont = nullptr;
        bTitleShown = false;
        OSEnv.dwState = STATE_MAIN_MENU;
    }
}

// The layouts every later state shares, each loaded once.
static void LoadSharedLayouts()
{
    char szPath[260];
    if (pHowTo && !Loaded(pHowTo)) {
        const bool bFound = FindPlatformLayout(szPath, "HowTo");
        if (bFound)
            pHowTo->Load(SCENE_MENU, szPath, "HowTo");
        pHowTo->dwMenuState = MENU_NONE;
    }
    if (pMatch3 && !BoardLoaded()) {
        StrCopy(szPath, "M3");
        if (FindLayout(szPath))
            pMatch3->Load(SCENE_MATCH3, szPath, "M3");
    }
    if (pMap && !pMap->bFirstStart && !Loaded(pMap)) {
        StrCopy(szPath, "Map");
        if (FindLayout(szPath)) {
            pMap->EnterView();
            if (pMap->Load(SCENE_MAP, szPath, "Map"))
                pMap->Start();
            pMap->LeaveView();
        }
        // Prepared once, even without a layout.
        pMap->bFirstStart = 1;
    }
    if (pDialog && !Loaded(pDialog)) {
        StrCopy(szPath, "Scenes");
        if (FindLayout(szPath))
            pDialog->Load(SCENE_DIALOG, szPath, "Scenes");
    }
}

static void UpdateLoading()
{
    if (!IsKevaOrWuda())
        LoadSharedLayouts();
    OSEnv.dwState = STATE_LOADED;
}

static void CreateGuiMainMenu()
{
    const char* szFile = "Data/GUI/DlgMainMenu.ini";
    PFNGUICALLBACK pfn = OnLauncherMenuEvent;
    if (IsApp(APP_KEVA)) {
        pfn = OnLevelListMenuEvent;
    } else if (IsApp(APP_WUDA)) {
        szFile = "Data/MenuMain/MenuMain.ini";
        pfn = OnMainMenuDlgEvent;
    }
    SetVirtualScreen(1, cv.dwMenuWidth, cv.dwMenuHeight, nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0xffffffff);
    BeginVirtualScreen();
    pMainMenuDlg = new CGuiDialog(szFile, pfn);
    EndVirtualScreen();
    if (pMainMenuDlg)
        pMainMenuDlg->Show();
    FadeIn();
}

static void UpdateMainMenu()
{
    if (HasGuiMenu()) {
        if (!pMainMenuDlg)
            CreateGuiMainMenu();
    } else {
        LoadMenuLayout();
    }
    TreatFadeInDoneAsIdle();
    if (OSEnv.pDialog)
        OSEnv.pDialog->HandleInput();
    if (FadeState() == FADE_DONE_OUT && pMainMenuDlg) {
        DeleteGuiDialog(pMainMenuDlg);
        pMainMenuDlg = nullptr;
        SetVirtualScreen(1, cv.dwWidth, cv.dwHeight, nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0xffffffff);
        RenderState.dwFadeState = FADE_NONE;
        OSEnv.dwState = OSEnv.dwNextState;
    }
    if (pMenu && pMenu->dwMenuState) {
        if (pHowTo && pHowTo->dwMenuState) {
            pHowTo->Update();
            if (pHowTo->fLevelFade == 0.0f) {
                EndTimedEvent("MainMenu_HowTo", "page %u", (unsigned)pHowTo->dwPage);
                pHowTo->dwMenuState = MENU_NONE;
            }
        } else {
            pMenu->Update();
        }
        if (FadeState() == FADE_DONE_OUT) {
            RenderState.dwFadeState = FADE_NONE;
            pMenu->Unload();
            pMenu->dwMenuState = MENU_NONE;
            EndTimedEvent("MainMenu", "%s", "");
            OSEnv.dwState = OSEnv.dwNextState;
        }
    }
    if (FadeState() == FADE_NONE && OSEnv.bQuit) {
        // The menu's quit question: leave through a fade.
        OSEnv.bQuit = 0;
        FadeOutTo(STATE_QUIT);
    }
}

static void UpdateCredits()
{
    if (IsApp(APP_KEVA)) {
        OSEnv.dwState = STATE_TITLE;
        return;
    }
    if (!bCreditsShown) {
        bCreditsShown = true;
        LoadSplash("Data/Splash/Outro");
        if (pCredits) {
            pCredits->bRunning = 1;
            pCredits->Start();
        }
        FadeIn();
        return;
    }
    TreatFadeInDoneAsIdle();
    if (FadeState() == FADE_NONE) {
        const DWORD dwState = OSEnv.dwState;
        if (pCredits)
            pCredits->Update();
        // The roll is over once its last line has passed the top.
        if (pCredits && pCredits->fY <= -pCredits->fHeight) {
            FadeOutTo(dwState);
        } else if (Tapped() || OSEnv.dwBackKey == 1) {
            const bool bEarly = dwState == STATE_CREDITS_END && pCredits &&
                                GetTimeSeconds() - pCredits->fStartTime < kCreditsTapSeconds;
            if (!bEarly) {
                OSEnv.dwBackKey = 0;
                PlaySelect();
                FadeOutTo(dwState);
            }
        }
    } else if (FadeState() == FADE_DONE_OUT) {
        RenderState.dwFadeState = FADE_NONE;
        ReleaseSplash();
        if (pCredits)
            pCredits->bRunning = 0; // the text stays for the next roll
        bCreditsShown = false;
        if (IsApp(APP_TBKN) && OSEnv.dwState == STATE_CREDITS_END && (OSEnv.dwDipSwitch & DIPSW_BOOK))
            OpenUrl(BOOK_LINK_URL);
        OSEnv.dwState = STATE_MAIN_MENU;
    }
}

static void UpdateMap()
{
    if (!Loaded(pMap)) {
        OSEnv.dwState = STATE_LOAD_LEVEL;
        return;
    }
    if (!pMap->bViewSwapped) {
        if (OSEnv.dwDipSwitch & DIPSW_PLATFORM_MENU)
            PlatformMenuHook();
        pMap->EnterView();
        pMap->Start();
        FadeIn();
    }
    TreatFadeInDoneAsIdle();
    if (FadeState() == FADE_NONE) {
        pMap->Update();
    } else if (FadeState() == FADE_DONE_OUT) {
        RenderState.dwFadeState = FADE_NONE;
        pMap->LeaveView();
        OSEnv.dwState = OSEnv.dwNextState;
    }
}

static void UpdateLoadLevel()
{
    // The table has MAX_LEVELS entries, of which only the first are filled.
    if (OSEnv.dwLvlNo >= OSEnv.dwLvlCount || OSEnv.dwLvlNo >= MAX_LEVELS || !pLevel) {
        ShowFatalError("Could NOT load level!", 0);
        OSEnv.dwState = STATE_MAIN_MENU;
        return;
    }
    const tagLEVELINFO& l = Levels[OSEnv.dwLvlNo];
    if (!IsKevaOrWuda())
        pLevel->dwType = l.dwType;
    if (!pLevel->Load(pLevel->dwType, l.szPath, l.szName)) {
        ShowFatalError("Could NOT load level!", 0);
        OSEnv.dwState = STATE_MAIN_MENU;
        return;
    }
    pLevel->LoadHud(l.dwEnv);
    pLevel->Start();
    pLevel->bBonusPlayed = 0;
    if (!IsKevaOrWuda())
        LoadMenuLayout();
    OSEnv.dwState = STATE_PLAY;
    FadeIn();
}

// The pause overlay slides out while play goes on.
static void SlidePauseOverlayOut()
{
    if (!pMenu || pMenu->dwMenuState != MENU_PAUSE)
        return;
    if (pMenu->fLevelFade > 0.0f) {
        pMenu->fLevelFade = -1.0f;
        pMenu->fFadeTarget = 0.0f;
    }
    if (pMenu->fLevelFade == 0.0f)
        pMenu->dwMenuState = MENU_NONE;
}

static void ResetInputZoom()
{
    SetInputZoom(1.0f);
}

static void UpdatePlay()
{
    UpdateParticles();
    if (!IsKevaOrWuda())
        SlidePauseOverlayOut();
    if (FadeState() == FADE_DONE_IN) {
        RenderState.dwFadeState = FADE_NONE;
        if (pDialog)
            pDialog->StartIntro();
    }
    if (FadeState() == FADE_NONE) {
        CheckTutorial();
        if (pHowTo && pHowTo->dwMenuState) {
            pHowTo->Update();
            if (pHowTo->fLevelFade == 0.0f) {
                pHowTo->dwMenuState = MENU_NONE;
                ResetInputZoom();
            }
        } else if (pDialog && pDialog->dwShowState) {
            pDialog->Update();
            if (pDialog->fLevelFade == 0.0f) {
                pDialog->dwShowState = 0;
                ResetInputZoom();
                OSEnv.dwState = OSEnv.dwNextState;
                if (OSEnv.dwState == STATE_WON && pLevel) {
                    pLevel->fLevelFade = 0.0f;
                    pLevel->fFadeTarget = 1.0f;
                    dwResult = 1;
                }
            }
        } else if (pLevel) {
            pLevel->Update();
        }
    } else if (FadeState() == FADE_DONE_OUT) {
        RenderState.dwFadeState = FADE_NONE;
        OSEnv.dwState = STATE_LEAVE_LEVEL;
    }
}

static void SetSoundOption(bool bOn)
{
    if (!pSoundManager)
        return;
    if (bOn)
        pSoundManager->dwOptions |= 1u;
    else
        pSoundManager->dwOptions &= ~1u;
}

// What leaving a level frees; the level object stays for the next one.
static void UnloadLevel()
{
    if (pLevel) {
        pLevel->Unload();
        pLevel->FreeHud();
        pLevel->bBonusPlayed = 0;
        pLevel->pBonus = nullptr;
    }
    SetSoundOption(true);
    if (pMenu) {
        pMenu->Unload();
        pMenu->dwMenuState = MENU_NONE;
    }
}

static void SaveWonLevel()
{
    if (!pSave)
        return;
    const char* s = OSEnv.szSlot;
    if (OSEnv.dwLvlNo >= OSEnv.dwMaxLvlNo) {
        OSEnv.dwMaxLvlNo = OSEnv.dwLvlNo;
        pSave->SetInt(s, "OSEnv.dwLvlNo", (int)OSEnv.dwLvlNo);
    }
    pSave->SetInt(s, "OSEnv.dwScore", (int)OSEnv.dwScore);
    pSave->SetInt(s, "OSEnv.dwHints", (int)OSEnv.dwHints);
    pSave->SetInt(s, "CLevel2D.dwType", pLevel ? (int)pLevel->dwType : 0);
    WriteSaveFile();
}

static void UpdateWon()
{
    UpdateParticles();
    ReportLevelResult();
    if (!IsKevaOrWuda()) {
        // The board is offered when it has block kinds and has not run on this level.
        const bool bOffered = pLevel && BoardLoaded() && !pLevel->pBonus &&
                              pLevel->OfferBonus(pMatch3, pMatch3->nBlockKinds);
        if (bOffered)
            return;
        if (pMenu && pMenu->dwMenuState == MENU_PAUSE)
            pMenu->dwMenuState = MENU_NONE;
    }
    if (FadeState() == FADE_NONE) {
        if (TappedAfterFirstSecond()) {
            PlaySelect();
            FadeOutTo(STATE_WON);
        }
    } else if (FadeState() == FADE_DONE_OUT) {
        RenderState.dwFadeState = FADE_NONE;
        UnloadLevel();
        if (IsApp(APP_KEVA)) {
            if (OSEnv.dwLvlCount && OSEnv.dwLvlNo >= OSEnv.dwLvlCount)
                OSEnv.dwLvlNo = OSEnv.dwLvlCount - 1;
            OSEnv.dwState = STATE_MAIN_MENU;
        } else if (OSEnv.dwLvlNo + 1 < OSEnv.dwLvlCount) {
            ++OSEnv.dwLvlNo;
            OSEnv.dwState = STATE_MAP;
        } else {
            OSEnv.dwLvlNo = OSEnv.dwLvlCount ? OSEnv.dwLvlCount - 1 : 0;
            OSEnv.dwState = STATE_CREDITS_END;
        }
        SaveWonLevel();
    }
}

static void UpdateFailed()
{
    UpdateParticles();
    ReportLevelResult();
    if (FadeState() == FADE_NONE) {
        if (TappedAfterFirstSecond()) {
            PlaySelect();
            FadeOutTo(STATE_FAILED);
        }
    } else if (FadeState() == FADE_DONE_OUT) {
        RenderState.dwFadeState = FADE_NONE;
        if (pLevel)
            pLevel->Start();
        OSEnv.dwState = STATE_PLAY;
        FadeIn();
    }
}

static void UpdatePauseMenu()
{
    UpdateParticles();
    ReportLevelResult();
    if (IsKevaOrWuda()) {
        if (FadeState() == FADE_NONE) {
            FadeOut();
        } else if (FadeState() == FADE_DONE_OUT) {
            RenderState.dwFadeState = FADE_NONE;
            OSEnv.dwState = STATE_LEAVE_LEVEL;
        }
        return;
    }
    // Without its layout nothing could leave the pause menu.
    if (!Loaded(pMenu)) {
        OSEnv.dwState = STATE_PLAY;
        return;
    }
    if (pMenu->dwMenuState == MENU_NONE) {
        pMenu->dwMenuState = MENU_PAUSE;
        pMenu->fLevelFade = 0.0f;
        pMenu->fFadeTarget = 1.0f;
    }
    pMenu->Update();
    if (FadeState() == FADE_DONE_OUT) {
        pMenu->dwMenuState = MENU_NONE;
        RenderState.dwFadeState = FADE_NONE;
        OSEnv.dwState = STATE_LEAVE_LEVEL;
    }
}

static void UpdatePaused()
{
    if (IsKevaOrWuda()) {
        OSEnv.dwState = STATE_PAUSED_WAIT;
        return;
    }
    // The play state opens its pause menu on the back key.
    if (OSEnv.dwPausedState == STATE_PLAY)
        OSEnv.dwBackKey = 1;
    OSEnv.dwState = OSEnv.dwPausedState;
}

void UpdateGame()
{
    if (OSEnv.bModalLoop) {
        OSEnv.bBackQuits = 0;
        return;
    }
    switch (OSEnv.dwState) {
    case STATE_START:
        // A new run of the flow (a second start in one process) begins afresh.
        pNextLogo = nullptr;
        bTitleShown = false;
        bCreditsShown = false;
        OSEnv.dwState = STATE_LOGOS;
        break;
    case STATE_LOGOS:
        UpdateLogos();
        break;
    case STATE_TITLE:
        UpdateTitle();
        break;
    case STATE_LOADING:
        UpdateLoading();
        break;
    case STATE_LOADED:
        OSEnv.dwState = STATE_MAIN_MENU;
        break;
    case STATE_MAIN_MENU:
        UpdateMainMenu();
        break;
    case STATE_CREDITS:
    case STATE_CREDITS_END:
        UpdateCredits();
        break;
    case STATE_MAP:
        UpdateMap();
        break;
    case STATE_LOAD_LEVEL:
        UpdateLoadLevel();
        break;
    case STATE_PLAY:
        UpdatePlay();
        break;
    case STATE_WON:
        UpdateWon();
        break;
    case STATE_FAILED:
        UpdateFailed();
        break;
    case STATE_PAUSE_MENU:
        UpdatePauseMenu();
        break;
    case STATE_ENTER_PLAY:
        OSEnv.dwState = STATE_PLAY;
        break;
    case STATE_LEAVE_LEVEL:
        UnloadLevel();
        OSEnv.dwState = STATE_MAIN_MENU;
        break;
    case STATE_PAUSED:
        UpdatePaused();
        break;
    case STATE_PAUSED_WAIT:
        if (Tapped())
            OSEnv.dwState = STATE_RESUMED;
        break;
    case STATE_QUIT:
        OSEnv.bQuit = 1;
        break;
    default:
        break;
    }
    OSEnv.bBackQuits = OSEnv.dwState == STATE_MAIN_MENU && !(pHowTo && pHowTo->dwMenuState) ? 1 : 0;
}

// ---- drawing -------------------------------------------------------------------

static void RenderSplash()
{
    if (IsApp(APP_KEVA))
        return;
    BeginFrame(0);
    BeginScene();
    BeginBloom();
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    Begin2D(0.0f, W, 0.0f, H);
    if (pSplashTex) {
        const bool bCredits = pCredits && pCredits->bRunning;
        DrawTexturedRectAtDepth(pSplashTex, 0.0f, 0.0f, 0.0f, W, H, 0.0f, 0.0f, SplashInfo.fUVScaleX,
                                SplashInfo.fUVScaleY, bCredits ? 0xc0ffffffu : 0xffffffffu);
    }
    // A null title font is the default font.
    SelectFont(pTitleFont);
    SetTextOutlineColour(0xffd07391);
    DrawText(204.0f, 64.0f, 0.0f, 0xfffadff7, AppInfo.szTitle);
    RestoreFont(true);
    if (pCredits && pCredits->bRunning)
        pCredits->Render(dwColorMenu);
    End2D();
    EndBloom();
    EndScene();
    PresentFrame();
}

// One line of text centred across the screen, its top at H - fLines x its height.
static void RenderBottomText(const char* szText, float fLines, tagFONTINFO* pFont)
{
    SetFog(0);
    BeginFrame(0);
    BeginScene();
    if (pFont)
        SelectFont(pFont);
    float size[2] = {0.0f, 0.0f};
    MeasureText(szText, size, false);
    DrawText(((float)OSEnv.dwWidth - size[0]) * 0.5f, (float)OSEnv.dwHeight - fLines * size[1], 0.0f, 0xffffffff,
             szText);
    RestoreFont(true);
    EndScene();
    PresentFrame();
    SetFog(bFog);
}

static void RenderMainMenu()
{
    BeginFrame(0);
    BeginScene();
    BeginBloom();
    if (HasGuiMenu()) {
        if (OSEnv.pDialog)
            OSEnv.pDialog->Render(0xffffffff);
    } else {
        if (pMenu && pMenu->dwMenuState)
            pMenu->Render();
        if (pHowTo && pHowTo->dwMenuState)
            pHowTo->Render();
    }
    EndBloom();
    EndScene();
    PresentFrame();
}

static void RenderLevelAndOverlays(bool bAll)
{
    BeginFrame(0);
    BeginScene();
    if (pLevel)
        pLevel->Render();
    if (pMenu && pMenu->dwMenuState)
        pMenu->Render();
    if (bAll) {
        if (pHowTo && pHowTo->dwMenuState)
            pHowTo->Render();
        if (pDialog && pDialog->dwShowState)
            pDialog->Render();
    }
    EndScene();
    PresentFrame();
}

void RenderGame()
{
    const DWORD dwState = FlowState();
    switch (dwState) {
    case STATE_LOGOS:
    case STATE_TITLE:
    case STATE_CREDITS:
    case STATE_CREDITS_END:
        RenderSplash();
        return;
    case STATE_LOADING:
    case STATE_LOAD_LEVEL:
        RenderBottomText(GetText("Loading...", 1), 1.25f, pFontDialog);
        return;
    case STATE_MAIN_MENU:
        RenderMainMenu();
        return;
    case STATE_MAP:
        BeginFrame(0);
        BeginScene();
        if (pMap && pMap->bViewSwapped)
            pMap->Render();
        EndScene();
        PresentFrame();
        return;
    case STATE_PLAY:
    case STATE_WON:
    case STATE_FAILED:
    case 28:
    case 29:
        RenderLevelAndOverlays(true);
        return;
    case STATE_PAUSE_MENU:
        RenderLevelAndOverlays(false);
        return;
    case STATE_PAUSED:
    case STATE_PAUSED_WAIT:
    case STATE_RESUMED:
        RenderBottomText(GetText("Paused, touch to continue...", 1), 2.5f, nullptr);
        return;
    default:
        BeginFrame(0);
        BeginScene();
        EndScene();
        PresentFrame();
        return;
    }
}
