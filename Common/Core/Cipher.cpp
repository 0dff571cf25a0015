/*
 * Enciphers and deciphers whole memory blocks with AES-128-CBC through OpenSSL's EVP interface.
 * The two public buffer functions differ only in the direction flag they hand to a shared helper,
 * which zero-fills a copy of the input to whole blocks, derives key and vector from the pass
 * phrase and runs AesCbc128 into a second block. Nothing is kept between calls.
 */
#include "Cipher.h"

#include <climits>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "Md5.h"
#include "Memory.h"

namespace {
enum { BLOCK = 16 };
}

bool AesCbc128(const BYTE* pKey, const BYTE* pIV, const BYTE* pIn, BYTE* pOut, DWORD nBytes, bool bEncrypt)
{
    if (!pKey || !pIV || (nBytes && (!pIn || !pOut)) || nBytes % BLOCK || nBytes > INT_MAX)
        return false;
    bool ok = false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx && EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, pKey, pIV, bEncrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1) {
        int nOut = 0, nFinal = 0;
        // With padding off, the final step adds no bytes of its own, so the two counts together
        // must equal nBytes.
        ok = EVP_CipherUpdate(ctx, pOut, &nOut, pIn, (int)nBytes) == 1 &&
             EVP_CipherFinal_ex(ctx, pOut + nOut, &nFinal) == 1 && (DWORD)(nOut + nFinal) == nBytes;
    }
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

namespace {
BYTE* CipherBuffer(const void* pData, DWORD* pdwLength, const char* szPassPhrase, bool bEncrypt)
{
    if (!pdwLength || (!pData && *pdwLength))
        return nullptr;
    QWORD len = *pdwLength;
    // Rounds up to whole blocks: 20 gives (20 + 15) & ~15 = 32, 16 stays 16 and 0 stays 0. The
    // 64-bit sum keeps a length near the DWORD limit from wrapping.
    QWORD n = (len + BLOCK - 1) & ~(QWORD)(BLOCK - 1);
    if (n > INT_MAX) // EVP takes int lengths; no table comes near this
        return nullptr;

    BYTE* pResult = (BYTE*)AllocMemory(n);
    BYTE* pWork = (BYTE*)AllocMemory(n);
    if (!pResult || !pWork) {
        FreeMemory(pResult);
        FreeMemory(pWork);
        return nullptr;
    }
    memset(pWork, 0, n);
    if (len)
        memcpy(pWork, pData, len);
    memset(pResult, 0, n);

    CMD5 key(szPassPhrase ? szPassPhrase : "");
    CMD5 iv;
    iv.Update(key.GetDigest(), 16);
    iv.Final();

    bool ok = AesCbc128(key.GetDigest(), iv.GetDigest(), pWork, pResult, (DWORD)n, bEncrypt);
    // One of the two blocks holds the plain text.
    OPENSSL_cleanse(pWork, n);
    FreeMemory(pWork);
    if (!ok) {
        OPENSSL_cleanse(pResult, n);
        FreeMemory(pResult);
        return nullptr;
    }
    *pdwLength = (DWORD)n;
    return pResult;
}
} // namespace

BYTE* EncryptBuffer(const void* pData, DWORD* pdwLength, const char* szPassPhrase)
{
    return CipherBuffer(pData, pdwLength, szPassPhrase, true);
}

BYTE* DecryptBuffer(const void* pData, DWORD* pdwLength, const char* szPassPhrase)
{
    return CipherBuffer(pData, pdwLength, szPassPhrase, false);
}
