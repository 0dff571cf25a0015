// Program entry. The shell and the engine lifecycle arrive with the engine spine.
#include "Env.h"

int main()
{
    return 0;
}
