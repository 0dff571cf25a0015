/*
 * Holds the storage for the process-wide state: the environment record, the product description
 * with its built-in values, and the singleton pointers, which start out null. Two helpers compare
 * the running product's code.
 */
#include "Env.h"

#include <cstring>

#include "StringUtil.h"

tagOSENV OSEnv;

// The two rows run in parallel, so index 6 is "ru" with "windows-1251". Both have 12 entries,
// matching the language count of 12 in the defaults below.
#define KEVA_LANGUAGE_TABLE                                                              \
    {                                                                                    \
        {"en", "de", "fr", "it", "es", "pl", "ru", "nl", "pt", "jp", "ko", "zh"},        \
        {"windows-1252", "windows-1252", "windows-1252", "windows-1252", "windows-1252", \
         "windows-1250", "windows-1251", "windows-1252", "windows-1252", "windows-1252", \
         "windows-1252", "gb2312"},                                                      \
    }

// Built-in product values; some are replaced at start-up.
static constexpr tagAPPINFO kAppInfoDefaults = {
    1280,
    "PLX",
    "TBKN",
    "libTBKN.so",
    "KEVA/Assets/",
    "support@plx-games.example",
    "TBKN",
    720,
    16,
    12,
    0,
    KEVA_LANGUAGE_TABLE,
};

extern const tagAPPINFO AppInfoDefaults = kAppInfoDefaults;
// Copied from a compile-time constant, so it is filled before any constructor of a global object
// runs.
tagAPPINFO AppInfo = kAppInfoDefaults;

DWORD GetAppTag()
{
    DWORD tag;
    // Only the first four of the eight bytes count, so longer codes that begin alike give the same
    // tag.
    memcpy(&tag, OSEnv.szAppCode, sizeof(tag));
    return tag;
}

bool IsLauncherApp()
{
    return StrICmp(OSEnv.szAppCode, "Pivelmo") == 0;
}

CLog* pLog;
CXFile* pFile;
CTimer* pTimer;
CInput* pInput;
CSoundManager* pSoundManager;
CWMFile* pMusicPlayer[3];
CWMFile* pVideoPlayer;
CCameraSet* pCameraSet;
CCollisionManager* pCollisionManager;
CSequence* pSequence;
CSky* pSky;
CTerrain* pTerrain;
CIniFile* pTexts;
CIniFile* pConfig;
CIniFile* pSceneIni;
CIniFile* pSpareIni;
CTableView* pDebugMenu;
OSWrap* pApp;
