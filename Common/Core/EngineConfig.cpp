/*
 * Overrides engine settings with the values found in the configuration file. Each setting is read
 * as a short text and then parsed as a switch, a number or a name. The renderer switches go back
 * through the caller's structure, while the rest lands in OSEnv.
 */
#include "EngineConfig.h"

#include "Env.h"
#include "IniFile.h"
#include "Language.h"
#include "Log.h"
#include "NumberText.h"
#include "StringUtil.h"

static const char kConfigSection[] = "Config";
enum { DEFAULT_SHADOW_RT_SIZE = 8 };

// The texts of the settings hold at most 15 characters. Empty when the key is
// missing (or has no value).
static bool ReadConfigText(const char* szId, char (&szText)[16])
{
    szText[0] = 0;
    if (pConfig)
        pConfig->GetStringById(kConfigSection, szId, "", szText, sizeof(szText));
    // Ends the text whatever the lookup has written, since the callers treat it as a C string.
    szText[sizeof(szText) - 1] = 0;
    return szText[0] != 0;
}

static int ReadConfigInt(const char* szId, int iDefault)
{
    char szText[16];
    // Starting from the default means that a missing key returns it unchanged.
    int iValue = iDefault;
    if (ReadConfigText(szId, szText))
        ParseDecimal(szText, &iValue);
    return iValue;
}

static bool ReadConfigSwitch(const char* szId, bool bDefault)
{
    return ReadConfigInt(szId, bDefault ? 1 : 0) != 0;
}

void ReadEngineConfig(tagRENDERSWITCHES& switches)
{
    char szText[16];
    if (ReadConfigText("DIPSW", szText) && ParseHex(szText, &OSEnv.dwDipSwitch) && pLog)
        pLog->Print(LOG_MESSAGE, "Read DIP switch 0x%08x", OSEnv.dwDipSwitch);

    if (ReadConfigText("LangID", szText)) {
        StrCopy(OSEnv.szLangCode, szText);
        if (pLog)
            pLog->Print(LOG_BANNER, "Forced language to %s", OSEnv.szLangCode);
        // A code that is not in the language table still stays in szLangCode, but the language
        // index and the encoding keep their earlier values.
        int iIndex = FindLanguage(szText);
        if (iIndex >= 0) {
            OSEnv.dwLanguage = (DWORD)iIndex;
            StrCopy(OSEnv.szEncoding, AppInfo.Languages.szCodePage[iIndex]);
            if (pLog)
                pLog->Print(LOG_BANNER, "  Using encoding %s", OSEnv.szEncoding);
        }
    }

    // Read after the language so that an encoding given explicitly replaces the code page the
    // language has just chosen.
    if (ReadConfigText("Encoding", szText)) {
        StrCopy(OSEnv.szEncoding, szText);
        if (pLog)
            pLog->Print(LOG_BANNER, "Forced encoding to %s", OSEnv.szEncoding);
    }

    switches.bDisableDXT = ReadConfigSwitch("DisableDXT", switches.bDisableDXT);
    switches.bDisablePVR = ReadConfigSwitch("DisablePVR", switches.bDisablePVR);
    switches.bDisableATC = ReadConfigSwitch("DisableATC", switches.bDisableATC);
    switches.bDisableETC = ReadConfigSwitch("DisableETC", switches.bDisableETC);
    switches.bForcePOW2 = ReadConfigSwitch("ForcePOW2", switches.bForcePOW2);
    OSEnv.iRTXSize = ReadConfigInt("RTXSize", OSEnv.iRTXSize);
    OSEnv.iRTYSize = ReadConfigInt("RTYSize", OSEnv.iRTYSize);
    OSEnv.iShadowRTXSize = ReadConfigInt("ShadowRTXSize", DEFAULT_SHADOW_RT_SIZE);
    OSEnv.iShadowRTYSize = ReadConfigInt("ShadowRTYSize", DEFAULT_SHADOW_RT_SIZE);
}
