#pragma once
// Little-endian fields of the atlas and glyph cache files, written and read
// through the file layer's open handles.
#include "Types.h"

struct tagXF;

void WriteCacheU32(tagXF* h, DWORD v);
void WriteCacheF32(tagXF* h, float f);
void WriteCacheBytes(tagXF* h, const void* p, DWORD n);

// Each is false when the file ends before the field.
bool ReadCacheU32(tagXF* h, DWORD* pv);
bool ReadCacheI32(tagXF* h, int* pv);
bool ReadCacheF32(tagXF* h, float* pf);
bool ReadCacheBytes(tagXF* h, void* p, DWORD n);
