/*
 * Holds the preferences and the command line, and runs the program from start to exit code.
 * RunShell starts the back-end, creates the application, builds its command line and calls
 * InitApplication; each pass then makes window and context, loops over messages and frames, and
 * takes both down again. The command line is kept as one text that is parsed again whenever
 * something is put in front of it. The preferences link the two sides: the application sets them
 * in its callbacks and RunShell reads them between the calls.
 */
#include "PVRShell.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "HostPaths.h"
#include "Memory.h"
#include "ShellBackend.h"
#include "StringUtil.h"

PVRShell* pShell;
CShellBackend* pBackend;

static const char kOptionFile[] = "PVRShellCL.txt";

PVRShell::PVRShell()
    : m_pShellInit(&m_ShellInit), m_bPrefs(), m_iPrefs(), m_szPrefs(), m_pszCmdLine(nullptr), m_ShellInit()
{
    m_iPrefs[prefWidth] = 800;
    m_iPrefs[prefHeight] = 600;
    m_iPrefs[prefColorBits] = 32;
    m_iPrefs[prefSwapInterval] = 1;
    StrCopy(m_szPrefs[prefAppName], "PVRShell");
    StrCopy(m_szPrefs[prefReadPath], GetProgramDir());
    // One byte is held back for the slash added below, which is needed because ReadOptionFile
    // joins folder and file name directly.
    if (!getcwd(m_szPrefs[prefWritePath], sizeof(m_szPrefs[prefWritePath]) - 1))
        m_szPrefs[prefWritePath][0] = 0;
    size_t n = strlen(m_szPrefs[prefWritePath]);
    if (n && m_szPrefs[prefWritePath][n - 1] != '/')
        StrAppend(m_szPrefs[prefWritePath], "/");
}

PVRShell::~PVRShell()
{
    FreeMemory(m_pszCmdLine);
}

bool PVRShell::PVRShellSet(prefNameBoolEnum pref, bool value)
{
    if (pref < 0 || pref >= prefBoolCount)
        return false;
    m_bPrefs[pref] = value;
    return true;
}

bool PVRShell::PVRShellSet(prefNameIntEnum pref, int value)
{
    // The option count cannot be set, since PVRShellGet takes it from the parsed list.
    if (pref < 0 || pref >= prefIntCount || pref == prefCommandLineOptNum)
        return false;
    m_iPrefs[pref] = value;
    return true;
}

bool PVRShell::PVRShellSet(prefNameStrEnum pref, const char* value)
{
    if (pref < 0 || pref >= prefStrCount || !value)
        return false;
    StrCopy(m_szPrefs[pref], value);
    return true;
}

bool PVRShell::PVRShellGet(prefNameBoolEnum pref) const
{
    return pref >= 0 && pref < prefBoolCount && m_bPrefs[pref];
}

int PVRShell::PVRShellGet(prefNameIntEnum pref) const
{
    if (pref == prefCommandLineOptNum)
        return m_Options.Count();
    return pref >= 0 && pref < prefIntCount ? m_iPrefs[pref] : 0;
}

const char* PVRShell::PVRShellGet(prefNameStrEnum pref) const
{
    return pref >= 0 && pref < prefStrCount ? m_szPrefs[pref] : "";
}

const tagCMDOPTION* PVRShell::PVRShellGetCommandLineOpt(int i) const
{
    // Points into the parsed list, so use it only until the command line is next changed.
    return i >= 0 && i < m_Options.Count() ? &m_Options.Get(i) : nullptr;
}

const char* PVRShell::PVRShellGetCommandLine() const
{
    return m_pszCmdLine ? m_pszCmdLine : "";
}

bool PVRShell::SetCommandLine(const char* szText)
{
    // Copied before the old text is freed, so a failed allocation leaves the old command line in
    // place. The new text stays stored even when Parse fails.
    char* copy = DuplicateString(szText ? szText : "");
    if (!copy)
        return false;
    FreeMemory(m_pszCmdLine);
    m_pszCmdLine = copy;
    return m_Options.Parse(m_pszCmdLine);
}

bool PVRShell::PVRShellPrependCommandLine(const char* szText)
{
    if (!szText || !*szText)
        return true;
    const char* old = PVRShellGetCommandLine();
    // Room for both texts, the space and the final zero: "a=1" before "b=2" needs 3 + 1 + 3 + 1 =
    // 8 bytes.
    size_t len = strlen(szText) + 1 + strlen(old) + 1;
    char* text = (char*)AllocMemory(len);
    if (!text)
        return false;
    // old points into the stored text that SetCommandLine frees, so the joined copy has to be
    // complete first.
    StrFormat(text, len, "%s %s", szText, old);
    bool ok = SetCommandLine(text);
    FreeMemory(text);
    return ok;
}

bool PVRShell::PVRShellIsKeyPressed(DWORD dwKey)
{
    if (m_ShellInit.dwPendingKey != dwKey)
        return false;
    // Taking the key clears it, so one press is reported to one caller only.
    m_ShellInit.dwPendingKey = SHELLKEY_NONE;
    return true;
}

