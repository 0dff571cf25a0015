// Program entry: finds the data, then runs the shell on SDL.
#include <cstring>

#include "HostPaths.h"
#include "PVRShell.h"
#include "SdlBackend.h"
#include "StringUtil.h"

int main(int argc, char** argv)
{
    // The data tree is named like the program file, without folder and extension.
    char name[256] = "TBKN";
    if (argc > 0 && argv[0]) {
        const char* base = strrchr(argv[0], '/');
        StrCopy(name, base ? base + 1 : argv[0]);
        char* dot = strrchr(name, '.');
        if (dot && dot != name)
            *dot = 0;
    }
    EnterDataFolder(name);

    pBackend = NewSdlBackend();
    if (!pBackend)
        return 1;
    int result = RunShell(argc, argv);
    delete pBackend;
    pBackend = nullptr;
    return result;
}
