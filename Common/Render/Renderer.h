#pragma once
// Renderer start, frames and scenes.
#include "FrameFactor.h"
#include "Types.h"

int InitRenderer();
void ShutdownRenderer();
void BeginFrame(DWORD dwFlags);
void BeginScene();
void EndScene();
void PresentFrame();
