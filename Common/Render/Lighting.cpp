/*
 * Keeps the global light, the default material, the point lights and the lighting stack in globals
 * and sends their effect to the current shader program. SetDefaultLight sets the starting state:
 * it fills GlobalLight and CurrentMaterial, uploads both and leaves one entry on the stack.
 * Material calls go through SetMaterial, while pushes and pops end in ApplyLighting, which sends
 * the switch and the constant colour. Sorting and searching the point lights look at the stack's
 * top entry and do nothing while it is zero.
 */
#include "Lighting.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "VertexBuffer.h"

tagLIGHT GlobalLight;
tagMATERIAL CurrentMaterial;
DWORD dwMaterialColor;
tagLIGHTLIST LightList;
tagVECTOR4 vLightSortPoint;
tagLIGHTINGSTACK LightingStack = {{}, -1};

namespace {
// The switch in force goes to LightCtrl; the material colour becomes the
// constant colour of geometry drawn without per-vertex colours.
void ApplyLighting(DWORD bEnable)
{
    // A non-zero entry is not enough by itself: with RenderState.bLighting zero the switch goes
    // out as 0 whatever was pushed.
    UploadLightCtrl(bEnable && RenderState.bLighting ? 1.0f : 0.0f);
    const float* d = ShaderValues.vDiffuse;
    // GL keeps this value and uses it for draws whose colour array is disabled, so a new diffuse
    // colour needs another call to reach them.
    glVertexAttrib4f(VTX_LOC_COLOR0, d[0], d[1], d[2], d[3]);
}

// The iTop test guards the index; an empty stack counts as lighting off.
bool LightingOn() { return LightingStack.iTop >= 0 && LightingStack.Entries[LightingStack.iTop]; }
} // namespace

void SetDefaultLight(int iSide)
{
    GlobalLight = tagLIGHT{};
    GlobalLight.dwType = LIGHT_DIRECTIONAL;
    GlobalLight.Diffuse = {1, 1, 1, 1};
    GlobalLight.Specular = {0, 0, 0, 0};
    GlobalLight.Ambient = {0.5f, 0.5f, 0.5f, 1};
    GlobalLight.vDirection = iSide == 1 ? tagVECTOR3{-125, -125, -125} : tagVECTOR3{125, -125, 125};
    // The components above only give the diagonal: {125, -125, 125} becomes about {0.577, -0.577,
    // 0.577}.
    NormalizeVec3(GlobalLight.vDirection);
    UploadLights(&GlobalLight);

    CurrentMaterial.Diffuse = {1, 1, 1, 1};
    CurrentMaterial.Ambient = {0.25f, 0.25f, 0.25f, 1};
    CurrentMaterial.Specular = {0.25f, 0.25f, 0.25f, 1};
    CurrentMaterial.Emissive = {0, 0, 0, 0};
    CurrentMaterial.fShininess = 10;
    SetMaterial(&CurrentMaterial);

    vLightSortPoint = {0, 0, 0, 0};
    LightList.nCount = 0;
    LightingStack = {{}, -1};
    // The stack was emptied just above, so this becomes entry 0 and counts no lighting change.
    PushLighting(RenderState.bLighting);
}

void UploadLights(const tagLIGHT* pLight)
{
    if (!HasCurrentProgram())
        return;
    const tagLIGHT& l = pLight ? *pLight : GlobalLight;
    // Towards the light, in view space.
    tagVECTOR4 v = {-l.vDirection.x, -l.vDirection.y, -l.vDirection.z, 0};
    // With w 0 the view matrix turns the vector but adds no translation, as a direction needs.
    TransformVector(v, ViewMatrix);
    const tagPROGRAMLIGHT& u = pCurrentProgram->Lights[0];
    UploadUniform4fv(u.iPosition, &v.x);
    UploadUniform4fv(u.iDirection, &v.x);
    UploadUniform4fv(u.iDiffuse, &l.Diffuse.r);
    UploadUniform4fv(u.iSpecular, &l.Specular.r);
    UploadUniform4fv(pCurrentProgram->iFresnelColor, ShaderValues.vFresnelColor);
    UploadUniform1f(pCurrentProgram->iFresnelFuriness, ShaderValues.fFresnelFuriness);
    UploadUniform1f(pCurrentProgram->iFresnelSheen, ShaderValues.fFresnelSheen);
    UploadLightCtrl(RenderState.bLighting ? 1.0f : 0.0f);
}

// ---- materials -----------------------------------------------------------------

void SetMaterial(const tagMATERIAL* pMaterial)
{
    const tagMATERIAL& m = pMaterial ? *pMaterial : CurrentMaterial;
    SetMaterialColors(&m);
    dwMaterialColor = PackColor(FloatToByte(m.Diffuse.r), FloatToByte(m.Diffuse.g), FloatToByte(m.Diffuse.b),
                                FloatToByte(m.Diffuse.a));
}

void SetMaterialColor(DWORD dwColor)
{
    if (dwColor == dwMaterialColor)
        return;
    // The new diffuse colour goes into a copy, so CurrentMaterial keeps its own for later calls.
    tagMATERIAL m = CurrentMaterial;
    m.Diffuse = {ColorChannel(dwColor, 0), ColorChannel(dwColor, 1), ColorChannel(dwColor, 2), ColorChannel(dwColor, 3)};
    SetMaterial(&m);
    // SetMaterial packed this value from floats. Storing the caller's exact colour lets the early
    // return above match the next equal call even if the round trip changed a byte.
    dwMaterialColor = dwColor;
}

