#pragma once
// ".m2s": one static piece of geometry drawn with the actor's matrix.
#include "BatchModel.h"

struct tagM2SMODEL : tagBATCHMODEL {};

// The pure parse (header, materials, batches, vertices, indices).
tagM2SMODEL* ParseM2sModel(const void* pData, uint64_t qwSize, const char* szPath);
// Positions and normals turned once (nothing when the axes are fixed).
void FixM2sAxes(tagM2SMODEL* m);
tagM2SMODEL* LoadM2sModel(const char* szPath);
void FreeM2sModel(tagM2SMODEL* m);

void DrawM2sModel(tagM2SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
void DrawM2sModelColoured(tagM2SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
int TestM2sVisibility(tagM2SMODEL* m, const tagMATRIX& mWorld);
