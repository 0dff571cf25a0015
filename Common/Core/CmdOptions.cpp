/*
 * Turns parsed name and value pairs into settings in OSEnv and AppInfo. Each pair is looked up in
 * a table that gives the value's form and the DWORD it is stored in.
 */
#include "CmdOptions.h"

#include "Env.h"
#include "NumberText.h"
#include "StringUtil.h"

namespace {
enum { OPT_HEX, OPT_DECIMAL, OPT_SIZE };

struct tagCMDOPTIONDEF {
    const char* szName;
    int iForm;
    DWORD* pTarget;
};
} // namespace

static bool ReadOptionValue(int iForm, const char* szValue, DWORD* pdwOut)
{
    if (iForm == OPT_HEX)
        return ParseHex(szValue, pdwOut);
    // Decimal values go through a local first, so a rejected one leaves the target as it was:
    // "-w=0" keeps the earlier width.
    int v = 0;
    if (!ParseDecimal(szValue, &v))
        return false;
    // A window of no size would later divide by zero.
    if (iForm == OPT_SIZE && v <= 0)
        return false;
    *pdwOut = (DWORD)v;
    return true;
}

DWORD ApplyCmdOptions(const tagCMDOPTION* pOptions, int nOptions)
{
    DWORD dwSwapInterval = DEFAULT_SWAP_INTERVAL;
    // The table is built on each call because one of its targets is the local swap interval, which
    // is returned instead of stored globally.
    const tagCMDOPTIONDEF defs[] = {
        {"-dipsw", OPT_HEX, &OSEnv.dwDipSwitch},
        {"-f", OPT_DECIMAL, &OSEnv.bFullscreen},
        {"-w", OPT_SIZE, &AppInfo.dwWidth},
        {"-h", OPT_SIZE, &AppInfo.dwHeight},
        {"-d", OPT_DECIMAL, &AppInfo.dwColorBits},
        {"-s", OPT_DECIMAL, &dwSwapInterval},
        {"-child", OPT_DECIMAL, &OSEnv.bChild},
    };
    for (int i = 0; pOptions && i < nOptions; ++i) {
        const tagCMDOPTION& opt = pOptions[i];
        if (!opt.szName || !opt.szValue)
            continue;
        for (const tagCMDOPTIONDEF& def : defs) {
            if (StrICmp(opt.szName, def.szName) == 0) {
                ReadOptionValue(def.iForm, opt.szValue, def.pTarget);
                break;
            }
        }
    }
    return dwSwapInterval;
}
