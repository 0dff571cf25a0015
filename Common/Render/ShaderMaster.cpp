/*
 * Builds GL programs from GLSL ES files and, separately, keeps a set of shader objects that are
 * looked up by feature flags. The GL half is static: LinkProgram calls CompileShader for each
 * stage, links the two and fills the caller's tagPROGRAM with uniform locations. The object half
 * puts each new shader from CreateShader in the Shaders list, in VertexShaders where it applies,
 * and in the hash map; DeleteShader undoes all three. FindByFlags and FindNext share the map's
 * single cursor. Shutdown does nothing until Init has run, and Init goes on to the standard
 * programs through LoadShaders.
 */
#include "ShaderMaster.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "Memory.h"
#include "PostProcessShaders.h"
#include "Program.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "VertexBuffer.h"

CShaderMaster* pShaderMaster;
DWORD dwShadowFlags;
CShader* pDefaultVertexShader;
CShader* pDefaultPixelShader;
void* pShaderLibrary;

namespace {
// Room of the compile head: prefix, line break and the render state's defines.
constexpr size_t kHeadSize = 1024;

// The names must match the attribute declarations in the GLSL files. With the same locations in
// every program, a switch of program needs no new attribute pointers. A name that a shader does
// not use does no harm.
const struct {
    GLuint uLocation;
    const char* szName;
} kAttributes[] = {
    {VTX_LOC_POSITION, "vPosition"},       {VTX_LOC_NORMAL, "vNormal"},
    {VTX_LOC_COLOR0, "vColor0"},           {VTX_LOC_TEXCOORD0, "vTexCoord0"},
    {VTX_LOC_TEXCOORD1, "vTexCoord1"},     {VTX_LOC_BLENDWEIGHT, "vBlendWeight"},
    {VTX_LOC_BLENDINDICES, "vBlendIndices"}, {VTX_LOC_TEXCOORD2, "vTexCoord2"},
    {VTX_LOC_TEXCOORD2 + 1, "vTexCoord3"}, {VTX_LOC_TEXCOORD2 + 2, "vTexCoord4"},
    {VTX_LOC_TEXCOORD2 + 3, "vTexCoord5"},
};

// The record's uniform names from word 1 on, in record order.
void ProgramUniformName(int iWord, char* szOut, size_t cap)
{
    // The tables and the order of the sections mirror the words of tagPROGRAM. A name inserted
    // here without the matching word in the record shifts every later location into the wrong
    // word.
    static const char* const kHead[] = {"vFeatures", "mWorld", "mView", "mWorldView",
                                        "mProjection", "mMain", "mTexture", "mBones"};
    static const char* const kLightFields[] = {"Position", "Direction", "Diffuse", "Specular", "Spot", "Attenuation"};
    static const char* const kTail[] = {
        "Fresnel.Color", "Fresnel.Furiness", "Fresnel.Sheen", "sDiffuse", "sDetail", "sLight", "sEnv",
        "sRoughColor", "sRoughLightMap", "sRoughNormalMap", "sRoughSplatMap", "sDetail1", "sDetail2",
        "sDetail3", "sDetail4", "fBaseIntensity", "fBaseSaturation", "fBloomIntensity", "fBloomSaturation",
        "fBloomThreshold", "BlurSampleInfo"};
    // Each section's size is taken off in turn: 8 head names, the bones, 3 fog and control names,
    // 6 fields per light, then kTail. With B for MAX_PROGRAM_BONES, word 12 + B is
    // LightInfo[0].Position, and word 19 + B leaves i = 7, which gives LightInfo[1].Direction.
    int i = iWord - 1;
    if (i < 8) {
        StrCopy(szOut, cap, kHead[i]);
        return;
    }
    i -= 8;
    if (i < MAX_PROGRAM_BONES) {
        StrFormat(szOut, cap, "mBones[%d]", i);
        return;
    }
    i -= MAX_PROGRAM_BONES;
    static const char* const kFog[] = {"vFogData", "vFogColor", "LightCtrl"};
    if (i < 3) {
        StrCopy(szOut, cap, kFog[i]);
        return;
    }
    i -= 3;
    if (i < 6 * MAX_PROGRAM_LIGHTS) {
        StrFormat(szOut, cap, "LightInfo[%d].%s", i / 6, kLightFields[i % 6]);
        return;
    }
    // The last section has no range test, so a word added at the end of the record needs its name
    // added to kTail.
    StrCopy(szOut, cap, kTail[i - 6 * MAX_PROGRAM_LIGHTS]);
}

// The driver's log of a shader or program, as an engine block (null when empty).
char* InfoLog(GLuint uObject, bool bProgram)
{
    GLint iLength = 0;
    if (bProgram)
        glGetProgramiv(uObject, GL_INFO_LOG_LENGTH, &iLength);
    else
        glGetShaderiv(uObject, GL_INFO_LOG_LENGTH, &iLength);
    if (iLength <= 0)
        return nullptr;
    // GL's length already counts the terminator; the extra byte makes szLog[iLength] a valid place
    // for the one written below. The caller frees the block.
    char* szLog = (char*)AllocMemory((size_t)iLength + 1);
    if (!szLog)
        return nullptr;
    szLog[0] = 0;
    if (bProgram)
        glGetProgramInfoLog(uObject, iLength, nullptr, szLog);
    else
        glGetShaderInfoLog(uObject, iLength, nullptr, szLog);
    szLog[iLength] = 0;
    return szLog;
}

// "<head>\n<first>[\n<second>][\n<prefix>]\n<driver log>", every part as text.
void LogBuildError(const char* szHead, const char* szFirst, const char* szSecond, const char* szPrefix,
                   const char* szLog)
{
    if (!pLog)
        return;
    // Each optional part brings its own line break, so a null one leaves no blank line.
    pLog->Print(LOG_ERROR, "\n%s\n%s%s%s%s%s\n%s", szHead, szFirst, szSecond ? "\n" : "", szSecond ? szSecond : "",
                szPrefix ? "\n" : "", szPrefix ? szPrefix : "", szLog ? szLog : "");
}
} // namespace