void PVRShell::PVRShellOutputDebug(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    vfprintf(stderr, szFormat, args);
    va_end(args);
}

// Whole text of the option file, or null.
static char* ReadOptionFile(const char* szFolder)
{
    char path[512];
    if (!StrFormat(path, sizeof(path), "%s%s", szFolder, kOptionFile))
        return nullptr;
    FILE* f = fopen(path, "rb");
    if (!f)
        return nullptr;
    char* text = nullptr;
    if (fseek(f, 0, SEEK_END) == 0) {
        long size = ftell(f);
        // A file of 1048576 bytes or more is ignored as if it were absent.
        if (size >= 0 && size < (1 << 20) && fseek(f, 0, SEEK_SET) == 0) {
            text = (char*)AllocMemory((size_t)size + 1);
            if (text) {
                size_t got = fread(text, 1, (size_t)size, f);
                // Ends the text at the bytes really read, so a short read still gives a valid
                // string. The caller releases it with FreeMemory.
                text[got] = 0;
            }
        }
    }
    fclose(f);
    return text;
}

// The real command line as one text.
static char* JoinArguments(int argc, char** argv)
{
    // Starts at 1 for the final zero and adds one separator per argument: "a" and "bc" give 1 + 2
    // + 3 = 6, enough for "a bc". The program name is left out.
    size_t len = 1;
    for (int i = 1; i < argc; ++i)
        len += strlen(argv[i]) + 1;
    char* text = (char*)AllocMemory(len);
    if (!text)
        return nullptr;
    text[0] = 0;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            StrAppend(text, len, " ");
        StrAppend(text, len, argv[i]);
    }
    return text;
}

static bool SetStartCommandLine(PVRShell* app, int argc, char** argv)
{
    char* real = JoinArguments(argc, argv);
    if (!real)
        return false;
    // The real arguments go in first and the file text is then put before them, which gives the
    // order "file, arguments".
    bool ok = app->PVRShellPrependCommandLine(real);
    FreeMemory(real);
    if (!ok)
        return false;
    char* file = ReadOptionFile(app->PVRShellGet(prefReadPath));
    // The write folder is tried only if the first read gave null; an empty file in the read folder
    // gives an empty text and ends the search.
    if (!file)
        file = ReadOptionFile(app->PVRShellGet(prefWritePath));
    if (file) {
        ok = app->PVRShellPrependCommandLine(file);
        FreeMemory(file);
    }
    return ok;
}

int RunShell(int argc, char** argv)
{
    CShellBackend* be = pBackend;
    if (!be || !be->Init()) {
        fprintf(stderr, "InitOS failed!\n");
        return 1;
    }
    PVRShell* app = NewApplication();
    if (!app) {
        be->Shutdown();
        return 1;
    }
    pShell = app;

    int result = 0;
    if (!SetStartCommandLine(app, argc, argv) || !app->InitApplication()) {
        result = 1;
    } else {
        int repeats = 0;
        // Runs once more for each repeat asked for: prefInitRepeats 2 is counted down to 1 and 0,
        // which makes three passes. A failed step undoes what this pass has built, leaves the loop
        // and skips QuitApplication.
        do {
            // Comes before the window is created, because SDL uses the GL attributes when it makes
            // the window.
            be->PrepareContext(app->PVRShellGet(prefColorBits));
            if (!CreateAppWindow(app)) {
                fprintf(stderr, "InitOS failed!\n");
                result = 1;
                break;
            }
            if (!be->CreateContext(app->PVRShellGet(prefColorBits), app->PVRShellGet(prefSwapInterval))) {
                fprintf(stderr, "InitAPI failed!\n");
                DestroyAppWindow(app);
                result = 1;
                break;
            }
            if (app->PVRShellGet(prefShowInfo)) {
                char info[512];
                be->DescribeContext(info, sizeof(info));
                app->PVRShellOutputDebug("PVRShell: %s\n", info);
            }
            if (!app->InitView()) {
                fprintf(stderr, "InitView failed!\n");
                be->DestroyContext();
                DestroyAppWindow(app);
                result = 1;
                break;
            }
            for (;;) {
                tagOSMSG msg;
                if (be->PeekMessage(&msg)) {
                    DispatchShellMessage(msg);
                    // Drains the waiting messages before the next frame is drawn.
                    continue;
                }
                if (!app->RenderScene())
                    break;
                if (!app->PVRShellGet(prefNoShellSwapBuffer))
                    be->SwapBuffers();
            }
            app->ReleaseView();
            be->DestroyContext();
            DestroyAppWindow(app);
            repeats = app->PVRShellGet(prefInitRepeats);
            if (repeats > 0)
                app->PVRShellSet(prefInitRepeats, repeats - 1);
        } while (repeats > 0);
        if (result == 0 && !app->QuitApplication())
            result = 1;
    }
    // The application goes before the back-end shuts down, so its destructor still runs with the
    // back-end up.
    delete app;
    pShell = nullptr;
    be->Shutdown();
    return result;
}
