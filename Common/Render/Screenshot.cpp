/*
 * Reads the framebuffer back, turns it upright and saves it as an opaque PNG, either at a given
 * path or under a generated name in the local folder.
 */
#include "Screenshot.h"

#include <GLES2/gl2.h>

#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "RawImage.h"
#include "StringUtil.h"

int SaveScreenshot(const char* szPath, DWORD dwWidth, DWORD dwHeight)
{
    CRawImage image;
    if (!szPath || !image.Create(dwWidth, dwHeight, 32))
        return 0;
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, (GLsizei)dwWidth, (GLsizei)dwHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pPixels);
    image.FlipVertical(); // GL's rows run from the bottom
    image.SetOpaque();
    // The folders must exist before SavePng opens the file.
    CreateDirectoryPath(szPath);
    int result = image.SavePng(szPath);
    // Writing a file takes longer than a frame.
    ResetFrameTimer();
    return result;
}

int TakeScreenshot(DWORD dwWidth, DWORD dwHeight)
{
    char name[XF_UNIQUE_NAME_LENGTH + 1];
    MakeUniqueName(name);
    char path[1024];
    if (!StrFormat(path, sizeof(path), "%s%s.png", OSEnv.szLocalDir, name))
        return 0;
    return SaveScreenshot(path, dwWidth, dwHeight);
}
