// Program entry: finds the data, then runs the shell on SDL.
#include <cstdio>
#include <cstring>

#include "CrashHandler.h"
#include "GameHooks.h"
#include "HostPaths.h"
#include "Language.h"
#include "MetaData.h"
#include "PVRShell.h"
#include "SdlBackend.h"
#include "StringUtil.h"

int main(int argc, char** argv)
{
    // The crash handler's helper runs of this program come before anything else.
    if (int rc = RunCrashMode(argc, argv); rc >= 0)
        return rc;

    pfnProgramPath = GetProgramPath;
    pfnReadLanguages = ReadLanguages;

    // The data tree is named like the program file, without folder and extension.
    char path[4096];
    char name[256] = "TBKN";
    if (GetProgramPath(path, sizeof(path)))
        GetProgramName(path, name, sizeof(name));
    if (!EnterDataFolder(name))
        fprintf(stderr, "%s: no data tree found; looked in %s\n", name, GetDataSearch());

    pBackend = NewSdlBackend();
    if (!pBackend)
        return 1;
    int result = RunShell(argc, argv);
    delete pBackend;
    pBackend = nullptr;
    return result;
}