CShaderMaster* GetShaderMaster() { return pShaderMaster; }

CShaderMaster::CShaderMaster()
    : bInitialized(0), dwLibraryMode(0), dwOne(1), iMode(0), pCurrentShader(nullptr),
      dwShadowMask(SHADERF_SHADOW_BITS), nLibraryEntries(0), szHeaderText("")
{
    ClearHashTable(&Hash);
}

CShaderMaster::~CShaderMaster()
{
    if (bInitialized)
        Shutdown();
    // A library built without Init is this manager's too.
    FreeMemory(pShaderLibrary);
    pShaderLibrary = nullptr;
    ClearHash();
    Shaders.RemoveAll();
    VertexShaders.RemoveAll();
}

int CShaderMaster::Init()
{
    // Look-ups without a match fall back on the first shader of the list, so the base shader has
    // to be there before anything else is created. A second Init finds it and makes no other.
    if (!Shaders.pFirst || Shaders.pFirst->dwType != SHADER_TYPE_BASE)
        CreateShader(SHADER_TYPE_BASE, 0, nullptr, nullptr);
    szHeaderText = ShaderHeaderText();
    bInitialized = 1;
    pDefaultVertexShader = nullptr;
    pDefaultPixelShader = nullptr;
    // LoadShaders reaches the manager through pShaderMaster, not through this object, so the
    // pointer must be set before Init or no bloom shader is made. Failed links do not change the
    // return value; they show in the log and as records without a program.
    LoadShaders();
    return (int)bInitialized;
}

void CShaderMaster::Shutdown()
{
    if (!bInitialized)
        return;
    FreeMemory(pShaderLibrary);
    pShaderLibrary = nullptr;
    nLibraryEntries = 0;
    // The map's nodes and the lists point at the shaders: all go together.
    ClearHash();
    VertexShaders.RemoveAll();
    Shaders.RemoveAll();
    pCurrentShader = nullptr;
    // These pointers do not own their shaders. If pBloomShader stayed set, LoadShaders in a later
    // Init would delete a shader that is already gone.
    pDefaultVertexShader = pDefaultPixelShader = nullptr;
    pBloomShader = nullptr; // it was one of them
    bInitialized = 0;
}

