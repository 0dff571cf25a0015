// The game's start-up and shut-down: the save file of the current player,
// the tuning and the level table, and every scene object, made once and
// reused (each scene loads and unloads its content on each use).
#include "GameStart.h"

#include "Credits.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameFlow.h"
#include "GameHooks.h"
#include "GameStates.h"
#include "GuiDialog.h"
#include "IniFile.h"
#include "LevelTable.h"
#include "Lighting.h"
#include "Log.h"
#include "Map2D.h"
#include "Match3.h"
#include "Menu2D.h"
#include "MetaData.h"
#include "NumberText.h"
#include "ParticleManager.h"
#include "Profiles.h"
#include "RawImage.h"
#include "RenderState.h"
#include "SaveFile.h"
#include "SceneView.h"
#include "SoundManager.h"
#include "StoryDialog.h"
#include "StringUtil.h"
#include "Texture.h"
#include "Timer.h"
#include "VirtualScreen.h"
#include "WMFile.h"
#include "Window.h"

// Carries the player's state from one run to the next: InitGame loads the save file and spreads
// its values over the slot, the sound and the view, and ShutdownGame gathers them again before the
// objects that hold them go. In between, the scene objects stay alive and LoadMenuLayout fills
// pMenu to suit the state that FlowState reports. OSEnv.bRelayout asks for a rebuild even when a
// menu is loaded; LoadMainMenu clears it once the main menu has been through.
DWORD dwLangIndex;

static void ReadConfigSection()
{
    SetCurrentSlot((DWORD)pSave->GetInt("Config", "OSEnv.dwSlot", 0));
    for (int i = 0; i < 3; ++i) {
        char szKey[32];
        StrFormat(szKey, sizeof(szKey), "OSEnv.Slots[%d].szName", i);
        pSave->GetString("Config", szKey, "", OSEnv.Slots[i].szName, (int)sizeof(OSEnv.Slots[i].szName));
    }
    char* szName = OSEnv.Slots[OSEnv.dwSlot].szName;
    if (!szName[0])
        StrCopyUtf8(szName, sizeof(OSEnv.Slots[0].szName), GetText("Player", 1));
}

int InitGame()
{
    if (pLog) {
        pLog->Print(LOG_DUMP, "%s built on %s %s", OSEnv.szAppCode, __DATE__, __TIME__);
        pLog->Print(LOG_MESSAGE, "Game scene: %dx%d", (int)cv.dwWidth, (int)cv.dwHeight);
    }
    ApplySceneSize();
    if (pLog)
        pLog->Print(LOG_MESSAGE, "Menu scene: %dx%d", (int)cv.dwMenuWidth, (int)cv.dwMenuHeight);

    DWORD dwFeatures = 0;
    // The bits are only added: the entry can switch a feature on but not off, and text that does
    // not parse changes nothing.
    if (ParseHex(GetMetaData("Features"), &dwFeatures))
        OSEnv.dwDipSwitch |= dwFeatures;
    StrFormat(szSavePath, sizeof(szSavePath), "%s%s.sav", OSEnv.szLocalDir, AppInfo.szAppCode);
    szSavePass[0] = 0;
    if (const char* szPass = GetMetaData("FlurryId"))
        StrCopy(szSavePass, szPass);
    dwLangIndex = OSEnv.dwLanguage;
    LoadSaveFile();

    PushLighting(0);
    bJpegAlphaCompanion = 1;

    // Without a save file the game still starts: each block that reads pSave is skipped, and type,
    // volumes and view keep what they had.
    if (pSave) {
        ReadConfigSection();
        ReadSlotProgress();
    }

    BeginVirtualScreen();
    pParticleManager = new CParticleManager;
    pLevel = new CLevel2D;
    LoadGameCfg();
    // Has to follow the construction above, since the CLevel2D constructor sets dwType to 0.
    if (pLevel && pSave)
        pLevel->dwType = (DWORD)pSave->GetInt(OSEnv.szSlot, "CLevel2D.dwType", 0);
    LoadLevelTable();

    pMatch3 = new CMatch3;
    pMenu = new CMenu2D;
    pMap = new CMap2D;
    pHowTo = new CHowTo;
    pDialog = new CDialog;
    pCredits = new CCredits;
    if (pCredits) {
        pCredits->LoadConfig();
        pCredits->LoadText();
    }
    EndVirtualScreen();

    // The keys are the ones ShutdownGame writes. A slot without them gets full volume, scale 1 and
    // a view centred on 0.5, 0.5.
    if (pSave) {
        const char* s = OSEnv.szSlot;
        if (pSoundManager)
            pSoundManager->SetMasterVolume(SavedVolume(pSave->GetFloat(s, "SoundVolume", 1.0f)));
        if (pMusicPlayer[0])
            pMusicPlayer[0]->SetVolume(SavedVolume(pSave->GetFloat(s, "MusicVolume", 1.0f)));
        cv.fScale = pSave->GetFloat(s, "cv.fScale", 1.0f);
        cv.vCenter.x = pSave->GetFloat(s, "cv.vCenter.x", 0.5f);
        cv.vCenter.y = pSave->GetFloat(s, "cv.vCenter.y", 0.5f);
    }
    return 1;
}