void SetMaterialRGBA(float r, float g, float b, float a)
{
    tagMATERIAL m = CurrentMaterial;
    m.Diffuse = {r, g, b, a};
    SetMaterial(&m);
}

// ---- lighting stack -------------------------------------------------------------

void PushLighting(DWORD bEnable)
{
    // Entries 0 to 7 exist, so at iTop 7 the call returns with neither an upload nor a count.
    if (LightingStack.iTop >= LIGHTING_STACK_SIZE - 1)
        return;
    ++LightingStack.iTop;
    LightingStack.Entries[LightingStack.iTop] = bEnable;
    // Counts only a value unlike the one below it. Pushing 1, 0, 0 onto an empty stack counts one
    // change, and popping all three counts one more.
    if (LightingStack.iTop > 0 && LightingStack.Entries[LightingStack.iTop - 1] != bEnable)
        ++RenderState.dwLightingChanges;
    ApplyLighting(bEnable);
}

int PopLighting()
{
    if (LightingStack.iTop < 0)
        return 0;
    DWORD removed = LightingStack.Entries[LightingStack.iTop--];
    // When the last entry goes there is none beneath it, and the removed value is sent once more.
    DWORD inForce = removed;
    if (LightingStack.iTop >= 0) {
        inForce = LightingStack.Entries[LightingStack.iTop];
        if (inForce != removed)
            ++RenderState.dwLightingChanges;
    }
    ApplyLighting(inForce);
    return 1;
}

int PopLightingStack() { return PopLighting(); }

void ResetLightingStack(DWORD bEnable)
{
    LightingStack.iTop = -1;
    PushLighting(bEnable);
}

// ---- light list -------------------------------------------------------------------

void AddLight(float x, float y, float z, float fRadius, DWORD dwColor)
{
    if (LightList.nCount >= MAX_LIGHTS)
        return;
    tagLIGHT& l = LightList.Lights[LightList.nCount];
    l = tagLIGHT{};
    float a = ColorChannel(dwColor, 3);
    float r = ColorChannel(dwColor, 0), g = ColorChannel(dwColor, 1), b = ColorChannel(dwColor, 2);
    l.dwType = LIGHT_POINT;
    // The colour is scaled by its alpha: a = 0.5 and r = 1 give diffuse red 0.5 and ambient red
    // 0.25.
    l.Diffuse = {a * r, a * g, a * b, a};
    l.Specular = {0.25f, 0.25f, 0.25f, 1};
    l.Ambient = {a * r / 2, a * g / 2, a * b / 2, a / 2};
    l.vPosition = {x, y, z};
    l.fRadius = fRadius;
    l.vAttenuation[0] = 0;
    l.vAttenuation[1] = 0.01f;
    l.vAttenuation[2] = 0.001f;
    ++LightList.nCount;
}

void AddLightAt(const tagVECTOR3& vPosition, float fRadius, DWORD dwColor)
{
    AddLight(vPosition.x, vPosition.y, vPosition.z, fRadius, dwColor);
}

void ClearLights() { LightList.nCount = 0; }

void SortLightsByDistance(const tagVECTOR3& vPoint)
{
    if (!LightingOn())
        return;
    vLightSortPoint = {vPoint.x, vPoint.y, vPoint.z, 0};
    // The sort point is already stored, so it changes even when there is nothing to sort.
    if (LightList.nCount < 2)
        return;
    // By the distance itself: whole-unit steps would not order consistently.
    std::sort(LightList.Lights, LightList.Lights + LightList.nCount, [&](const tagLIGHT& a, const tagLIGHT& b) {
        // Squared distances give the same order without a square root. Lights at equal distances
        // may end up in either order.
        return DistanceSquared(vPoint, a.vPosition) < DistanceSquared(vPoint, b.vPosition);
    });
}

tagLIGHT* FindNearestLight(const tagVECTOR3& vPoint)
{
    if (!LightingOn() || LightList.nCount == 0)
        return nullptr;
    tagLIGHT* pNearest = &LightList.Lights[0];
    float fNearest = DistanceSquared(vPoint, pNearest->vPosition);
    for (int i = 1; i < LightList.nCount; ++i) {
        float d = DistanceSquared(vPoint, LightList.Lights[i].vPosition);
        if (d < fNearest) {
            fNearest = d;
            pNearest = &LightList.Lights[i];
        }
    }
    // This points into LightList, so a later sort can put a different light behind the same
    // pointer.
    return pNearest;
}

void GetLightVector(tagVECTOR4& out)
{
    out = {-GlobalLight.vDirection.x, -GlobalLight.vDirection.y, -GlobalLight.vDirection.z, 0};
}

void GetLightDirection(tagVECTOR4& out)
{
    out = {GlobalLight.vDirection.x, GlobalLight.vDirection.y, GlobalLight.vDirection.z, 0};
}

float DistanceSquared(const tagVECTOR3& a, const tagVECTOR3& b)
{
    float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

void ResetWorldMatrix()
{
    tagMATRIX m;
    SetIdentityMatrix(m);
    SetWorldMatrix(m);
}

void CountLightingChange() { ++RenderState.dwLightingChanges; }
