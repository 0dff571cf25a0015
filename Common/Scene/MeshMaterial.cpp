#include "MeshMaterial.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "Env.h"
#include "Log.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "Texture.h"

void ReadMeshHeader(tagMESHHEADER& h, CMemReader& r)
{
    r.ReadU32(h.dwFlags);
    r.ReadF32(h.fScale);
    r.ReadF32(h.vMin.x);
    r.ReadF32(h.vMin.y);
    r.ReadF32(h.vMin.z);
    r.ReadF32(h.vMax.x);
    r.ReadF32(h.vMax.y);
    r.ReadF32(h.vMax.z);
    r.ReadF32(h.fAnimStart);
    r.ReadF32(h.fAnimEnd);
    r.ReadF32(h.fFrameTime);
}

void ReadMeshName(char* szName, CMemReader& r)
{
    r.ReadBytes(szName, MESH_NAME_SIZE);
    // Also ends the name when the read failed; a name filling all 64 bytes loses its last
    // character.
    szName[MESH_NAME_SIZE - 1] = 0;
}

void ReadMeshMaterial(tagMESHMATERIAL* pMaterial, CMemReader& r, DWORD dwWord)
{
    // Clears the texture pointer and the queue fields, which the file does not supply.
    std::memset(pMaterial, 0, sizeof(*pMaterial));
    pMaterial->dwWord = dwWord;
    r.ReadU32(pMaterial->dwFlags);
    r.Skip(4); // texture placeholder
    r.ReadBytes(pMaterial->Params, sizeof(pMaterial->Params));
    ReadMeshName(pMaterial->szTexture, r);
}

bool ReadMeshMaterials(CMemReader& r, tagMESHMATERIAL*& pMaterials, DWORD& nMaterials)
{
    // The 140 bytes are 4 of flags, 4 skipped, 68 of parameters and 64 of name.
    nMaterials = r.TakeCount(nMaterials, MESH_MATERIAL_FILE_SIZE);
    if (!AllocMeshArray(pMaterials, nMaterials))
        return false;
    for (DWORD i = 0; i < nMaterials; ++i)
        ReadMeshMaterial(&pMaterials[i], r, 0);
    return true;
}

bool ReadMeshIndices(CMemReader& r, WORD*& pIndices, DWORD& nIndices, DWORD nVertices, const char* szPath)
{
    nIndices = r.TakeCount(nIndices, 2);
    if (!AllocMeshArray(pIndices, nIndices))
        return false;
    for (DWORD i = 0; i < nIndices; ++i) {
        r.ReadU16(pIndices[i]);
        // With 100 vertices 99 passes and 100 fails the whole model. The array stays allocated on
        // failure, for the caller to free with the model.
        if (pIndices[i] >= nVertices) {
            LogMeshFault(szPath, "index outside the vertices at", i);
            return false;
        }
    }
    return true;
}

bool CompareMeshMaterials(const tagMESHMATERIAL& a, const tagMESHMATERIAL& b, bool bLoose)
{
    if (a.dwFlags != b.dwFlags || StrICmp(a.szTexture, b.szTexture) != 0)
        return false;
    return bLoose || std::memcmp(a.Params, b.Params, sizeof(a.Params)) == 0;
}

bool MakeMeshTextureFolder(const char* szMeshPath, char* szOut, size_t cap)
{
    const char* name = PathFileName(szMeshPath);
    if (name == szMeshPath)
        return StrFormat(szOut, cap, "Tex/");
    // name - 1 is the separator, so "a/b/x.m5s" keeps 3 characters and gives "a/b/Tex/".
    return StrFormat(szOut, cap, "%.*s/Tex/", (int)(name - 1 - szMeshPath), szMeshPath);
}

