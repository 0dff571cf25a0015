#pragma once
// Game functions the engine calls by name.
#include "Types.h"

const char* ReadCmdFile();
void ReadLanguages();
void ChooseResolution(DWORD dwWidth, DWORD dwHeight, float fAspect);
void ResizeScenes(DWORD dwWidth, DWORD dwHeight, float fAspect);
void ToggleFullscreen();
const char* GetText(const char* szKey, int bUtf8);
int ConfigureApp();