// The defines reflect the render state at the moment of the call, so a later change of bFog or of
// a RenderState switch reaches the GLSL code only through another link.
DWORD CShaderMaster::CompileShader(DWORD dwType, const char* szFile, const char* szPrefix)
{
    DWORD dwLength = 0;
    char* pText = pFile ? (char*)pFile->Load(szFile, &dwLength) : nullptr;
    if (!pText) {
        if (pLog)
            pLog->Print(LOG_ERROR, "\nShader error!\n%s\nCould NOT load file!", szFile);
        return 0;
    }
    // The file ends with a line break; its place takes the terminator.
    pText[dwLength - 1] = 0;

    char szHead[kHeadSize] = "";
    size_t nPrefix = szPrefix ? strlen(szPrefix) : 0;
    // The 128 characters cover the line break, the six define lines below (106 together) and the
    // terminator. A prefix of up to 895 characters passes; a longer one is refused, not cut.
    // Another define has to fit in the same reserve.
    if (nPrefix + 128 >= sizeof(szHead)) {
        if (pLog)
            pLog->Print(LOG_ERROR, "\nShader error!\n%s\nPrefix too long!", szFile);
        FreeMemory(pText);
        return 0;
    }
    if (szPrefix) {
        StrAppend(szHead, szPrefix);
        StrAppend(szHead, "\n");
    }
    // Two defines are negative: _NOLIGHT and _NOSPECULAR are written when their state is off, the
    // other four when it is on.
    if (RenderState.bInstancing)
        StrAppend(szHead, "#define _INSTANCING\n");
    if (!RenderState.bLighting)
        StrAppend(szHead, "#define _NOLIGHT\n");
    if (!RenderState.bSpecular)
        StrAppend(szHead, "#define _NOSPECULAR\n");
    if (RenderState.bFresnel)
        StrAppend(szHead, "#define _FRESNEL\n");
    if (bFog)
        StrAppend(szHead, "#define _FOG\n");
    if (RenderState.bAlphaTest)
        StrAppend(szHead, "#define _ALPHAKILL\n");

    size_t nHead = strlen(szHead), nText = strlen(pText);
    char* pSource = (char*)AllocMemory(nHead + nText + 1);
    if (!pSource) {
        FreeMemory(pText);
        return 0;
    }
    memcpy(pSource, szHead, nHead);
    // The copy includes the terminator, which glShaderSource relies on because it is given no
    // lengths.
    memcpy(pSource + nHead, pText, nText + 1);
    FreeMemory(pText);

    GLuint uShader = glCreateShader(dwType);
    const GLchar* pSources[1] = {pSource};
    glShaderSource(uShader, 1, pSources, nullptr);
    glCompileShader(uShader);
    GLint iStatus = 0;
    glGetShaderiv(uShader, GL_COMPILE_STATUS, &iStatus);
    if (!iStatus) {
        char* szLog = InfoLog(uShader, false);
        LogBuildError("Shader error!", szFile, nullptr, szPrefix, szLog);
        FreeMemory(szLog);
        glDeleteShader(uShader);
        uShader = 0;
    }
    // GL took its own copy in glShaderSource, so the buffer is not needed after the compile.
    FreeMemory(pSource);
    return uShader;
}

