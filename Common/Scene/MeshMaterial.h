#pragma once
// What the four mesh formats share: the header fields every model record
// starts with, the material record and its textures from the "Tex" folder
// beside the mesh, frame selection, the one-time axis fix, the eight-corner
// visibility test and the indexed batch draw.
#include <cstdint>
#include <cstddef>

#include "MathLib.h"
#include "Memory.h"
#include "MemReader.h"
#include "Types.h"

struct tagITEXINFO;
struct tagMSHNODE;

// Model flags (header bytes 12-15 of every format).
enum : DWORD {
    MESH_PASS2 = 0x2,            // has materials of render pass 2
    MESH_PASS1 = 0x4,            // has materials of render pass 1
    MESH_AXES_FIXED = 0x40000000, // the axis fix has run
    MESH_TURNED = 0x80000000,    // axis fix is a quarter turn about Y
};

// Material flags.
enum : DWORD {
    MAT_DOUBLE_SIDED = 0x1,
    MAT_PASS2 = 0x2, // also loads the texture with flags 0x200001
    MAT_PASS1 = 0x4,
};

// File bytes 12 to 55 of every format, which the actor reads.
struct tagMESHHEADER {
    DWORD dwFlags;
    float fScale;
    tagVECTOR3 vMin, vMax;
    float fAnimStart, fAnimEnd;
    float fFrameTime; // time units per frame
};

// The leading fields of every model record.
struct tagMESHMODEL {
    tagMESHHEADER Header;
    DWORD dwRefCount; // the file's word is read but the load starts it at 0
};

constexpr int MESH_NAME_SIZE = 64;
// Bytes of one material in the files.
constexpr DWORD MESH_MATERIAL_FILE_SIZE = 140;

struct tagMESHMATERIAL {
    DWORD dwWord; // 0, or for ".msh" the merged index
    DWORD dwFlags;
    tagITEXINFO* pTexture;
    BYTE Params[68];
    char szTexture[MESH_NAME_SIZE];
    // ".msh" render queues, refilled by every model update.
    DWORD nStatic;
    tagMSHNODE** ppStatic;
    DWORD nAnimated;
    tagMSHNODE** ppAnimated;
};

// Zero-filled engine-allocator array of n records; true for n = 0 (null).
template <typename T> bool AllocMeshArray(T*& p, uint64_t n)
{
    p = nullptr;
    if (!n)
        return true;
    if (n > SIZE_MAX / sizeof(T))
        return false;
    p = static_cast<T*>(AllocZeroedMemory((size_t)(n * sizeof(T))));
    return p != nullptr;
}

// The 44 header bytes at offset 12 (the reader stands there).
void ReadMeshHeader(tagMESHHEADER& h, CMemReader& r);
// A char[64] name, always terminated inside its 64 bytes.
void ReadMeshName(char* szName, CMemReader& r);
// One 140-byte file material; the texture stays null, the tail zero.
void ReadMeshMaterial(tagMESHMATERIAL* pMaterial, CMemReader& r, DWORD dwWord);
// A section of n file materials (the count cut to what the file holds).
bool ReadMeshMaterials(CMemReader& r, tagMESHMATERIAL*& pMaterials, DWORD& nMaterials);
// A section of 16-bit indices; false when memory runs out or one is not
// below the vertex count.
bool ReadMeshIndices(CMemReader& r, WORD*& pIndices, DWORD& nIndices, DWORD nVertices, const char* szPath);
// Flags and texture names (ignoring case); unless bLoose the parameters too.
bool CompareMeshMaterials(const tagMESHMATERIAL& a, const tagMESHMATERIAL& b, bool bLoose);

// "<mesh folder>/Tex/" (after the last '/' or '\\'); a path without either
// takes "Tex/" at the data root. False when it does not fit.
bool MakeMeshTextureFolder(const char* szMeshPath, char* szOut, size_t cap);
// Every material with a texture name; a texture that fails stays null (white).
void LoadMeshTextures(tagMESHMATERIAL* pMaterials, DWORD nMaterials, const char* szMeshPath);
void ReleaseMeshTextures(tagMESHMATERIAL* pMaterials, DWORD nMaterials);

// Whether a material draws in render pass iPass (0: neither pass bit).
bool MaterialInPass(DWORD dwMaterialFlags, int iPass);

// trunc(end / frame time) when the frame time is finite and above 0 and the
// result fits 32 bits; else 0. bOk says whether it fit.
DWORD MeshFrameCount(const tagMESHHEADER& h, bool* pbOk = nullptr);
// floor(time / frame time) modulo nCount in 0 .. nCount - 1; a non-finite
// quotient gives 0; -1 when nCount is 0.
int MeshFrameIndex(float fTime, float fFrameTime, DWORD nCount);

// The axis-fix rotation scaled by the model scale.
void MakeAxisFixMatrix(const tagMESHHEADER& h, tagMATRIX& R);
// Box turned by R and sorted per axis, corners rewritten from it, flag set.
void FixMeshBox(tagMESHHEADER& h, tagVECTOR4 Corners[8], const tagMATRIX& R);
// The corners from the box (w kept).
void WriteMeshCorners(const tagMESHHEADER& h, tagVECTOR4 Corners[8]);

// -1 all corners outside one plane of ViewProjMatrix x world, 2 all inside, else 0.
int TestMeshCorners(const tagVECTOR4 Corners[8], const tagMATRIX& mWorld);

// GL primitive mode 4 (GL_TRIANGLES, nTriangles x 3 indices) or 5
// (GL_TRIANGLE_STRIP, nTriangles + 2); 0 indices for any other mode.
uint64_t MeshIndicesDrawn(DWORD dwMode, DWORD nTriangles);
// One indexed draw from the bound buffers: culling by the material, its
// texture on unit 0, the triangles counted.
void DrawMeshBatch(const tagMESHMATERIAL* pMaterial, DWORD dwMode, DWORD nTriangles, DWORD dwFirstIndex,
                   DWORD nCountTriangles, DWORD dwFrontFace);
// Front face and culling back to what the draw began with.
void RestoreMeshFrontFace(DWORD dwFrontFace);

// Logs one level-3 line about a damaged model (nothing without a log).
void LogMeshFault(const char* szPath, const char* szWhat, DWORD dwIndex);
