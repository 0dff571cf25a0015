/*
 * Turns the manifest's values into the app's identity, language table, scene resolution and window
 * size, and handles the command file, full screen and the engine tuning. The results go into the
 * shared AppInfo, OSEnv and cv, so the order of calls matters: the app id comes first, because
 * paths, platform flags and titles are built from it. ChooseResolution only computes sizes, and
 * ApplySceneSize then hands them to the virtual screen and the output. ToggleFullscreen writes the
 * command file that ReadCmdFile looks for.
 */
#include "GameHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <GLES2/gl2.h>

#include "App.h"
#include "Cheats.h"
#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "Log.h"
#include "MetaData.h"
#include "NumberText.h"
#include "RenderState.h"
#include "SceneView.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "TexFont.h"
#include "Text.h"
#include "TextTable.h"
#include "TextLine.h"
#include "VirtualScreen.h"
#include "Window.h"

// The maker id, app code and support address each fit 255 characters, and
// the whole value fits the meta-data buffer (a full one may have been cut).
// Anything longer would be split into the wrong fields, moving the local
// folder to some other name.
static bool IsUsableAppId(const char* szValue)
{
    if (strlen(szValue) >= 1023)
        return false;
    const char* p = szValue;
    // Only the first three fields are checked, as the title takes the rest of the line and is
    // simply cut at 255. A missing field has length 0 and passes.
    for (int field = 0; field < 3; ++field) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        size_t n = strcspn(p, " \t\r\n");
        if (n > 255)
            return false;
        p += n;
    }
    return true;
}

void ReadAppId()
{
    bool bFirst = !OSEnv.szAppCode[0];
    if (bFirst) {
        const char* szValue = GetMetaData("AppId");
        if (szValue && !IsUsableAppId(szValue)) {
            // The built-in values name the local folder, so the log is where
            // it always is; the start fails.
            LogEarly(LOG_MESSAGE, "The manifest's AppId is too long to use: refused (a field over 255 "
                                  "characters, or over 1022 in all)");
            OSEnv.dwExitCode = 1;
            szValue = nullptr;
        }
        if (szValue) {
            // Fields that are missing keep the built-in values.
            char maker[256] = "", code[256] = "", support[256] = "", title[256] = "";
            // The widths leave room for each terminator. The last conversion runs to the line end,
            // so a title may hold blanks: "M1 GAME01 help My Game" gives n = 4 and the title "My
            // Game". An empty value gives a negative n, and nothing is copied.
            int n = sscanf(szValue, "%255s %255s %255s %255[^\r\n]", maker, code, support, title);
            if (n >= 1)
                StrCopy(AppInfo.szMakerId, maker);
            if (n >= 2)
                StrCopy(AppInfo.szAppCode, code);
            if (n >= 3)
                StrCopy(AppInfo.szSupport, support);
            if (n >= 4)
                StrCopy(AppInfo.szTitle, title);
        }
        // The full code is saved before AppInfo's copy is cut to four characters: "GAME01" gives
        // "libGAME01.so" and "GAME01/Assets/", while AppInfo.szAppCode becomes "GAME". Filling
        // OSEnv.szAppCode also ends the first-call state tested above.
        StrCopy(OSEnv.szAppCode, AppInfo.szAppCode);
        AppInfo.szAppCode[4] = 0;
        StrFormat(AppInfo.szLibName, sizeof(AppInfo.szLibName), "lib%s.so", OSEnv.szAppCode);
        StrFormat(AppInfo.szAssetDir, sizeof(AppInfo.szAssetDir), "%s/Assets/", OSEnv.szAppCode);
    }
    const char* szPlatform = GetMetaData("Platform");
    if (bFirst && !szPlatform)
        LogEarly(LOG_MESSAGE, "The manifest gives no Platform value: the platform flags stay 0x%08x",
                 OSEnv.dwPlatform);
    ParseHex(szPlatform, &OSEnv.dwPlatform);
}

