#pragma once
// CShaderMaster (pShaderMaster): turns GLSL ES source files into shaders and
// linked programs and keeps the shader objects, found by their feature flags.
#include "HashTable.h"
#include "IniFile.h"
#include "LinkList.h"
#include "Shader.h"
#include "ShaderFlags.h"
#include "Types.h"

struct tagPROGRAM;

// One entry of the shader library: what to make, and the shader once made.
struct tagSHADERLIBENTRY {
    CShader* pShader;
    DWORD dwType;
    DWORD dwFlags;
    char szName[260];
};

// The multi-pass driver's draw, once per sub-pass.
typedef void (*PFNSHADERDRAW)(void* pUser, void* pData);

// Final: its destructor is not virtual.
class CShaderMaster final {
public:
    CShaderMaster();
    ~CShaderMaster();

    // Makes the default shader when the list does not start with one, then
    // links the standard programs (LoadShaders). Returns the initialised flag.
    virtual int Init();
    // Deletes every shader and empties both lists and the map.
    virtual void Shutdown();

    // "#define " lines of the flags, table walked from the last entry, then
    // "\r\n\r\n"; one static buffer that the next call overwrites.
    static char* GetDefines(DWORD dwFlags);
    // "SHADERF_..." names joined by " | " for messages; a second static buffer.
    static char* GetFlagNames(DWORD dwFlags);

    // The file (through the file layer) after the prefix and the render
    // state's defines; a GL shader, or 0 with the reason in the log.
    static DWORD CompileShader(DWORD dwType, const char* szFile, const char* szPrefix);
    // Both files with the same prefix, the fixed attribute locations and every
    // uniform location of the record. A program the record held is deleted
    // first. Returns whether the record has a program.
    static int LinkProgram(tagPROGRAM* pProgram, const char* szVertexFile, const char* szFragmentFile,
                           const char* szPrefix);

    // A shader object of the class the type asks for, filed in the lists and
    // under the flags in the map; null for a nameless material request or
    // without memory.
    CShader* CreateShader(DWORD dwType, DWORD dwFlags, const char* szName, const char* szExtra);
    // Takes the shader out of the lists and the map and deletes it; returns
    // the next shader of the list.
    CShader* DeleteShader(CShader* pShader);
    void SetShadowMode(int iMode);

    // The newest shader filed under the flags, then the ones filed before it.
    CShader* FindByFlags(DWORD dwFlags);
    CShader* FindNext();

    // The shader of the flags (normal-map and material bits adjusted to the
    // render state), made as a basic shader when none is filed; else the
    // default vertex or pixel shader.
    CShader* FindShader(DWORD dwFlags);
    // The same adjustments, then a shader of that name (case-sensitive)
    // among those filed under the flags, or a new one of the name.
    CShader* FindShaderByName(DWORD dwFlags, const char* szName, const char* szExtra);
    // "BasicVS.vpo" for vertex-stage flags, else "BasicPS.fpo"; null (and
    // nothing kept) when it does not load. The mode is the callers'; shaders
    // take the manager's.
    CShader* CreateBasicShader(int iShaderMode, DWORD dwFlags);
    CShader* CreateStageShader(DWORD dwFlags, const char* szName, const char* szExtra);
    // Makes every library entry (the four built-in ones in library mode 0,
    // the flag permutations otherwise) and the "Shaders" lines of ShaderIni
    // ("name hexflags"). Returns whether GL reports no error.
    int BuildShaderLibrary();
    // The header text again, then every shader released and loaded anew.
    void ReloadShaders();
    // Clears the current shader and releases the loaded shaders marked pending.
    void ReleaseShaders();
    // Every shader whose flags meet the mask gets its defines again (and the
    // current shadow flags when the mask has shadow bits), reloads and is
    // filed under its new flags.
    void RebuildShaders(DWORD dwMask);
    // Every pass and sub-pass of the shader (null: the first of the list)
    // around the draw; nothing without any shader.
    void RenderWithShader(CShader* pShader, PFNSHADERDRAW pfnDraw, void* pUser, void* pData);
    void SetCurrentShader(CShader* pShader);
    // The current shader, else the first of the list.
    CShader* GetCurrentShader();
    // A key below 0x10000 is a type id, any other a shader's address (only
    // compared); the match, else the first of the list.
    CShader* FindShaderByType(uintptr_t key);
    void UnloadShaders();

    // Uploads to a shader's own program (null: to every shader of the list),
    // which is current only for them: world, view, view-projection, light
    // matrix (identity) and the eye of the active camera.
    void UploadShaderMatrices(CShader* pShader);
    // The global light as light 0 and the point lights after it (position and
    // colour), the material colours and the ambient level.
    void UploadShaderLights(CShader* pShader);
    // SHADERF_LIGHT1 .. SHADERF_LIGHT5 for a light count (none for 0); the
    // pixel stage stops at two lights while bTwoLightPixelStage is set.
    static DWORD GetVertexLightFlags(int nLights);
    static DWORD GetPixelLightFlags(int nLights);

    DWORD bInitialized;
    DWORD dwLibraryMode; // 0: the library is the four built-in entries
    DWORD dwOne;
    int iMode;           // handed to every shader and to CShader::Reload
    CShader* pCurrentShader;
    DWORD dwShadowMask;
    int nLibraryEntries;
    CLL<CShader> Shaders;      // every shader, in creation order
    CLinkList VertexShaders;   // the vertex-stage shaders and pipelines
    tagHASHTABLE Hash;
    CIniFile ShaderIni;        // "Shaders" lists extra library entries
    const char* szHeaderText;  // the defines that open every shader of this renderer kind

    CShaderMaster(const CShaderMaster&) = delete;
    CShaderMaster& operator=(const CShaderMaster&) = delete;

private:
    void ClearHash();
    // Into the map under the key (the shader remembers it), and out again.
    void FileShader(CShader* pShader, DWORD dwKey);
    void UnfileShader(CShader* pShader);
    void UploadMatricesTo(CShader* pShader);
    void UploadLightsTo(CShader* pShader);
    // The upload to the one shader, or to every shader for null.
    void UploadToShaders(CShader* pShader, void (CShaderMaster::*pfnUpload)(CShader*));
};

// The defines that open every shader source of the renderer kind.
const char* ShaderHeaderText();

extern CShaderMaster* pShaderMaster;
CShaderMaster* GetShaderMaster();

// The current shadow flags (0, 0x2000, 0x4000 or 0x8000).
extern DWORD dwShadowFlags;
// Fallbacks of the look-ups by flags; null after Init.
extern CShader* pDefaultVertexShader;
extern CShader* pDefaultPixelShader;
// The shader library's entries (AllocMemory); freed by Shutdown.
extern void* pShaderLibrary;
// Switches of the shader library's uploads, off: while set, the upload
// routines do nothing, and the pixel stage takes at most two lights.
extern DWORD bShaderUploadsOff;
extern DWORD bTwoLightPixelStage;
