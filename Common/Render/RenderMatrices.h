#pragma once
// The renderer's world, view and projection matrices and their uploads to
// the programs ("mWorldView", "mProjection", "mMain").
#include "MathLib.h"

extern tagMATRIX WorldMatrix;
extern tagMATRIX ViewMatrix;
extern tagMATRIX ProjectionMatrix;
extern tagMATRIX WorldViewMatrix; // view x world
extern tagMATRIX ViewProjMatrix;  // projection x view; the 3D scene culls with it
extern tagMATRIX TextureMatrix;   // kept for the shader library

// First generic attribute of the four world-view columns under instancing.
constexpr int INSTANCE_MATRIX_LOCATION = 9;

// All five matrices identity (engine start).
void ResetRenderMatrices();

void SetWorldMatrix(const tagMATRIX& m);
// Under instancing the world matrix's own columns go to attributes 9 to 12.
void SetWorldMatrixInstanced(const tagMATRIX& m);
void SetViewMatrix(const tagMATRIX& m);
void SetProjectionMatrix(const tagMATRIX& m);
// World and view identity; orthographic over the screen, y up.
void Set2DProjection(float fNear, float fFar);
// To the current program's uniform at that word index of its record.
void SetUniformMatrix(int iIndex, const tagMATRIX& m);
void SetTextureMatrix(const tagMATRIX& m);
