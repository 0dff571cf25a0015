#pragma once
// Screenshots: the frame as an RGBA PNG file.
#include "Types.h"

// Reads width x height pixels of the bound framebuffer from its bottom-left
// corner and writes them top row first, opaque, making the folders of the
// path. 1 on success, 0 otherwise (nothing written without memory).
int SaveScreenshot(const char* szPath, DWORD dwWidth, DWORD dwHeight);

// The screenshot PresentFrame takes when RenderState.bScreenshot is set: the
// frame of that size into the local folder under a unique name.
int TakeScreenshot(DWORD dwWidth, DWORD dwHeight);
