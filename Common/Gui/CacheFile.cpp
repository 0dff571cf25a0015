/*
 * Encodes numbers byte by byte, lowest byte first, and passes them to pFile, so a cache file reads
 * the same whatever the machine's byte order.
 */
#include "CacheFile.h"

#include <cstring>

#include "Env.h"
#include "FileLayer.h"

void WriteCacheBytes(tagXF* h, const void* p, DWORD n)
{
    // Without a file layer the write is dropped silently, while the reads below return false.
    if (pFile && n)
        pFile->Write(h, p, n);
}

void WriteCacheU32(tagXF* h, DWORD v)
{
    BYTE b[4] = {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
    WriteCacheBytes(h, b, 4);
}

void WriteCacheF32(tagXF* h, float f)
{
    DWORD v;
    memcpy(&v, &f, 4);
    WriteCacheU32(h, v);
}

bool ReadCacheBytes(tagXF* h, void* p, DWORD n)
{
    return pFile && pFile->Read(h, p, n) == n;
}

bool ReadCacheU32(tagXF* h, DWORD* pv)
{
    BYTE b[4];
    // On a short read *pv keeps its old value.
    if (!ReadCacheBytes(h, b, 4))
        return false;
    *pv = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
    return true;
}

bool ReadCacheI32(tagXF* h, int* pv)
{
    DWORD v;
    if (!ReadCacheU32(h, &v))
        return false;
    *pv = (int)v;
    return true;
}

bool ReadCacheF32(tagXF* h, float* pf)
{
    DWORD v;
    if (!ReadCacheU32(h, &v))
        return false;
    memcpy(pf, &v, 4);
    return true;
}