// Commas and blanks separate the pieces of a list value; a value from the
// meta file also brings its line end.
bool IsListSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next piece of a list, at most cap - 1 characters of it (the rest of a
// longer piece is skipped); false at the end of the list.
bool NextPiece(const char*& p, char* szPiece, size_t cap)
{
    while (*p && IsListSeparator(*p))
        ++p;
    if (!*p)
        return false;
    size_t n = 0;
    for (; *p && !IsListSeparator(*p); ++p) {
        if (n + 1 < cap)
            szPiece[n++] = *p;
    }
    szPiece[n] = 0;
    return true;
}

void ReadLanguages()
{
    const char* szValue = GetMetaData("Languages");
    if (!szValue)
        return;
    char list[1024];
    StrCopy(list, szValue);
    // Reset only once a value exists, so without one the present table stays.
    AppInfo.nLanguages = 0;
    const char* p = list;
    char code[16], codePage[32];
    // Entries are pairs of code and code page. The count is tested first, which keeps the table
    // within MAX_LANGUAGES, and a last code without a code page is dropped.
    while (AppInfo.nLanguages < (DWORD)MAX_LANGUAGES && NextPiece(p, code, sizeof(code)) &&
           NextPiece(p, codePage, sizeof(codePage))) {
        StrCopy(AppInfo.Languages.szCode[AppInfo.nLanguages], code);
        StrCopy(AppInfo.Languages.szCodePage[AppInfo.nLanguages], codePage);
        ++AppInfo.nLanguages;
    }
}

// The name uses the app code after its cut to four characters, so both ReadAppId and the local
// folder must come before this.
static bool MakeCmdFilePath(char* szPath, size_t cap)
{
    return StrFormat(szPath, cap, "%s%s.cmd.txt", OSEnv.szLocalDir, AppInfo.szAppCode);
}

const char* ReadCmdFile()
{
    static char szLine[1024];
    // Supplies the platform flags tested next and the app code in the file name.
    ReadAppId();
    if (!(OSEnv.dwPlatform & PLATFORM_CMD_FILE))
        return nullptr;
    BuildLocalDir();
    char path[1024], found[1024];
    FILE* fp = nullptr;
    if (MakeCmdFilePath(path, sizeof(path)) && ResolvePathCase(path, found, sizeof(found)) == PATH_FOUND)
        fp = fopen(found, "rb");
    bool bRead = fp && ReadTextLine(fp, szLine, sizeof(szLine));
    if (fp)
        fclose(fp);
    // A file that is missing, can't be opened or yields no line ends up here, so the caller still
    // gets an option line.
    if (!bRead)
        StrCopy(szLine, "-f=1\r\n");
    return szLine;
}

DWORD RoundUp8(float fValue)
{
    // Sizes only: nothing below 0, nothing beyond what a window can have.
    if (!(fValue > 0.0f))
        return 0;
    if (fValue > 65536.0f)
        fValue = 65536.0f;
    DWORD n = (DWORD)fValue;
    // 853.33 is first truncated to 853; 853 + 7 = 860, and clearing the low three bits gives 856.
    // A multiple of 8 stays as it is.
    return (n + 7) & ~7u;
}

static void EnableListedResolutions(const char* szValue)
{
    char list[256];
    StrCopy(list, szValue);
    // The list replaces the flags instead of adding to them, so a list that matches no height
    // leaves every entry disabled.
    for (tagRESOLUTION& r : Resolutions)
        r.bEnabled = 0;
    const char* p = list;
    char piece[256];
    while (NextPiece(p, piece, sizeof(piece))) {
        int height = 0;
        ParseDecimal(piece, &height);
        for (tagRESOLUTION& r : Resolutions)
            if (height > 0 && r.dwHeight == (DWORD)height)
                r.bEnabled = 1;
    }
}

static void SetResolution(const char* szName, DWORD bEnabled)
{
    for (tagRESOLUTION& r : Resolutions)
        if (strcmp(r.szName, szName) == 0)
            r.bEnabled = bEnabled;
}

void ChooseResolution(DWORD dwWidth, DWORD dwHeight, float fAspect)
{
    ReadAppId();
    const char* szValue = GetMetaData("Resolutions");
    if (szValue)
        EnableListedResolutions(szValue);
    if (IsApp(APP_WUDA)) {
        SetResolution("0480", 1);
        for (const char* szName : {"0640", "0720", "0768", "1080", "1536"})
            SetResolution(szName, 0);
    }
    // Runs after the manifest list and the app's own choice, so neither can bring back a height of
    // 1536 or more.
    for (tagRESOLUTION& r : Resolutions)
        if (r.dwHeight >= 1536)
            r.bEnabled = 0;

    const tagRESOLUTION* pick = nullptr;
    int64_t best = 0;
    for (const tagRESOLUTION& r : Resolutions) {
        if (!r.bEnabled)
            continue;
        // The signed 64-bit difference matters: 480 - 720 in DWORD would wrap to a huge distance.
        int64_t d = std::llabs((int64_t)r.dwHeight - (int64_t)dwHeight);
        // On a tie the earlier entry wins: for a height of 600, 480 and 720 are both 120 away.
        if (!pick || d < best) {
            pick = &r;
            best = d;
        }
    }
    if (pick) {
        cv.dwWidth = pick->dwWidth;
        cv.dwHeight = pick->dwHeight;
        StrCopy(cv.szResolution, pick->szName);
    }
    // Nothing was ever chosen: a window of no size would be worse than the
    // one asked for.
    if (!cv.dwWidth || !cv.dwHeight)
        return;

    DWORD sw = cv.dwWidth, sh = cv.dwHeight;
    // Off the PC, a window exactly as high as the scene keeps its own width, without rounding to
    // 8.
    if (!IsPcPlatform() && dwHeight == sh) {
        AppInfo.dwWidth = dwWidth;
        // Landscape of at least 4:3 keeps the scene height and derives the width: 480 at 16:9
        // gives 853.33, so 856. Anything narrower keeps the scene width and derives the height.
        AppInfo.dwHeight = sh;
    } else if (fAspect >= 1.3333334f && dwWidth >= dwHeight) {
        AppInfo.dwWidth = RoundUp8((float)sh * fAspect);
        AppInfo.dwHeight = sh;
    } else {
        AppInfo.dwWidth = sw;
        AppInfo.dwHeight = RoundUp8((float)sw / fAspect);
    }

    cv.dwMenuWidth = AppInfo.dwWidth;
    // The menu is 16:9 over the output width: 856 / 1.7777778 is about 481.5, which becomes 488.
    cv.dwMenuHeight = RoundUp8((float)AppInfo.dwWidth / 1.7777778f);

    // A centred 4:3 area in scene units, not output units: an 854 x 480 scene gives a width of
    // 640, left 107 and right 747.
    DWORD w43 = (DWORD)((float)sh * 1.3333334f);
    cv.rcSafe.left = (int)((sw - w43) / 2);
    cv.rcSafe.right = cv.rcSafe.left + (int)w43;
    cv.rcSafe.top = 0;
    cv.rcSafe.bottom = (int)sh;
}

void ResizeScenes(DWORD dwWidth, DWORD dwHeight, float fAspect)
{
    if (!OSEnv.bInitialized)
        return;
    ChooseResolution(dwWidth, dwHeight, fAspect);
    ApplySceneSize();
}

void ApplySceneSize()
{
    SetVirtualScreen(1, cv.dwWidth, cv.dwHeight, nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0xffffffff);
    ResizeOutput(AppInfo.dwWidth, AppInfo.dwHeight);
}

void ToggleFullscreen()
{
    if (!OSEnv.bInitialized || !IsPcPlatform())
        return;
    OSEnv.bFullscreen = !OSEnv.bFullscreen;
    char path[1024], line[16];
    // Saved in the same form as ReadCmdFile's default line. If the file can't be created, the
    // switch still goes ahead.
    if (pFile && MakeCmdFilePath(path, sizeof(path))) {
        tagXF* h = pFile->Create(path);
        if (h) {
            StrFormat(line, sizeof(line), "-f=%d\r\n", (int)OSEnv.bFullscreen);
            pFile->Write(h, line, (DWORD)strlen(line));
            pFile->Close(h);
        }
    }
    // The new flag must be set before the mode is chosen, and the mode chosen before it is
    // applied.
    ChooseWindowMode(GetWindowHandle());
    ApplyWindowMode(GetWindowHandle());
    OSEnv.bRelayout = 1;
}

const char* GetText(const char* szKey, int bUtf8)
{
    static char szText[1024];
    return LookupText(szKey, bUtf8, szText, sizeof(szText));
}

int ConfigureApp()
{
    char base[XF_MAX_PATH];
    // Uses the full app code from OSEnv, not the four characters left in AppInfo.
    StrFormat(base, sizeof(base), "%s/Droid/assets/", OSEnv.szAppCode);
    if (pFile)
        pFile->SetBaseFolder(base);
    fFrameRate = 60.0f;
    // On the PC the frame limit keeps its present setting; elsewhere it is on only without
    // CAPS_MULTICORE.
    if (!IsPcPlatform())
        OSEnv.bFrameLimit = (OSEnv.qwCaps & CAPS_MULTICORE) ? 0 : 1;
    if ((OSEnv.qwCaps & CAPS_MULTICORE) && !(OSEnv.dwPlatform & PLATFORM_BLOOM))
        RenderState.bNoBloom = 1;
    RenderState.fFade = 0.0f;
    RenderState.bLighting = 0;
    bFog = 0;
    SetFontDefaults(24.0f, 512, 512, 1, OUTLINE_NONE, 0.0f, GL_LINEAR, GL_LINEAR, 0x200000);
    OSEnv.pfnDebugMenuItems = AddCheats;
    SetWindowTitle(AppInfo.szTitle);
    return 1;
}
