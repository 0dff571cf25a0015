// Program entry. The shell and the engine lifecycle arrive with the engine spine.
#include "Env.h"
#include "MetaData.h"

int main()
{
    pfnProgramPath = GetProgramPath;
    return 0;
}
