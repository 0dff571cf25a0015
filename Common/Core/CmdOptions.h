#pragma once
// The engine's command-line options: "-dipsw" (hexadecimal), "-f", "-w", "-h",
// "-d", "-s" and "-child" (decimal), each given as name, '=' and value.
#include "Types.h"

// One parsed option; either part may be missing (null).
struct tagCMDOPTION {
    const char* szName;
    const char* szValue;
};

enum { DEFAULT_SWAP_INTERVAL = 1 };

// Applies the options in list order, so later ones win: "-dipsw" sets
// OSEnv.dwDipSwitch, "-f" OSEnv.bFullscreen, "-w" and "-h" the AppInfo window
// size, "-d" AppInfo.dwColorBits and "-child" OSEnv.bChild. Names are matched
// without regard to case; options without a name or value, unknown names and
// values without digits are skipped, and so is a window size that is not
// positive. Returns the swap interval ("-s", 1 when not given).
DWORD ApplyCmdOptions(const tagCMDOPTION* pOptions, int nOptions);
