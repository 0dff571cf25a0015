/*
 * Keeps the current transforms with their products and pushes them into shader programs. Each
 * setter stores its matrix, recomputes the products that depend on it and then uploads, so the
 * globals are current before GL sees them. World changes go to the current program or, under
 * instancing, to vertex attributes; view and projection changes also reach the built-in programs.
 */
#include "RenderMatrices.h"

#include <GLES2/gl2.h>

#include <initializer_list>

#include "Env.h"
#include "RenderState.h"
#include "ShaderPrograms.h"

tagMATRIX WorldMatrix;
tagMATRIX ViewMatrix;
tagMATRIX ProjectionMatrix;
tagMATRIX WorldViewMatrix;
tagMATRIX ViewProjMatrix;
tagMATRIX TextureMatrix;

namespace {

bool HasProgram(const tagPROGRAM* p)
{
    return p && p->dwProgram;
}

void UploadMatrix(int iLocation, const tagMATRIX& m)
{
    // A location of -1 means the program has no such uniform. OpenGL ES 2 accepts only GL_FALSE
    // for the transpose argument, so the matrix must already be stored by columns.
    if (iLocation != -1)
        glUniformMatrix4fv(iLocation, 1, GL_FALSE, m.m);
}

void SendColumns(const tagMATRIX& m)
{
    // Constant attribute values belong to the context and not to a program, so no program has to
    // be bound here.
    for (int c = 0; c < 4; ++c)
        glVertexAttrib4f(INSTANCE_MATRIX_LOCATION + c, m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2], m.m[c * 4 + 3]);
}

// The built-in programs get every view or projection change, so switching to
// them later needs no re-upload; the current program gets it too.
template <typename F> void UploadToPrograms(F upload)
{
    // glUniform calls write to the bound program, so each one is bound in turn and the current one
    // is bound again at the end. The inner test avoids uploading to a built-in program twice.
    tagPROGRAM* current = pCurrentProgram;
    for (tagPROGRAM* p : {&BasicProgram, &SkinningProgram}) {
        if (!HasProgram(p))
            continue;
        glUseProgram(p->dwProgram);
        upload(*p);
    }
    if (HasProgram(current)) {
        glUseProgram(current->dwProgram);
        if (current != &BasicProgram && current != &SkinningProgram)
            upload(*current);
    }
}

} // namespace

void ResetRenderMatrices()
{
    SetIdentityMatrix(WorldMatrix);
    SetIdentityMatrix(ViewMatrix);
    SetIdentityMatrix(ProjectionMatrix);
    SetIdentityMatrix(WorldViewMatrix);
    SetIdentityMatrix(ViewProjMatrix);
}

void SetWorldMatrix(const tagMATRIX& m)
{
    WorldMatrix = m;
    MultiplyMatrix(ViewMatrix, WorldMatrix, WorldViewMatrix);
    if (RenderState.bInstancing)
        SendColumns(WorldViewMatrix);
    else if (HasProgram(pCurrentProgram))
        UploadMatrix(pCurrentProgram->iWorldView, WorldViewMatrix);
    ++RenderState.dwWorldChanges;
}

void SetWorldMatrixInstanced(const tagMATRIX& m)
{
    if (!RenderState.bInstancing) {
        SetWorldMatrix(m);
        return;
    }
    // This path leaves WorldViewMatrix and the change counter alone.
    WorldMatrix = m;
    SendColumns(WorldMatrix);
}

void SetViewMatrix(const tagMATRIX& m)
{
    ViewMatrix = m;
    // Both products contain the view and have to be rebuilt before the upload reads them.
    MultiplyMatrix(ViewMatrix, WorldMatrix, WorldViewMatrix);
    MultiplyMatrix(ProjectionMatrix, ViewMatrix, ViewProjMatrix);
    UploadToPrograms([](const tagPROGRAM& p) {
        UploadMatrix(p.iWorldView, WorldViewMatrix);
        UploadMatrix(p.iProjection, ProjectionMatrix);
        UploadMatrix(p.iMain, ViewProjMatrix);
    });
    ++RenderState.dwViewChanges;
}

void SetProjectionMatrix(const tagMATRIX& m)
{
    ProjectionMatrix = m;
    MultiplyMatrix(ProjectionMatrix, ViewMatrix, ViewProjMatrix);
    UploadToPrograms([](const tagPROGRAM& p) {
        UploadMatrix(p.iProjection, ProjectionMatrix);
        UploadMatrix(p.iMain, ViewProjMatrix);
    });
    ++RenderState.dwProjChanges;
}

void Set2DProjection(float fNear, float fFar)
{
    tagMATRIX identity;
    SetIdentityMatrix(identity);
    // The former matrices are not saved, so 3D drawing afterwards has to set all three again.
    SetWorldMatrix(identity);
    SetViewMatrix(identity);
    tagMATRIX ortho;
    MakeOrtho(ortho, 0.0f, (float)OSEnv.dwWidth, 0.0f, (float)OSEnv.dwHeight, fNear, fFar);
    SetProjectionMatrix(ortho);
}

void SetUniformMatrix(int iIndex, const tagMATRIX& m)
{
    // Word 0 is the program itself, not a location.
    if (HasProgram(pCurrentProgram) && iIndex > 0)
        UploadMatrix(ProgramWord(*pCurrentProgram, iIndex), m);
}

void SetTextureMatrix(const tagMATRIX& m)
{
    // Stored only; nothing is uploaded here.
    TextureMatrix = m;
}
