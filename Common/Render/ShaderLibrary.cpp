// The shader manager's larger design: the library of shader variants, the
// look-ups by flags with their fallbacks, reloading and rebuilding, the
// multi-pass driver and the uploads to the shaders' own programs.
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

#include "CameraSet.h"
#include "Env.h"
#include "Lighting.h"
#include "Log.h"
#include "Memory.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"

// When set, BeginShaderUploads returns 0 and the matrix and light uploads do nothing.
DWORD bShaderUploadsOff;
// When set, GetPixelLightFlags goes no higher than two lights.
DWORD bTwoLightPixelStage;

namespace {
const tagSHADERLIBENTRY kBuiltInEntries[] = {
    {nullptr, SHADER_TYPE_VERTEX, SHADERF_VS | SHADERF_INSTANCING, "BasicVS.vpo"},
    {nullptr, SHADER_TYPE_VERTEX, SHADERF_VSSHADOW | SHADERF_INSTANCING, "BasicVS.vpo"},
    {nullptr, SHADER_TYPE_PIXEL, SHADERF_PS, "BasicPS.fpo"},
    {nullptr, SHADER_TYPE_PIXEL, SHADERF_PSSHADOW, "BasicPS.fpo"},
};

// A family of variants: the base flags with every combination of the options.
struct tagPERMUTATION {
    DWORD dwType;
    DWORD dwBase;
    int nOptions;
    // Only the first nOptions entries count.
    DWORD Options[10];
    const char* szName;
};

const tagPERMUTATION kPermutations[] = {
    {SHADER_TYPE_VERTEX, SHADERF_VS, 6, {0x1, 0x4, 0x40, 0x80, 0x800, 0x200000}, ""},
    {SHADER_TYPE_VERTEX, SHADERF_VSSHADOW, 2, {0x1, 0x4}, ""},
    {SHADER_TYPE_PIXEL, SHADERF_PS, 0, {}, ""},
    {SHADER_TYPE_PIXEL, SHADERF_PSSHADOW, 0, {}, ""},
    {SHADER_TYPE_PIXEL,
     SHADERF_PS,
     10,
     {0x1000, 0x800, 0x100000, 0x10, 0x40, 0x80, 0x100, 0x200, 0x200000, 0x2000},
     ""},
};

// Must count exactly what the fill loop of BuildShaderLibrary writes, since it sizes the array: 64
// + 4 + 1 + 1 + 1024 = 1094 entries.
int PermutationCount()
{
    int n = 0;
    for (const tagPERMUTATION& p : kPermutations)
        n += 1 << p.nOptions;
    return n;
}

// Combination i sets the options whose index is a set bit of i.
DWORD Combination(const tagPERMUTATION& p, int i)
{
    // In the first family i = 5 has bits 0 and 2 set, which adds 0x1 and 0x40 to the base:
    // 0x10000041.
    DWORD dwFlags = p.dwBase;
    for (int b = 0; b < p.nOptions; ++b)
        if (i & (1 << b))
            dwFlags |= p.Options[b];
    return dwFlags;
}

// The flags a look-up really asks for.
DWORD LookupFlags(DWORD dwFlags)
{
    // A pixel shadow request drops all its other flags, so such requests share one shader.
    if (dwFlags & 0x80000000u)
        dwFlags = 0x80000000u;
    // 0x40001080 becomes 0x40001000 with normal maps off. With them on it becomes 0x40000080,
    // because no light flag is set.
    if (!RenderState.iNormalMaps)
        dwFlags &= ~SHADERF_NORMALMAP;
    else if (!(dwFlags & SHADERF_LIGHT_BITS))
        dwFlags &= ~SHADERF_MATERIAL;
    return dwFlags;
}

CShader* DefaultShaderFor(DWORD dwFlags)
{
    return dwFlags & SHADERF_VERTEX_STAGE ? pDefaultVertexShader : pDefaultPixelShader;
}

DWORD StageType(DWORD dwFlags)
{
    return dwFlags & SHADERF_VERTEX_STAGE ? SHADER_TYPE_VERTEX : SHADER_TYPE_PIXEL;
}

// Gives a single flag that stands for the number of lights, not one flag per light: 3 lights give
// 0x10000 << 2 = SHADERF_LIGHT3. Counts above nMost are cut to it, and zero or less gives no flag.
DWORD LightFlags(int nLights, int nMost)
{
    if (nLights <= 0)
        return 0;
    if (nLights > nMost)
        nLights = nMost;
    return SHADERF_LIGHT1 << (nLights - 1);
}

int CountSectionLines(CIniFile& ini, const char* szSection)
{
    int n = 0;
    while (ini.GetLine(szSection, n))
        ++n;
    return n;
}

// A shader's own program takes the uploads that follow; null without one.
GLuint BeginShaderUploads(const CShader* pShader)
{
    if (bShaderUploadsOff || !pShader || RenderState.dwRendererKind != 1)
        return 0;
    // glUseProgram leaves pCurrentProgram as it is, so EndShaderUploads can go back to it. On a
    // result of 0 nothing was bound, and the callers return without calling EndShaderUploads.
    GLuint program = (GLuint)pShader->Uniforms[SU_PROGRAM];
    if (program)
        glUseProgram(program);
    return program;
}

// Uploads go to pCurrentProgram again.
void EndShaderUploads()
{
    SetCurrentProgram(pCurrentProgram);
}

void UploadColor(int iLocation, const float* c)
{
    UploadUniform4f(iLocation, c[0], c[1], c[2], c[3]);
}

void UploadColor(int iLocation, const tagCOLOR& c)
{
    UploadUniform4f(iLocation, c.r, c.g, c.b, c.a);
}
} // namespace

