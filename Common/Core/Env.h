#pragma once
// Process-wide state: the environment record OSEnv, the product description
// AppInfo, the flag words and the engine singleton pointers.
#include "Types.h"

// Neutral window message, filled by the host layer from its own events.
// The window procedure reads only these fields (w and l as on Windows).
struct tagOSMSG {
    DWORD dwMessage; // message kind (see the window procedure)
    QWORD wParam;
    int64_t lParam;
};

typedef void (*PFNFRAMECALLBACK)();
typedef void (*PFNBOXRESULT)(int iResult);
typedef void (*PFNONSCREENMESSAGE)(const char* szFormat, ...);
typedef void (*PFNDRAWONSCREENMESSAGE)();
typedef void (*PFNTEXTINPUT)(const char* szText);
typedef void (*PFNDEBUGMENUITEMS)();

class CGuiDialog;

struct tagSLOT {
    char szName[32]; // player name of the slot; empty marks a free slot
};

struct tagOSENV {
    QWORD qwFrameCounter;
    char szAppCode[8];
    DWORD bInitialized;
    DWORD dwSdkLevel;
    DWORD bEmulator;
    DWORD dwCpuCores;
    QWORD qwCaps;
    DWORD dwPlatform;
    DWORD dwDipSwitch;
    DWORD bPortrait;
    CGuiDialog* pDialog;
    DWORD bMessageBox;
    int iBoxResult;
    DWORD dwTypedChar;
    tagOSMSG Msg;
    DWORD bFullscreen;
    DWORD bFullscreenActive;
    DWORD dwWidth, dwHeight;
    DWORD dwColorBits;
    float fAspect;
    DWORD bAnisotropy;
    int iAnisotropy;
    DWORD dwRTFormat;
    int iRTXSize, iRTYSize;
    DWORD dwShadowRTFormat;
    int iShadowRTXSize, iShadowRTYSize;
    DWORD dwFrameCount;
    DWORD dwLanguage;
    char szRequestedLang[16];
    char szLangCode[16];
    char szEncoding[16];
    DWORD bGameStarted;
    DWORD dwState, dwNextState, dwLastState, dwMenuState, dwPausedState, dwStateTime;

    // Game members: level table position, progress of the current slot, slots.
    DWORD dwLvlCount;
    DWORD dwLvlNo;
    DWORD dwMaxLvlNo;
    DWORD dwScore;
    DWORD dwHints;
    DWORD dwTutorial;
    DWORD dwTutorialExt;
    DWORD dwSlot;
    char szSlot[4];
    tagSLOT Slots[3];
    DWORD dwChosenLvl; // the map's level index while its replay question is open

    PFNFRAMECALLBACK pfnUpdate, pfnSavedUpdate;
    PFNFRAMECALLBACK pfnRender, pfnSavedRender;
    PFNDEBUGMENUITEMS pfnDebugMenuItems;
    PFNBOXRESULT pfnBoxResult;
    PFNONSCREENMESSAGE pfnOnScreenMessage;
    PFNDRAWONSCREENMESSAGE pfnDrawOnScreenMessage;
    PFNTEXTINPUT pfnTextInput;
    int iShowInfo, iShowTexture;
    DWORD bFrameLimit;
    DWORD bDebugMenu;
    DWORD dwBackKey, dwSelectKey, dwActionKey;
    DWORD bShellAction;
    DWORD dwLastBack;
    DWORD bTextInput;
    int nTextInput;
    int nTextMax;
    DWORD bNoPause;
    DWORD bFrameGrab;
    DWORD bPaused, bPausedAudio;
    DWORD bRelayout;
    DWORD bModalLoop;
    DWORD bQuit;
    DWORD dwExitCode; // what the process ends with: non-zero once the start has failed
    DWORD bBackQuits;
    DWORD bDebug;
    DWORD bChild;
    char szPackage[260];
    char szDataZip[260];
    char szBaseDir[260];
    char szLocalDir[260];
    char szAIIni[260];
    char szLogPath[260];
    char szCfgPath[260];
    char szTextInput[256];
    char16_t wszTextInput[256];
    char szCmdLine[1024];
    char szChildCmdLine[260];
};

