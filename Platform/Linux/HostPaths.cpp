#include "HostPaths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileLayer.h"
#include "MetaData.h"
#include "StringUtil.h"
#include "Window.h"

bool SyncFileToDisk(FILE* pStream)
{
    return pStream && fflush(pStream) == 0 && fsync(fileno(pStream)) == 0;
}

void SyncFolderToDisk(const char* szFolder)
{
    // The rename itself is durable only once the folder's entry is on disk.
    int fd = open(szFolder && *szFolder ? szFolder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

DWORD GetProcessNumber()
{
    return (DWORD)getpid();
}

bool IsProcessRunning(DWORD dwProcess)
{
    // EPERM: it runs, under another user.
    return dwProcess && (kill((pid_t)dwProcess, 0) == 0 || errno == EPERM);
}

const char* GetProgramDir()
{
    static char dir[4096];
    static bool known;
    if (!known) {
        known = true;
        char* slash = GetProgramPath(dir, sizeof(dir)) ? strrchr(dir, '/') : nullptr;
        if (slash)
            slash[1] = 0;
        else
            dir[0] = 0;
    }
    return dir;
}

bool FolderExists(const char* szPath)
{
    struct stat st;
    return szPath && *szPath && stat(szPath, &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeWritableFolder(const char* szPath)
{
    if (!CreateDirectoryPath(szPath))
        return false;
    // Only making a file tells: root passes every permission test, and a
    // read-only mount passes them all.
    char probe[4096];
    if (!StrFormat(probe, sizeof(probe), "%s.~probe.%d", szPath, (int)getpid()))
        return false;
    int fd = open(probe, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe);
    return true;
}

// Copies a folder with a trailing '/'; false when it does not fit or is empty.
static bool CopyFolder(char* szOut, size_t cap, const char* szFolder, const char* szTail)
{
    if (!szFolder || !*szFolder)
        return false;
    size_t n = strlen(szFolder);
    const char* sep = szFolder[n - 1] == '/' ? "" : "/";
    if (!StrFormat(szOut, cap, "%s%s%s", szFolder, sep, szTail))
        return false;
    n = strlen(szOut);
    if (szOut[n - 1] != '/' && !StrFormat(szOut + n, cap - n, "/"))
        return false;
    return true;
}

bool GetAppDataDir(char* szOut, size_t cap)
{
    const char* xdg = getenv("XDG_DATA_HOME");
    bool ok = (xdg && *xdg) ? CopyFolder(szOut, cap, xdg, "") : CopyFolder(szOut, cap, getenv("HOME"), ".local/share");
    return ok && FolderExists(szOut);
}

bool GetDocumentsDir(char* szOut, size_t cap)
{
    return CopyFolder(szOut, cap, getenv("HOME"), "") && FolderExists(szOut);
}

bool GetTempDir(char* szOut, size_t cap)
{
    const char* tmp = getenv("TMPDIR");
    if (tmp && *tmp && CopyFolder(szOut, cap, tmp, ""))
        return true;
    return CopyFolder(szOut, cap, "/tmp", "");
}

// A folder holds the data tree when "<folder><name>/" has a Droid or Assets folder.
static bool HoldsData(const char* szFolder, const char* szName)
{
    char path[4096];
    return (StrFormat(path, sizeof(path), "%s%s/Droid", szFolder, szName) && FolderExists(path)) ||
           (StrFormat(path, sizeof(path), "%s%s/Assets", szFolder, szName) && FolderExists(path));
}

// Where the last search looked, for the message when it found nothing.
static char szSearched[8192];

static void NoteSearched(const char* szFolder, const char* szName)
{
    size_t n = strlen(szSearched);
    // A list cut short still names the first places.
    StrFormat(szSearched + n, sizeof(szSearched) - n, "%s%s%s/", n ? ", " : "", szFolder, szName);
}

// True when the search has already tried the folder (the current folder is
// often the program's own or one above it).
static bool Tried(const char* szFolder, const char* szName)
{
    char place[4096];
    if (!StrFormat(place, sizeof(place), "%s%s/", szFolder, szName))
        return false;
    const size_t n = strlen(place);
    for (const char* p = szSearched; (p = strstr(p, place)) != nullptr; ++p)
        if ((p == szSearched || p[-1] == ' ') && (p[n] == 0 || p[n] == ','))
            return true;
    return false;
}

static bool TryFolder(const char* szFolder, const char* szName)
{
    if (Tried(szFolder, szName))
        return false;
    NoteSearched(szFolder, szName);
    if (!HoldsData(szFolder, szName) || chdir(szFolder) != 0)
        return false;
    szSearched[0] = 0;
    return true;
}

const char* GetDataSearch()
{
    return szSearched;
}

bool EnterDataFolderFrom(const char* szProgramDir, const char* szBuiltFrom, const char* szName)
{
    szSearched[0] = 0;
    char folder[4096] = "";
    if (CopyFolder(folder, sizeof(folder), szProgramDir, "")) {
        char installed[4096];
        if (StrFormat(installed, sizeof(installed), "%s../share/%s/", folder, szName) && TryFolder(installed, szName))
            return true;
        for (;;) {
            if (TryFolder(folder, szName))
                return true;
            // Up one level: cut the last component ("/a/b/" -> "/a/").
            size_t n = strlen(folder);
            if (n <= 1)
                break;
            folder[n - 1] = 0;
            char* slash = strrchr(folder, '/');
            if (!slash)
                break;
            slash[1] = 0;
        }
    }
    // Started from a folder that holds the tree: stay there.
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd) - 1)) {
        size_t n = strlen(cwd);
        if (n && cwd[n - 1] != '/')
            StrFormat(cwd + n, sizeof(cwd) - n, "/");
        if (TryFolder(cwd, szName))
            return true;
    }
    // Last, the checkout the program was built from (a build folder outside it).
    if (szBuiltFrom && *szBuiltFrom && CopyFolder(folder, sizeof(folder), szBuiltFrom, "") && TryFolder(folder, szName))
        return true;
    return false;
}

#ifndef KEVA_BUILT_FROM
#define KEVA_BUILT_FROM ""
#endif

bool EnterDataFolder(const char* szName)
{
    return EnterDataFolderFrom(GetProgramDir(), KEVA_BUILT_FROM, szName);
}
