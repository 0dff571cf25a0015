// Stand-in until the game start lands: the table stays as it is.
#include "LevelTable.h"

tagLEVELINFO Levels[MAX_LEVELS];

void LoadLevelTable() {}
void CheckTutorial() {}