void LoadMeshTextures(tagMESHMATERIAL* pMaterials, DWORD nMaterials, const char* szMeshPath)
{
    char szFolder[512];
    // A cut folder would name other files: no textures (they draw white).
    if (!MakeMeshTextureFolder(szMeshPath, szFolder, sizeof(szFolder)))
        return;
    for (DWORD i = 0; i < nMaterials; ++i) {
        tagMESHMATERIAL& m = pMaterials[i];
        // Skipping a texture already present keeps a second call from loading it again and losing
        // the first pointer.
        if (!m.szTexture[0] || m.pTexture)
            continue;
        char szName[sizeof(szFolder) + MESH_NAME_SIZE];
        if (!StrFormat(szName, sizeof(szName), "%s%s", szFolder, m.szTexture))
            continue;
        m.pTexture = LoadTexture(szName, (m.dwFlags & MAT_PASS2) ? 0x200001 : 0);
    }
}

void ReleaseMeshTextures(tagMESHMATERIAL* pMaterials, DWORD nMaterials)
{
    if (!pMaterials)
        return;
    for (DWORD i = 0; i < nMaterials; ++i)
        ReleaseAndClear(pMaterials[i].pTexture);
}

bool MaterialInPass(DWORD dwFlags, int iPass)
{
    switch (iPass) {
    // A material with both pass bits draws in passes 1 and 2 but not in 0.
    case 0: return !(dwFlags & (MAT_PASS1 | MAT_PASS2));
    case 1: return (dwFlags & MAT_PASS1) != 0;
    case 2: return (dwFlags & MAT_PASS2) != 0;
    default: return false;
    }
}

DWORD MeshFrameCount(const tagMESHHEADER& h, bool* pbOk)
{
    if (pbOk)
        *pbOk = true;
    // Written as a negated compare so that NaN is turned away along with zero and negatives.
    if (!std::isfinite(h.fFrameTime) || !(h.fFrameTime > 0))
        return 0;
    // End 100 and frame time 3 give 33; the partial last frame does not count.
    double f = std::trunc((double)h.fAnimEnd / (double)h.fFrameTime);
    // A negative or NaN quotient counts as no frames, and *pbOk stays true. Only a quotient too
    // large for 32 bits, infinity included, clears it.
    if (!(f >= 0))
        return 0;
    if (f > 4294967295.0) {
        if (pbOk)
            *pbOk = false;
        return 0;
    }
    return (DWORD)f;
}

int MeshFrameIndex(float fTime, float fFrameTime, DWORD nCount)
{
    if (!nCount)
        return -1;
    double q = std::floor((double)fTime / (double)fFrameTime);
    if (!std::isfinite(q))
        return 0;
    // Time wraps both ways. With frame time 4 and 10 frames, time 50 gives 12 and then frame 2,
    // while time -1 gives -1, which the step below lifts to frame 9.
    double m = std::fmod(q, (double)nCount);
    if (m < 0)
        m += nCount;
    int i = (int)m;
    return i >= (int)nCount || i < 0 ? 0 : i;
}

void MakeAxisFixMatrix(const tagMESHHEADER& h, tagMATRIX& R)
{
    if (h.dwFlags & MESH_TURNED) {
        MakeRotationY(R, 1.5707964f);
    } else {
        tagMATRIX Ry, Rx;
        MakeRotationY(Ry, -1.5707964f);
        MakeRotationX(Rx, 1.5707964f);
        MultiplyMatrix(Ry, Rx, R);
    }
    // Elements 12 to 15 are left alone, so the scale does not touch the fourth column, and R.m[15]
    // in particular.
    for (int i = 0; i < 12; ++i)
        R.m[i] *= h.fScale;
}

void WriteMeshCorners(const tagMESHHEADER& h, tagVECTOR4 c[8])
{
    const tagVECTOR3& a = h.vMin;
    const tagVECTOR3& b = h.vMax;
    // Corners 0 to 3 lie at the minimum y and 4 to 7 at the maximum.
    const float xyz[8][3] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z},
                             {b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}};
    for (int i = 0; i < 8; ++i) {
        c[i].x = xyz[i][0];
        c[i].y = xyz[i][1];
        c[i].z = xyz[i][2];
    }
}