// Each scene: its base unload, then the object.
template <class T> static void DeleteScene(T*& p)
{
    // The qualified name bypasses virtual dispatch, so the base version runs even where the scene
    // has its own Unload. The destructor calls it again, which then finds no elements to release.
    if (p)
        p->CLevel2D::Unload();
    delete p;
    // p is a reference to the global itself, so later null checks see that the scene is gone.
    p = nullptr;
}

// Takes the pointer by value, unlike DeleteScene, so the caller has to clear its own copy, as
// ShutdownGame does with pDialog.
void DeleteDialog(CDialog* pScene)
{
    if (!pScene)
        return;
    pScene->CLevel2D::Unload();
    delete pScene;
}

void ShutdownGame()
{
    // Runs before any scene is deleted, because pLevel, the sound manager and the music player
    // supply some of the values. The setters come before the two write calls.
    if (pSave) {
        const char* s = OSEnv.szSlot;
        // The key holds the highest level, not the current one. With a maximum of 7, ending on
        // level 9 stores 9, while ending on a replayed level 3 leaves the stored value alone.
        if (OSEnv.dwLvlNo >= OSEnv.dwMaxLvlNo) {
            OSEnv.dwMaxLvlNo = OSEnv.dwLvlNo;
            pSave->SetInt(s, "OSEnv.dwLvlNo", (int)OSEnv.dwLvlNo);
        }
        pSave->SetInt(s, "OSEnv.dwScore", (int)OSEnv.dwScore);
        pSave->SetInt(s, "OSEnv.dwHints", (int)OSEnv.dwHints);
        pSave->SetInt(s, "CLevel2D.dwType", pLevel ? (int)pLevel->dwType : 0);
        pSave->SetFloat(s, "SoundVolume", pSoundManager ? pSoundManager->fMasterGain : 1.0f);
        pSave->SetFloat(s, "MusicVolume", pMusicPlayer[0] ? pMusicPlayer[0]->fVolume : 1.0f);
        pSave->SetFloat(s, "cv.fScale", cv.fScale);
        pSave->SetFloat(s, "cv.vCenter.x", cv.vCenter.x);
        pSave->SetFloat(s, "cv.vCenter.y", cv.vCenter.y);
        WriteSaveConfig();
        WriteSaveFile();
    }

    if (pCredits) {
        pCredits->Reset();
        delete pCredits;
        pCredits = nullptr;
    }
    // A logo or the outro may still be shown; the texture cache goes with the renderer.
    ReleaseAndClear(pSplashTex);
    DeleteDialog(pDialog);
    pDialog = nullptr;
    DeleteScene(pHowTo);
    DeleteScene(pMap);
    DeleteScene(pMenu);
    // The scene's own Unload is called here because DeleteScene goes straight to the base version.
    if (pMatch3)
        pMatch3->Unload();
    DeleteScene(pMatch3);
    SaveGameCfg();
    FreeGameCfg();
    if (pLevel)
        pLevel->FreeHud();
    DeleteScene(pLevel);
    // The manager outlives the scenes: CLevel2D::Unload hands sparkles still running back to it
    // through EndTakeEmitters.
    delete pParticleManager;
    pParticleManager = nullptr;
    FreeSaveFile();
    PopLighting();
}

