#pragma once
// RIFF WAVE files read whole: the "fmt " and "data" chunks copied out.
#include "Types.h"

// The reader's result.
struct tagWAVDATA {
    BYTE* pFormat;      // the "fmt " content, at least 18 bytes, zero-filled past the chunk
    BYTE* pData;        // the "data" content
    DWORD dwDataSize;
    DWORD dwReserved;   // 0
    DWORD dwFormatSize; // bytes in pFormat
};

// A chunk as it lies in the file: id, little-endian size, then the content.
constexpr DWORD WAV_CHUNK_HEADER = 8;

// Whether the chunk at dwOffset carries the four-character id.
bool IsChunkId(const BYTE* pFile, DWORD dwLength, DWORD dwOffset, const char* szId);
// The offset of the chunk after the one at dwOffset (no pad byte after odd
// sizes), or 0 when that chunk runs past the end.
DWORD NextChunk(const BYTE* pFile, DWORD dwLength, DWORD dwOffset);

// Parses a whole file held in memory; null for anything but a RIFF WAVE whose
// "fmt " chunk precedes a "data" chunk, both inside the buffer.
tagWAVDATA* ParseWav(const BYTE* pFile, DWORD dwLength);
// Reads the file through the file layer and parses it.
tagWAVDATA* LoadWav(const char* szPath);
void FreeWav(tagWAVDATA* pWav);
