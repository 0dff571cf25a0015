#include "FrameFactor.h"

// Lives here until the renderer's frame timer, which measures it, takes it over.
float fFI = 1.0f;