const char* ShaderHeaderText()
{
    return RenderState.dwRendererKind == 0 ? "#define _WIN32\r\n#define _RUNTIME\r\n\r\n\r\n"
                                           : "#define _GLSL\r\n#define _RUNTIME\r\n\r\n\r\n";
}

// ---- look-ups -------------------------------------------------------------------

CShader* CShaderMaster::CreateStageShader(DWORD dwFlags, const char* szName, const char* szExtra)
{
    // A shader that did not load is deleted at once, so callers get either a loaded shader or null
    // and can fall back to a default. CShaderMaterial::Load leaves bLoaded at 0, so a shader of
    // that class ends as null here.
    CShader* pShader = CreateShader(StageType(dwFlags), dwFlags, szName, szExtra);
    if (pShader && !pShader->bLoaded) {
        DeleteShader(pShader);
        return nullptr;
    }
    return pShader;
}

CShader* CShaderMaster::CreateBasicShader(int, DWORD dwFlags)
{
    return CreateStageShader(dwFlags, dwFlags & SHADERF_VERTEX_STAGE ? "BasicVS.vpo" : "BasicPS.fpo", nullptr);
}

// Tries the shaders already filed, then a new basic shader, then the default of the stage. The
// flags are reduced first, so that the search and the creation use the same key.
CShader* CShaderMaster::FindShader(DWORD dwFlags)
{
    dwFlags = LookupFlags(dwFlags);
    if (CShader* pFound = FindByFlags(dwFlags))
        return pFound;
    CShader* pShader = CreateBasicShader(iMode, dwFlags);
    if (!pShader)
        return DefaultShaderFor(dwFlags);
    // A new shader's program has not received the current matrices yet; one found in the map is
    // returned without an upload.
    if (pShader->dwFlags & SHADERF_VERTEX_STAGE)
        UploadShaderMatrices(pShader);
    return pShader;
}

CShader* CShaderMaster::FindShaderByName(DWORD dwFlags, const char* szName, const char* szExtra)
{
    dwFlags = LookupFlags(dwFlags);
    // The library's permutations have empty names, so a null name can match them.
    if (!szName)
        szName = "";
    // Shaders with different names can share one flags word, so the walk goes on until the name
    // matches, upper and lower case being distinct.
    for (CShader* s = FindByFlags(dwFlags); s; s = FindNext())
        if (strcmp(s->szName, szName) == 0)
            return s;
    CShader* pShader = CreateStageShader(dwFlags, szName, szExtra);
    return pShader ? pShader : DefaultShaderFor(dwFlags);
}

// The key is either a class number or a shader's address. An address is only compared, not
// followed, so a stale one is harmless to pass.
CShader* CShaderMaster::FindShaderByType(uintptr_t key)
{
    for (CShader* s = Shaders.pFirst; s; s = s->pNext) {
        if (key < 0x10000 ? s->dwType == key : (uintptr_t)s == key)
            return s;
    }
    // An unknown key gives the first shader of the list, or null when the list is empty.
    return Shaders.pFirst;
}

// ---- the library --------------------------------------------------------------------