extern tagOSENV OSEnv; // zero at program start

enum { MAX_LANGUAGES = 16 };

struct tagLANGUAGES {
    char szCode[MAX_LANGUAGES][16];
    char szCodePage[MAX_LANGUAGES][32];
};

struct tagAPPINFO {
    DWORD dwWidth;
    char szMakerId[256];
    char szAppCode[256];
    char szLibName[256];
    char szAssetDir[256];
    char szSupport[256];
    char szTitle[256];
    DWORD dwHeight;
    DWORD dwColorBits;
    DWORD nLanguages;
    DWORD dwReserved;
    tagLANGUAGES Languages;
};

extern tagAPPINFO AppInfo;
// The built-in values, for resetting AppInfo (tests, a second start).
extern const tagAPPINFO AppInfoDefaults;

// DIP-switch bits.
enum : DWORD {
    DIPSW_PLATFORM_MENU = 0x00000001,
    DIPSW_MORE_GAMES = 0x00000002,
    DIPSW_BOOK = 0x00000004,
    DIPSW_PICTURE_MODE = 0x00001000,
    DIPSW_VIRTUAL_SCREEN = 0x00800000,
    DIPSW_PLAIN_INI = 0x20000000,
    DIPSW_DEBUG_MENU = 0x80000000,
};

// Platform-flag bits.
enum : DWORD {
    PLATFORM_CMD_FILE = 0x00000001,
    PLATFORM_PC = 0x00000011,
    PLATFORM_BLOOM = 0x00300000,
    PLATFORM_SWAP_BUTTONS = 0x03000010,
    PLATFORM_DEFAULT = 0x10000000,
};

// OSEnv.qwCaps: set by InitEngine on machines with two or more cores.
constexpr QWORD CAPS_MULTICORE = 0x8000;

// App codes compared as the first four bytes of OSEnv.szAppCode.
constexpr DWORD APP_TBKN = MakeTag('T', 'B', 'K', 'N');
constexpr DWORD APP_KEVA = MakeTag('K', 'E', 'V', 'A');
constexpr DWORD APP_WUDA = MakeTag('W', 'U', 'D', 'A');
constexpr DWORD APP_TELU = MakeTag('T', 'E', 'L', 'U');

// The first four bytes of OSEnv.szAppCode as one little-endian word.
DWORD GetAppTag();
inline bool IsApp(DWORD dwTag) { return GetAppTag() == dwTag; }
// The launcher product, whole code compared without regard to case.
bool IsLauncherApp();
inline bool IsPcPlatform() { return (OSEnv.dwPlatform & PLATFORM_PC) != 0; }

// Engine singletons: null before creation and after deletion.
class CLog;
class CXFile;
class CTimer;
class CInput;
class CSoundManager;
class CWMFile;
class CCameraSet;
class CCollisionManager;
class CSequence;
class CSky;
class CTerrain;
class CIniFile;
class CTableView;
class OSWrap;

extern CLog* pLog;
extern CXFile* pFile;
extern CTimer* pTimer;
extern CInput* pInput;
extern CSoundManager* pSoundManager;
extern CWMFile* pMusicPlayer[3];
extern CWMFile* pVideoPlayer;
extern CCameraSet* pCameraSet;
extern CCollisionManager* pCollisionManager;
extern CSequence* pSequence;
extern CSky* pSky;
extern CTerrain* pTerrain;
extern CIniFile* pTexts;
extern CIniFile* pConfig;
extern CIniFile* pSceneIni;
extern CIniFile* pSpareIni;
extern CTableView* pDebugMenu;
extern OSWrap* pApp;