// The old program goes before the new one is tried, so after a failed build the record has none.
// Code that uses a record has to test dwProgram, as HasCurrentProgram does.
int CShaderMaster::LinkProgram(tagPROGRAM* pProgram, const char* szVertexFile, const char* szFragmentFile,
                               const char* szPrefix)
{
    // Relinking a record replaces its program.
    DeleteProgram(*pProgram);
    GLuint uVertex = CompileShader(GL_VERTEX_SHADER, szVertexFile, szPrefix);
    // After a failed vertex stage the fragment file is not compiled, so its errors appear only
    // once the vertex file builds.
    GLuint uFragment = uVertex ? CompileShader(GL_FRAGMENT_SHADER, szFragmentFile, szPrefix) : 0;
    if (uVertex && uFragment) {
        GLuint uProgram = glCreateProgram();
        glAttachShader(uProgram, uVertex);
        glAttachShader(uProgram, uFragment);
        // Bound locations take effect at the next link, so this has to come before glLinkProgram.
        for (const auto& a : kAttributes)
            glBindAttribLocation(uProgram, a.uLocation, a.szName);
        glLinkProgram(uProgram);
        GLint iStatus = 0;
        glGetProgramiv(uProgram, GL_LINK_STATUS, &iStatus);
        if (iStatus) {
            pProgram->dwProgram = uProgram;
        } else {
            char* szLog = InfoLog(uProgram, true);
            LogBuildError("Program error!", szVertexFile, szFragmentFile, szPrefix, szLog);
            FreeMemory(szLog);
            glDeleteProgram(uProgram);
        }
    }
    if (pProgram->dwProgram) {
        char szText[64];
        // Word 0 is not a uniform. A uniform the program does not use gets -1, the value the
        // upload functions skip.
        for (int i = 1; i < PROGRAM_WORDS; ++i) {
            ProgramUniformName(i, szText, sizeof(szText));
            SetProgramWord(*pProgram, i, glGetUniformLocation(pProgram->dwProgram, szText));
        }
    }
    // Linked shaders stay attached and go with their program; others go now.
    if (uVertex)
        glDeleteShader(uVertex);
    if (uFragment)
        glDeleteShader(uFragment);
    return pProgram->dwProgram != 0;
}