// Turns the name into a full path in szPath. On a PC "MenuMain" is tried as "MenuMainPC" first,
// then as "MenuMain"; when both fail, szPath is left with the plain name. The array reference
// fixes the size at 260, which FindLayout relies on when it writes through a bare pointer.
bool FindPlatformLayout(char (&szPath)[260], const char* szName)
{
    if (IsPcPlatform()) {
        StrFormat(szPath, sizeof(szPath), "%sPC", szName);
        if (FindLayout(szPath))
            return true;
    }
    StrCopy(szPath, szName);
    return FindLayout(szPath) != 0;
}

// The profile dialog built anew (a language change or a new screen size):
// the new dialog pops its buttons in again; the dim stays as it is.
static void RebuildProfileDialog()
{
    DeleteGuiDialog(pProfileDlg);
    pProfileDlg = new CGuiDialog(PROFILE_DIALOG_FILE, OnProfileDialogEvent);
    ResetFrameTimer();
    if (pProfileDlg)
        pProfileDlg->Show();
}

static void LoadMainMenu()
{
    // Kept in a local so that the begin and end of the virtual screen and the fade test agree
    // through the whole function; an early return in between would leave the virtual screen open.
    const bool bRelayout = OSEnv.bRelayout != 0;
    StartTimedEvent("MainMenu");
    if (bRelayout)
        BeginVirtualScreen();
    if (pMenu->dwMenuState) {
        pMenu->Unload();
        // If no layout is found below, the state stays at MENU_NONE and the next LoadMenuLayout in
        // this state tries again.
        pMenu->dwMenuState = MENU_NONE;
    }
    char szPath[260];
    const bool bFound = FindPlatformLayout(szPath, "MenuMain");
    if (bFound) {
        pMenu->dwMenuState = MENU_MAIN;
        pMenu->Load(SCENE_MENU, szPath, "MenuMain");
        pMenu->Start();
        pMenu->fLevelFade = 1.0f;
        if (pMusicPlayer[0])
            pMusicPlayer[0]->PlayMusic("Menu", 1);
        if (OSEnv.dwDipSwitch & DIPSW_PLATFORM_MENU)
            PlatformMenuHook();
        // A first load fades in from 0; a relayout keeps the fade where it is, so the picture does
        // not blink.
        if (!bRelayout) {
            RenderState.fFade = 0.0f;
            RenderState.dwFadeState = FADE_IN;
        }
    }
    if (bRelayout)
        EndVirtualScreen();
    OSEnv.bRelayout = 0;
}

void LoadMenuLayout()
{
    // Comes before the modal test, so an open profile dialog follows the new layout at once. The
    // return below leaves bRelayout set, and a later call still rebuilds the menu.
    if (pProfileDlg && OSEnv.bRelayout)
        RebuildProfileDialog();
    // Inside a modal loop (the profile dialog, a question box) a handler
    // still holds the menu's elements: the menu is rebuilt afterwards.
    if (OSEnv.bModalLoop || !pMenu)
        return;
    // With the debug menu open this is the state beneath it, so the menu under it can be rebuilt
    // too.
    const DWORD dwState = FlowState();
    switch (dwState) {
    case STATE_MAIN_MENU:
        if (!pMenu->dwMenuState || OSEnv.bRelayout)
            LoadMainMenu();
        break;
    case STATE_LOAD_LEVEL:
    case STATE_PLAY:
    case STATE_PAUSE_MENU:
        if (!pMenu->dwMenuState || OSEnv.bRelayout) {
            char szPath[260];
            StrCopy(szPath, "MenuPause");
            if (!FindLayout(szPath))
                break; // no pause menu: the flow goes back to play
            pMenu->Load(SCENE_MENU, szPath, "MenuPause");
            // The menu may be loaded ahead, during loading or play; it is set to full fade here
            // only when the pause is already on.
            if (dwState == STATE_PAUSE_MENU)
                pMenu->fLevelFade = 1.0f;
            pMenu->Start();
        }
        break;
    default:
        break;
    }
}