int CShaderMaster::BuildShaderLibrary()
{
    // The pointer and the count are cleared before the new allocation, so a failure leaves an
    // empty library and no dangling pointer.
    FreeMemory(pShaderLibrary);
    pShaderLibrary = nullptr;
    nLibraryEntries = 0;

    int nEntries = dwLibraryMode ? PermutationCount() : (int)(sizeof(kBuiltInEntries) / sizeof(kBuiltInEntries[0]));
    // Zeroed memory keeps pShader null until the creation loop below reaches the entry.
    tagSHADERLIBENTRY* pEntries = (tagSHADERLIBENTRY*)AllocZeroedMemory(sizeof(tagSHADERLIBENTRY) * nEntries);
    if (!pEntries)
        return 0;
    if (dwLibraryMode) {
        tagSHADERLIBENTRY* e = pEntries;
        for (const tagPERMUTATION& p : kPermutations) {
            // e runs on across the families, so the entries lie in table order, each family
            // starting with its bare base flags.
            for (int i = 0; i < (1 << p.nOptions); ++i, ++e) {
                e->dwType = p.dwType;
                e->dwFlags = Combination(p, i);
                StrCopy(e->szName, p.szName);
            }
        }
    } else {
        memcpy(pEntries, kBuiltInEntries, sizeof(kBuiltInEntries));
    }
    pShaderLibrary = pEntries;
    nLibraryEntries = nEntries;

    int nLines = CountSectionLines(ShaderIni, "Shaders");
    if (pLog)
        pLog->Print(LOG_MESSAGE, "Building shader library (%d entries)...", nLines + nEntries);
    // Calls CreateShader directly, without the bLoaded test of CreateStageShader.
    for (int i = 0; i < nEntries; ++i)
        pEntries[i].pShader = CreateShader(pEntries[i].dwType, pEntries[i].dwFlags, pEntries[i].szName, nullptr);

    for (int i = 0; i < nLines; ++i) {
        // A line holds a name without spaces and the flags in hexadecimal: "Glow.fpo 40000010"
        // gives 0x40000010. The widths in the format keep the name within its 260 bytes and the
        // flags within 32 bits.
        tagLLNODE* pLine = ShaderIni.GetLine("Shaders", i);
        char szName[260];
        unsigned int uFlags = 0;
        // Both fields or nothing: the flags would be read unset.
        if (!pLine || sscanf((const char*)pLine->pData, "%259s %8x", szName, &uFlags) != 2)
            continue;
        if (FindShaderByName(uFlags, szName, nullptr))
            continue;
        // The extension picks the stage in either case of letters; a name with another extension
        // or none is passed over.
        const char* szExt = strrchr(szName, '.');
        if (szExt && StrICmp(szExt, ".vpo") == 0)
            CreateShader(SHADER_TYPE_VERTEX, uFlags, szName, nullptr);
        else if (szExt && StrICmp(szExt, ".fpo") == 0)
            CreateShader(SHADER_TYPE_PIXEL, uFlags, szName, nullptr);
    }
    // GL keeps an error until it is fetched, so one raised before this method also makes the
    // result 0.
    return glGetError() == GL_NO_ERROR;
}

// ---- reloading ---------------------------------------------------------------------

void CShaderMaster::ReleaseShaders()
{
    // Cleared first, so that no released shader remains the current one.
    pCurrentShader = nullptr;
    for (CShader* s = Shaders.pFirst; s; s = s->pNext)
        if (s->bLoaded && s->bPending)
            s->Release();
}

void CShaderMaster::ReloadShaders()
{
    // The header text depends on the renderer kind and is renewed before any Load runs.
    szHeaderText = ShaderHeaderText();
    ReleaseShaders();
    for (CShader* s = Shaders.pFirst; s; s = s->pNext)
        s->Reload(iMode);
}

// Reloads the shaders that share at least one flag with the mask and files them again. With shadow
// bits in the mask they also take over the present dwShadowFlags.
void CShaderMaster::RebuildShaders(DWORD dwMask)
{
    for (CShader* s = Shaders.pFirst; s; s = s->pNext) {
        if (!(s->dwFlags & dwMask))
            continue;
        // The shader leaves the map under its old key before its flags change.
        UnfileShader(s);
        // With dwShadowFlags at 0x4000, flags of 0x40002000 become 0x40004000.
        if (dwMask & SHADERF_SHADOW_BITS)
            s->dwFlags = (s->dwFlags & ~SHADERF_SHADOW_BITS) | dwShadowFlags;
        // Taken before Reload, because a Load may rewrite dwFlags, as CShaderPipeline's does; the
        // map needs the requested word.
        DWORD dwKey = s->dwFlags;
        StrCopy(s->szDefines, GetDefines(dwKey));
        s->Reload(iMode);
        FileShader(s, dwKey);
    }
}

void CShaderMaster::UnloadShaders()
{
    for (CShader* s = Shaders.pFirst; s; s = s->pNext)
        s->Unload();
}

// ---- the multi-pass driver -----------------------------------------------------------

void CShaderMaster::SetCurrentShader(CShader* pShader) { pCurrentShader = pShader; }

CShader* CShaderMaster::GetCurrentShader() { return pCurrentShader ? pCurrentShader : Shaders.pFirst; }

