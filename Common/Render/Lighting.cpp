#include "Lighting.h"

#include <GLES2/gl2.h>

#include "RenderState.h"
#include "ShaderPrograms.h"

tagLIGHTINGSTACK LightingStack = {{}, -1};

// The switch in force goes to LightCtrl; the material colour becomes the
// constant colour of geometry drawn without per-vertex colours.
static void ApplyLighting(DWORD bEnable)
{
    UploadLightCtrl(bEnable && RenderState.bLighting ? 1.0f : 0.0f);
    const float* d = ShaderValues.vDiffuse;
    glVertexAttrib4f(2, d[0], d[1], d[2], d[3]);
}

void PushLighting(DWORD bEnable)
{
    if (LightingStack.iTop >= LIGHTING_STACK_SIZE - 1)
        return;
    ++LightingStack.iTop;
    LightingStack.Entries[LightingStack.iTop] = bEnable;
    if (LightingStack.iTop > 0 && LightingStack.Entries[LightingStack.iTop - 1] != bEnable)
        ++RenderState.dwLightingChanges;
    ApplyLighting(bEnable);
}

int PopLighting()
{
    if (LightingStack.iTop < 0)
        return 0;
    DWORD removed = LightingStack.Entries[LightingStack.iTop--];
    DWORD inForce = removed;
    if (LightingStack.iTop >= 0) {
        inForce = LightingStack.Entries[LightingStack.iTop];
        if (inForce != removed)
            ++RenderState.dwLightingChanges;
    }
    ApplyLighting(inForce);
    return 1;
}