CShader* CShaderMaster::CreateShader(DWORD dwType, DWORD dwFlags, const char* szName, const char* szExtra)
{
    if (dwType == SHADER_TYPE_MATERIAL && (!szName || !szName[0]))
        return nullptr;
    // Shadow bits in a request mean "shadowed in the current mode": SHADERF_SHADOW3 asked for in
    // mode 1 becomes SHADERF_SHADOW, and in mode 0 it disappears. Requests without shadow bits
    // stay as they are.
    if (dwFlags & dwShadowMask)
        dwFlags = (dwFlags & ~dwShadowMask) | dwShadowFlags;
    // The text lives in GetDefines' static buffer and the extra lines are appended in place, so no
    // other GetDefines call may come between here and the constructor.
    char* szDefines = GetDefines(dwFlags);
    if (szExtra) {
        StrAppend(szDefines, SHADER_TEXT_BUFFER, szExtra);
        StrAppend(szDefines, SHADER_TEXT_BUFFER, "\r\n\r\n");
    }

    CShader* pShader;
    // Vertex, pixel and material requests share one class and differ by their flags. A type
    // without a case, such as SHADER_TYPE_BASE, gets a plain CShader.
    switch (dwType) {
    case SHADER_TYPE_VERTEX:
    case SHADER_TYPE_PIXEL:
    case SHADER_TYPE_MATERIAL: pShader = new CShaderMaterial(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_SHADOW: pShader = new CShaderShadow(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_BLOOM: pShader = new CShaderBloom(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_BLUR: pShader = new CShaderBlur(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_BW: pShader = new CShaderBW(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_FABRIC: pShader = new CShaderFabric(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_TOON: pShader = new CShaderToon(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_TOON2: pShader = new CShaderToon2(iMode, dwFlags, szName, szDefines); break;
    case SHADER_TYPE_PIPELINE: pShader = new CShaderPipeline(iMode, dwFlags, szName, szDefines); break;
    default: pShader = new CShader(iMode, dwFlags, szName, szDefines); break;
    }
    if (!pShader)
        return nullptr;

    Shaders.AddTail(pShader);
    if ((pShader->dwFlags & SHADERF_VERTEX_STAGE) || dwType == SHADER_TYPE_PIPELINE)
        VertexShaders.AddTail(pShader);
    // The key is the flags after the shadow replacement, so a look-up has to ask with those, not
    // with the flags first requested.
    FileShader(pShader, dwFlags);
    return pShader;
}

// Several shaders may share a key; new nodes go to the head of the bucket, which is why the newest
// is found first. Without memory for the node the shader stays in the lists but cannot be found by
// flags.
void CShaderMaster::FileShader(CShader* pShader, DWORD dwKey)
{
    pShader->dwHashKey = dwKey;
    tagHASHNODE* pNode = (tagHASHNODE*)AllocZeroedMemory(sizeof(tagHASHNODE));
    if (!pNode)
        return;
    pNode->dwHash = HashKey(dwKey);
    pNode->dwBucket = HashBucket(pNode->dwHash);
    pNode->dwKey = dwKey;
    pNode->pValue = pShader;
    tagHASHNODE*& head = Hash.pBuckets[pNode->dwBucket];
    pNode->pNext = head;
    if (head)
        head->pPrev = pNode;
    head = pNode;
}

void CShaderMaster::UnfileShader(CShader* pShader)
{
    // Found by the key it was filed under, whatever its flags say now.
    for (tagHASHNODE* n = Hash.pBuckets[HashBucket(HashKey(pShader->dwHashKey))]; n; n = n->pNext) {
        // The pointer is compared, not the key, because other shaders may be filed under the same
        // flags.
        if (n->pValue == pShader) {
            RemoveHashNode(&Hash, n);
            return;
        }
    }
}

// Shaders.Remove comes last because it deletes the object the steps before still need. Of the
// global pointers none is cleared here: whoever deletes the shader behind pBloomShader must reset
// it, as LoadShaders does.
CShader* CShaderMaster::DeleteShader(CShader* pShader)
{
    if (!pShader)
        return nullptr;
    VertexShaders.Remove(VertexShaders.Find(pShader));
    UnfileShader(pShader);
    if (pCurrentShader == pShader)
        pCurrentShader = nullptr;
    return Shaders.Remove(pShader);
}

void CShaderMaster::SetShadowMode(int iShadowMode)
{
    // Only later requests see the new mode; shaders already made keep their flags until
    // RebuildShaders.
    switch (iShadowMode) {
    case 1: dwShadowFlags = SHADERF_SHADOW; break;
    case 2: dwShadowFlags = SHADERF_SHADOW2; break;
    case 3: dwShadowFlags = SHADERF_SHADOW3; break;
    default: dwShadowFlags = 0; break;
    }
}

CShader* CShaderMaster::FindByFlags(DWORD dwFlags)
{
    // A bucket can hold different keys, so the full flags are compared. The cursor stays on the
    // match for FindNext, and a nested FindByFlags would move it and end the outer walk.
    Hash.pCursor = Hash.pBuckets[HashBucket(HashKey(dwFlags))];
    while (Hash.pCursor && Hash.pCursor->dwKey != dwFlags)
        Hash.pCursor = Hash.pCursor->pNext;
    return Hash.pCursor ? (CShader*)Hash.pCursor->pValue : nullptr;
}

CShader* CShaderMaster::FindNext()
{
    if (!Hash.pCursor)
        return nullptr;
    // The key is read from the node under the cursor, so the walk needs no argument. A shader
    // filed meanwhile goes to the head of its bucket, behind the cursor, and is not met.
    DWORD dwKey = Hash.pCursor->dwKey;
    do
        Hash.pCursor = Hash.pCursor->pNext;
    while (Hash.pCursor && Hash.pCursor->dwKey != dwKey);
    return Hash.pCursor ? (CShader*)Hash.pCursor->pValue : nullptr;
}

void CShaderMaster::ClearHash()
{
    // The head is taken by reference: RemoveHashNode moves the bucket on to its next node, and
    // that is what ends the inner loop.
    for (tagHASHNODE*& head : Hash.pBuckets) {
        while (head)
            RemoveHashNode(&Hash, head);
    }
    Hash.pCursor = nullptr;
}