// Calls pfnDraw once per sub-pass of each pass: 2 passes of 3 sub-passes draw six times. A null
// shader means the first of the list, and with a null pfnDraw the pass methods still run. The
// shader's Begin and End are not called here.
void CShaderMaster::RenderWithShader(CShader* pShader, PFNSHADERDRAW pfnDraw, void* pUser, void* pData)
{
    CShader* s = pShader ? pShader : Shaders.pFirst;
    if (!s)
        return;
    pCurrentShader = s;
    // The shader's own fields are the loop counters, so its pass methods can read which pass is
    // running and must not change them carelessly.
    for (s->iPass = 0; s->iPass < s->nPasses; ++s->iPass) {
        s->BeginPass();
        for (s->iSubPass = 0; s->iSubPass < s->nSubPasses; ++s->iSubPass) {
            s->BeginSubPass();
            if (pfnDraw)
                pfnDraw(pUser, pData);
            s->EndSubPass();
        }
        s->EndPass();
    }
    // The shader that was current before the call is not restored; GetCurrentShader then falls
    // back to the first of the list.
    pCurrentShader = nullptr;
}

// ---- uploads and light flags ------------------------------------------------------------

void CShaderMaster::UploadMatricesTo(CShader* pShader)
{
    if (!BeginShaderUploads(pShader))
        return;
    // Names the program lacks have location -1, so every upload can be made without a test.
    const int* u = pShader->Uniforms;
    tagMATRIX light;
    SetIdentityMatrix(light); // no light matrix exists here
    UploadUniformMatrix(u[SU_WORLD], WorldMatrix);
    UploadUniformMatrix(u[SU_VIEW], ViewMatrix);
    UploadUniformMatrix(u[SU_MAIN], ViewProjMatrix);
    UploadUniformMatrix(u[SU_LIGHT_MAIN], light);
    // Without a camera the program keeps the eye position it had.
    if (pCamera)
        UploadUniform4f(u[SU_EYE_POS], pCamera->vEye.x, pCamera->vEye.y, pCamera->vEye.z, 1.0f);
    EndShaderUploads();
}

void CShaderMaster::UploadLightsTo(CShader* pShader)
{
    if (!BeginShaderUploads(pShader))
        return;
    const int* u = pShader->Uniforms;
    const tagSHADERVALUES& v = ShaderValues;
    // One level serves red, green and blue, so the ambience is a grey.
    UploadUniform4f(u[SU_GLOBAL_AMBIENCE], v.fAmbientLevel, v.fAmbientLevel, v.fAmbientLevel, 1.0f);
    UploadColor(u[SU_MATERIAL_AMBIENT], v.vAmbient);
    UploadColor(u[SU_MATERIAL_DIFFUSE], v.vDiffuse);
    UploadColor(u[SU_MATERIAL_SPECULAR], v.vSpecular);
    UploadColor(u[SU_MATERIAL_EMISSIVE], v.vEmissive);
    // Light 0 is the global light, towards it; the point lights follow.
    const tagVECTOR3& d = GlobalLight.vDirection;
    // The direction is reversed to point at the light, and w = 0 marks it as a direction, where
    // the point lights below have w = 1.
    UploadUniform4f(u[SU_LIGHT_INFO], -d.x, -d.y, -d.z, 0.0f);
    UploadColor(u[SU_LIGHT_INFO + 2], GlobalLight.Diffuse);
    // Slot 0 is taken, so at most seven point lights fit into the eight slots.
    for (int i = 0; i < LightList.nCount && i + 1 < 8; ++i) {
        const tagLIGHT& l = LightList.Lights[i];
        // Point light 0 starts at slot 67 + 6 = 73; info[0] is its Position and info[2] its
        // Diffuse.
        const int* info = &u[SU_LIGHT_INFO + 6 * (i + 1)];
        UploadUniform4f(info[0], l.vPosition.x, l.vPosition.y, l.vPosition.z, 1.0f);
        // AddLight has scaled the colour by its alpha, the light's intensity.
        UploadColor(info[2], l.Diffuse);
    }
    EndShaderUploads();
}

// A null shader means every shader in the list, each bound in turn by the upload method.
void CShaderMaster::UploadToShaders(CShader* pShader, void (CShaderMaster::*pfnUpload)(CShader*))
{
    if (pShader) {
        (this->*pfnUpload)(pShader);
        return;
    }
    for (CShader* s = Shaders.pFirst; s; s = s->pNext)
        (this->*pfnUpload)(s);
}

void CShaderMaster::UploadShaderMatrices(CShader* pShader) { UploadToShaders(pShader, &CShaderMaster::UploadMatricesTo); }

void CShaderMaster::UploadShaderLights(CShader* pShader) { UploadToShaders(pShader, &CShaderMaster::UploadLightsTo); }

DWORD CShaderMaster::GetVertexLightFlags(int nLights) { return LightFlags(nLights, 5); }

// With the two-light switch on, 4 lights give SHADERF_LIGHT2; with it off, SHADERF_LIGHT4.
DWORD CShaderMaster::GetPixelLightFlags(int nLights) { return LightFlags(nLights, bTwoLightPixelStage ? 2 : 5); }
