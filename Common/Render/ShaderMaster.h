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

    CShaderMaster(const CShaderMaster&) = delete;
    CShaderMaster& operator=(const CShaderMaster&) = delete;

private:
    void ClearHash();
};

extern CShaderMaster* pShaderMaster;
CShaderMaster* GetShaderMaster();

// The current shadow flags (0, 0x2000, 0x4000 or 0x8000).
extern DWORD dwShadowFlags;
// Fallbacks of the look-ups by flags; null after Init.
extern CShader* pDefaultVertexShader;
extern CShader* pDefaultPixelShader;
// The shader library's entries (AllocMemory); freed by Shutdown.
extern void* pShaderLibrary;
