#include "ShaderPrograms.h"

#include <GLES2/gl2.h>

tagPROGRAM BasicProgram;
tagPROGRAM SkinningProgram;
tagPROGRAM TerrainProgram;
tagPROGRAM SpriteProgram;
tagPROGRAM* pCurrentProgram;

DWORD bFog;
float fFogStart;
float fFogEnd;
float fFogDensity;
DWORD dwFogColor;

tagSHADERVALUES ShaderValues;

void SetCurrentProgram(tagPROGRAM* pProgram)
{
    pCurrentProgram = pProgram;
    glUseProgram(pProgram ? pProgram->dwProgram : 0);
}

void UploadLightCtrl(float fLighting)
{
    if (pCurrentProgram && pCurrentProgram->dwProgram && pCurrentProgram->iLightCtrl != -1)
        glUniform4f(pCurrentProgram->iLightCtrl, fLighting, 1.0f, ShaderValues.fAlphaRef, ShaderValues.fFogTerm);
}

void SetFog(DWORD bOn)
{
    float* c = ShaderValues.vFogColor;
    if (bOn) {
        for (int i = 0; i < 4; ++i)
            c[i] = (float)((dwFogColor >> (8 * i)) & 0xFF) / 255.0f;
    } else {
        c[0] = c[1] = c[2] = 0.0f;
        c[3] = 1.0f;
    }
    glClearColor(c[0], c[1], c[2], c[3]);
    // The fog distances need the active camera's far plane; they are uploaded
    // once the camera set exists.
    if (pCurrentProgram && pCurrentProgram->dwProgram && pCurrentProgram->iFogColor != -1)
        glUniform4fv(pCurrentProgram->iFogColor, 1, c);
    float fStart = fFogStart * fFogDensity;
    ShaderValues.fFogTerm = -(fStart * fStart) * 1.442695f;
}
