#pragma once
// AES-128-CBC over buffers zero-filled to whole 16-byte blocks, keyed from a
// pass phrase: key = MD5(pass phrase), vector = MD5(key). No header, length
// or checksum: a wrong pass phrase deciphers into noise.
#include "Types.h"

// AES-128-CBC over nBytes (a multiple of 16) from pIn to pOut, no padding.
bool AesCbc128(const BYTE* pKey, const BYTE* pIV, const BYTE* pIn, BYTE* pOut, DWORD nBytes, bool bEncrypt);

// Both return a new AllocMemory block of the length rounded up to a multiple
// of 16 and store that length; the caller frees the block with FreeMemory.
// Null (length unchanged) when a work block cannot be had.
BYTE* EncryptBuffer(const void* pData, DWORD* pdwLength, const char* szPassPhrase);
BYTE* DecryptBuffer(const void* pData, DWORD* pdwLength, const char* szPassPhrase);