void FixMeshBox(tagMESHHEADER& h, tagVECTOR4 Corners[8], const tagMATRIX& R)
{
    tagVECTOR3 a, b;
    // Two opposite corners are enough because R is made of quarter turns, which map axes onto
    // axes.
    TransformPoint(h.vMin, a, R);
    TransformPoint(h.vMax, b, R);
    // A turn can reverse an axis: a range of 1 to 3 may come out as -1 and -3, which sorting makes
    // -3 to -1.
    h.vMin = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    h.vMax = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    WriteMeshCorners(h, Corners);
    h.dwFlags |= MESH_AXES_FIXED;
}

int TestMeshCorners(const tagVECTOR4 Corners[8], const tagMATRIX& mWorld)
{
    tagMATRIX M;
    MultiplyMatrix(ViewProjMatrix, mWorld, M);
    // Leaves its result in the globals dwClipAnd and dwClipOr, so they must be read before other
    // points are clipped.
    ClipCodePoints(M, Corners, 8);
    // A bit left in the AND means all eight corners are outside the same plane; an OR of 0 means
    // none is outside any plane.
    if (dwClipAnd)
        return -1;
    return dwClipOr ? 0 : 2;
}

uint64_t MeshIndicesDrawn(DWORD dwMode, DWORD nTriangles)
{
    // Widened before multiplying so that a large count cannot wrap.
    if (dwMode == GL_TRIANGLES)
        return (uint64_t)nTriangles * 3;
    // A strip of 10 triangles takes 12 indices, and an empty one takes 0 rather than 2.
    if (dwMode == GL_TRIANGLE_STRIP)
        return nTriangles ? (uint64_t)nTriangles + 2 : 0;
    return 0;
}

void DrawMeshBatch(const tagMESHMATERIAL* pMaterial, DWORD dwMode, DWORD nTriangles, DWORD dwFirstIndex,
                   DWORD nCountTriangles, DWORD dwFrontFace)
{
    uint64_t n = MeshIndicesDrawn(dwMode, nTriangles);
    if (!n || !pMaterial)
        return;
    // A double-sided material turns culling off; the next single-sided one turns it on again with
    // the front face from the start of the draw.
    if (pMaterial->dwFlags & MAT_DOUBLE_SIDED) {
        // Culling is switched off only if it is on, which saves GL calls across a run of
        // double-sided batches.
        if (RenderState.dwFrontFace) {
            glDisable(GL_CULL_FACE);
            RenderState.dwFrontFace = 0;
            ++RenderState.dwStateChanges;
        }
    } else if (dwFrontFace && RenderState.dwFrontFace != dwFrontFace) {
        // Culling that was off when the draw began stays off.
        glFrontFace(dwFrontFace);
        glEnable(GL_CULL_FACE);
        RenderState.dwFrontFace = dwFrontFace;
        ++RenderState.dwStateChanges;
    }
    BindTexture(0, pMaterial->pTexture);
    // The last argument is a byte offset into the bound index buffer, two bytes per index: first
    // index 300 becomes 600.
    glDrawElements(dwMode, (GLsizei)n, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>((uintptr_t)dwFirstIndex * 2));
    RenderState.dwTriangles += nCountTriangles;
}

void RestoreMeshFrontFace(DWORD dwFrontFace)
{
    if (RenderState.dwFrontFace == dwFrontFace)
        return;
    // 0 stands for culling off and is no valid argument for glFrontFace, so it takes the other
    // branch.
    if (dwFrontFace) {
        glFrontFace(dwFrontFace);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    RenderState.dwFrontFace = dwFrontFace;
    ++RenderState.dwStateChanges;
}

void LogMeshFault(const char* szPath, const char* szWhat, DWORD dwIndex)
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, "  %s: %s %u", szPath ? szPath : "", szWhat, dwIndex);
}
