#pragma once
// The render-state record (stub: only what the engine core sets so far).
#include "Types.h"

struct tagRENDERSTATE {
    DWORD bScreenshot; // write a screenshot at the next present
};
extern tagRENDERSTATE RenderState;

void InitRendererDefaults();
