#include "Wav.h"

#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "Memory.h"

static DWORD ReadU32(const BYTE* p)
{
    return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24;
}

// The chunk header lies inside the buffer and so does its content.
static bool ChunkFits(DWORD dwLength, DWORD dwOffset)
{
    if (dwOffset > dwLength || dwLength - dwOffset < WAV_CHUNK_HEADER)
        return false;
    return true;
}

bool IsChunkId(const BYTE* pFile, DWORD dwLength, DWORD dwOffset, const char* szId)
{
    return ChunkFits(dwLength, dwOffset) && memcmp(pFile + dwOffset, szId, 4) == 0;
}

static bool ContentFits(const BYTE* pFile, DWORD dwLength, DWORD dwOffset)
{
    if (!ChunkFits(dwLength, dwOffset))
        return false;
    return ReadU32(pFile + dwOffset + 4) <= dwLength - dwOffset - WAV_CHUNK_HEADER;
}

DWORD NextChunk(const BYTE* pFile, DWORD dwLength, DWORD dwOffset)
{
    if (!ContentFits(pFile, dwLength, dwOffset))
        return 0;
    return dwOffset + WAV_CHUNK_HEADER + ReadU32(pFile + dwOffset + 4);
}

// The first chunk with the id from dwOffset on; 0 when none fits.
static DWORD FindChunk(const BYTE* pFile, DWORD dwLength, DWORD dwOffset, const char* szId)
{
    while (dwOffset && ContentFits(pFile, dwLength, dwOffset)) {
        if (IsChunkId(pFile, dwLength, dwOffset, szId))
            return dwOffset;
        dwOffset = NextChunk(pFile, dwLength, dwOffset);
    }
    return 0;
}

tagWAVDATA* ParseWav(const BYTE* pFile, DWORD dwLength)
{
    if (!pFile || dwLength < 12 || memcmp(pFile, "RIFF", 4) != 0 || memcmp(pFile + 8, "WAVE", 4) != 0)
        return nullptr;
    DWORD fmt = FindChunk(pFile, dwLength, 12, "fmt ");
    if (!fmt)
        return nullptr;
    DWORD data = FindChunk(pFile, dwLength, fmt, "data");
    if (!data)
        return nullptr;

    DWORD fmtSize = ReadU32(pFile + fmt + 4);
    DWORD dataSize = ReadU32(pFile + data + 4);
    tagWAVDATA* wav = (tagWAVDATA*)AllocZeroedMemory(sizeof(tagWAVDATA));
    if (!wav)
        return nullptr;
    wav->dwFormatSize = fmtSize > 18 ? fmtSize : 18;
    wav->pFormat = (BYTE*)AllocZeroedMemory(wav->dwFormatSize);
    // An empty data chunk still gets a block, so a record never holds null.
    wav->pData = (BYTE*)AllocMemory(dataSize ? dataSize : 1);
    if (!wav->pFormat || !wav->pData) {
        FreeWav(wav);
        return nullptr;
    }
    memcpy(wav->pFormat, pFile + fmt + WAV_CHUNK_HEADER, fmtSize);
    memcpy(wav->pData, pFile + data + WAV_CHUNK_HEADER, dataSize);
    wav->dwDataSize = dataSize;
    return wav;
}

tagWAVDATA* LoadWav(const char* szPath)
{
    if (!pFile || !szPath)
        return nullptr;
    DWORD length = 0;
    BYTE* file = (BYTE*)pFile->Load(szPath, &length);
    if (!file)
        return nullptr;
    tagWAVDATA* wav = ParseWav(file, length);
    FreeMemory(file);
    return wav;
}

void FreeWav(tagWAVDATA* pWav)
{
    if (!pWav)
        return;
    FreeMemory(pWav->pFormat);
    FreeMemory(pWav->pData);
    FreeMemory(pWav);
}
