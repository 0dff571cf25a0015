// Stand-in until the match-3 board lands.
#include "Match3.h"

CMatch3* pMatch3;
