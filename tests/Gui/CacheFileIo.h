#pragma once
// Runs an atlas or glyph cache saver or loader over a file of the file layer
// (pFile must exist), and reads the saved fields back.
#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "Types.h"

template <class T> bool SaveCacheFile(bool (*save)(T*, tagXF*), T* object, const std::string& path)
{
    tagXF* h = pFile->Create(path.c_str());
    if (!h)
        return false;
    bool ok = save(object, h);
    pFile->Close(h);
    return ok;
}

template <class T> int LoadCacheFile(int (*load)(T*, tagXF*), T* object, const std::string& path)
{
    tagXF* h = pFile->Open(path.c_str());
    int r = load(object, h);
    if (h)
        pFile->Close(h);
    return r;
}

// The little-endian 32-bit field at a byte offset.
inline DWORD LeWordAt(const std::string& bytes, size_t at)
{
    const unsigned char* p = (const unsigned char*)bytes.data() + at;
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}
