/*
 * Serves files through handles, whether the bytes come from a plain file or from an entry of one
 * of two zip archives, and writes files back whole. Opening searches the enabled sources in a
 * fixed order, and loaded contents sit in reference-counted buffers that read handles of the same
 * path share. A write handle gathers data in its own growing buffer, which Flush or Close saves
 * through a temporary file and a rename. The layer keeps handles and buffer records in two lists,
 * and its destructor saves and closes what is still open.
 */
#include "FileLayer.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "Env.h"
#include "Log.h"
#include "MathLib.h"
#include "Memory.h"
#include "StringUtil.h"
#include "Window.h"

namespace fs = std::filesystem;

namespace {
// Start of a write handle created without a capacity; it doubles as it fills.
constexpr DWORD kDefaultWriteCapacity = 0x10000;

// Copies the path with '/' separators; false when it does not fit.
bool NormalisePath(char (&out)[XF_MAX_PATH], const char* szPath)
{
    if (!szPath || !StrFormat(out, sizeof(out), "%s", szPath))
        return false;
    CXFile::ToForwardSlashes(out);
    return true;
}

zip_flags_t LookupFlags(DWORD dwZipFlags)
{
    // Entry names match without regard to case unless the caller asks for an exact match.
    return (dwZipFlags & XF_ZIP_CASE_SENSITIVE) ? 0 : ZIP_FL_NOCASE;
}

void InitHandle(tagXF* h)
{
    *h = tagXF{};
    // Zero is a valid entry index, so "no entry" has to be -1.
    h->iEntry = -1;
}

bool EndsWithNoCase(const char* text, const char* suffix)
{
    size_t n = strlen(text), m = strlen(suffix);
    // The length test comes first because a text shorter than the suffix would make the pointer
    // start before the text.
    return n >= m && StrICmp(text + n - m, suffix) == 0;
}
} // namespace

CXFile::CXFile(const char* szPackage, const char* szDataZip)
    : dwSources(XF_SOURCE_ALL), bMirror(0), szBaseFolder{}, pPackageZip(nullptr), pDataZip(nullptr), dwZipFlags(0)
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, "CXFile::CXFile(%s, %s)", szPackage ? szPackage : "", szDataZip ? szDataZip : "");
    pFile = this;
    pPackageZip = OpenArchive(szPackage);
    pDataZip = OpenArchive(szDataZip);
}

CXFile::~CXFile()
{
    // Free takes the handle off the list, which moves the loop on to the next one. Flush has to
    // come first because Free gives up the buffer holding the unsaved data.
    while (tagXF* h = Handles.pFirst) {
        if (h->bWrite)
            Flush(h);
        Free(h);
    }
    for (tagXFC* c = Buffers.pFirst; c; c = c->pNext)
        FreeMemory(c->pBuffer);
    Buffers.RemoveAll();
    CloseArchive(pPackageZip);
    CloseArchive(pDataZip);
    // Another layer may have put itself into pFile since, and its pointer must stay.
    if (pFile == this)
        pFile = nullptr;
}

struct zip* CXFile::OpenArchive(const char* szPath)
{
    if (!szPath || !szPath[0])
        return nullptr;
    char path[XF_MAX_PATH];
    zip_t* pZip = nullptr;
    if (NormalisePath(path, szPath)) {
        char found[XF_MAX_PATH];
        if (ResolvePathCase(path, found, sizeof(found)) == PATH_FOUND && fs::is_regular_file(found)) {
            int err = 0;
            pZip = zip_open(found, ZIP_RDONLY, &err);
        }
    }
    if (!pZip && pLog)
        pLog->Print(LOG_MESSAGE, "Could NOT open %s!", szPath);
    return pZip;
}

void CXFile::CloseArchive(struct zip*& pZip)
{
    if (!pZip)
        return;
    // Entries already read keep their buffers; the others read nothing from now on.
    for (tagXF* h = Handles.pFirst; h; h = h->pNext)
        if (h->pZip == pZip)
            h->pZip = nullptr;
    // The archives are opened read-only, so discarding closes them with nothing to write back.
    zip_discard(pZip);
    pZip = nullptr;
}

void CXFile::SetBaseFolder(const char* szFolder)
{
    StrCopy(szBaseFolder, szFolder ? szFolder : "");
}

bool CXFile::OpenDataArchive(const char* szPath)
{
    // The old archive is closed before the new one is tried, so after a failure there is no data
    // archive at all.
    CloseArchive(pDataZip);
    pDataZip = OpenArchive(szPath);
    return pDataZip != nullptr;
}

// Fills the handle only once every check has passed, so after a failure the caller can try the
// next source with the same handle. On success the handle owns the open stream.
bool CXFile::LocateLoose(tagXF* h, const char* szFolder, const char* szPath)
{
    char composed[XF_MAX_PATH];
    char found[XF_MAX_PATH];
    if (!StrFormat(composed, sizeof(composed), "%s%s", szFolder, szPath))
        return false;
    if (ResolvePathCase(composed, found, sizeof(found)) != PATH_FOUND)
        return false;
    // fopen would open a folder too; only regular files count.
    std::error_code ec;
    if (!fs::is_regular_file(found, ec))
        return false;
    FILE* f = fopen(found, "rb");
    if (!f)
        return false;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // The size must fit the handle's DWORD, and the stream goes back to its start for the first
    // read.
    if (size < 0 || (uint64_t)size > 0xFFFFFFFFu || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return false;
    }
    h->pStream = f;
    h->pZip = nullptr;
    h->iEntry = -1;
    h->dwSize = (DWORD)size;
    StrCopy(h->szPath, found);
    return true;
}

// Finds an entry from the archive's directory without unpacking it; the contents are extracted
// later by FillBuffer. As with plain files, the handle is untouched on failure.
bool CXFile::LocateEntry(tagXF* h, struct zip* pZip, const char* szName, DWORD dwFlags)
{
    size_t len = strlen(szName);
    // A name that ends in '/' stands for a folder in a zip archive, not for a file.
    if (!pZip || !len || szName[len - 1] == '/')
        return false;
    zip_int64_t index = zip_name_locate(pZip, szName, LookupFlags(dwFlags));
    if (index < 0)
        return false;
    zip_stat_t st;
    if (zip_stat_index(pZip, (zip_uint64_t)index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return false;
    // Refused on its declared size, before a byte is unpacked or a buffer made.
    if (st.size > XF_MAX_ENTRY_SIZE) {
        if (pLog)
            pLog->Print(LOG_MESSAGE, "Archive entry %s: %llu bytes, more than the %llu an entry may have; not read",
                        szName, (unsigned long long)st.size, (unsigned long long)XF_MAX_ENTRY_SIZE);
        return false;
    }
    h->pStream = nullptr;
    h->pZip = pZip;
    h->iEntry = index;
    h->dwSize = (DWORD)st.size;
    StrCopy(h->szPath, szName);
    return true;
}

// Tries the sources in order and stops at the first hit: the path as given, the base folder, the
// local folder, the package, then the data archive. A plain file therefore hides an archive entry
// of the same name.
bool CXFile::Locate(tagXF* h, const char* szPath, DWORD dwFlags)
{
    if (!szPath[0])
        return false;
    if ((dwSources & XF_SOURCE_PATH) && LocateLoose(h, "", szPath))
        return true;
    if ((dwSources & XF_SOURCE_BASE) && LocateLoose(h, szBaseFolder, szPath))
        return true;
    if ((dwSources & XF_SOURCE_LOCAL) && LocateLoose(h, OSEnv.szLocalDir, szPath))
        return true;
    if ((dwSources & XF_SOURCE_PACKAGE) && pPackageZip) {
        char entry[XF_MAX_PATH];
        // Package entries are looked up below "assets/", so "gui/a.dds" is sought as
        // "assets/gui/a.dds". A path that becomes too long is passed over and the search goes on.
        if (StrFormat(entry, sizeof(entry), "assets/%s", szPath) && LocateEntry(h, pPackageZip, entry, dwFlags))
            return true;
    }
    if ((dwSources & XF_SOURCE_DATA) && pDataZip && LocateEntry(h, pDataZip, szPath, dwFlags))
        return true;
    return false;
}

// Records are found by buffer address, so whoever moves a buffer must update its record too, as
// Reserve does.
tagXFC* CXFile::FindRecord(const BYTE* pBuffer)
{
    for (tagXFC* c = Buffers.pFirst; c; c = c->pNext)
        if (c->pBuffer == pBuffer)
            return c;
    return nullptr;
}

// Gives the handle a buffer and tells the caller what is left to do. SHARE_TAKEN means the
// contents are already there, SHARE_NEW means the caller must fill the buffer, and SHARE_FAILED
// means the handle has none.
CXFile::ShareResult CXFile::ShareBuffer(tagXF* h, DWORD dwSize)
{
    // Only another read handle's filled buffer is shared: a write handle's
    // buffer changes and moves as it grows.
    for (tagXF* o = Handles.pFirst; o; o = o->pNext) {
        if (o == h || o->bWrite || !o->pBuffer || StrICmp(o->szPath, h->szPath) != 0)
            continue;
        tagXFC* c = FindRecord(o->pBuffer);
        if (!c)
            continue;
        ++c->dwRefs;
        h->pBuffer = c->pBuffer;
        h->dwCapacity = c->dwSize;
        return SHARE_TAKEN;
    }
    return NewBuffer(h, dwSize) ? SHARE_NEW : SHARE_FAILED;
}

// Makes a buffer together with its record and attaches it to the handle, which holds the first
// reference. The contents are not filled in here.
bool CXFile::NewBuffer(tagXF* h, DWORD dwSize)
{
    BYTE* pBuffer = (BYTE*)AllocMemory(dwSize);
    tagXFC* c = pBuffer ? new tagXFC{} : nullptr;
    if (!c) {
        FreeMemory(pBuffer);
        return false;
    }
    c->pBuffer = pBuffer;
    c->dwSize = dwSize;
    c->dwRefs = 1;
    Buffers.AddTail(c);
    h->pBuffer = pBuffer;
    h->dwCapacity = dwSize;
    return true;
}

void CXFile::ReleaseBuffer(tagXF* h)
{
    if (!h->pBuffer)
        return;
    tagXFC* c = FindRecord(h->pBuffer);
    // With two handles on one buffer, the first release lowers the count from 2 to 1 and keeps the
    // memory; the second reaches 0 and frees it.
    if (c && --c->dwRefs == 0) {
        FreeMemory(c->pBuffer);
        Buffers.Remove(c);
    }
    h->pBuffer = nullptr;
    h->dwCapacity = 0;
}

// Reads the whole file or entry into the handle's buffer and succeeds only when every byte
// arrived. The buffer must already hold at least dwSize bytes.
bool CXFile::FillBuffer(tagXF* h)
{
    if (h->pStream) {
        return fseek(h->pStream, 0, SEEK_SET) == 0 && fread(h->pBuffer, 1, h->dwSize, h->pStream) == h->dwSize;
    }
    if (!h->pZip || h->iEntry < 0)
        return false;
    zip_file_t* zf = zip_fopen_index(h->pZip, (zip_uint64_t)h->iEntry, 0);
    if (!zf)
        return false;
    DWORD done = 0;
    // One zip_fread call may deliver fewer bytes than asked for, so it is repeated until the entry
    // is complete or the read stops.
    while (done < h->dwSize) {
        zip_int64_t n = zip_fread(zf, h->pBuffer + done, h->dwSize - done);
        if (n <= 0)
            break;
        done += (DWORD)n;
    }
    // libzip checks the CRC once the data has been read to its end.
    BYTE extra;
    bool bOk = done == h->dwSize && zip_fread(zf, &extra, 1) == 0;
    zip_fclose(zf);
    return bOk;
}

// Closes the stream, drops the buffer reference and unlinks the handle. It saves nothing, so a
// write handle has to be flushed beforehand if its data matters.
void CXFile::Free(tagXF* h)
{
    if (h->pStream)
        fclose(h->pStream);
    h->pStream = nullptr;
    ReleaseBuffer(h);
    Handles.Remove(h);
}

// Returns a read handle, or null when no source has the path or its contents cannot be read. With
// bLoad the contents are brought into a buffer now; otherwise a plain file is read from its stream
// and an archive entry is unpacked on the first Read.
tagXF* CXFile::Open(const char* szPath, DWORD bLoad)
{
    char path[XF_MAX_PATH];
    if (!NormalisePath(path, szPath))
        return nullptr;
    tagXF* h = new tagXF;
    if (!h)
        return nullptr;
    InitHandle(h);
    Handles.AddTail(h);
    if (!Locate(h, path, dwZipFlags)) {
        Handles.Remove(h);
        return nullptr;
    }
    if (bLoad) {
        ShareResult r = ShareBuffer(h, h->dwSize);
        // Without a buffer the handle still reads: a plain file from its
        // stream, an entry by trying the buffer again.
        if (r == SHARE_NEW && !FillBuffer(h)) {
            if (pLog)
                pLog->Print(LOG_MESSAGE, "Could NOT read %s!", h->szPath);
            Free(h);
            return nullptr;
        }
    }
    if (bMirror)
        MirrorFile(h->szPath);
    return h;
}

void CXFile::MirrorFile(const char* szName)
{
    // The copy stays inside "Mirror/": no root, no way up.
    while (*szName == '/')
        ++szName;
    // The added slashes let one search find ".." in any position: "../a" becomes "/../a/" and
    // "a/.." becomes "/a/../", while "a..b" passes. They are also why the array has two extra
    // characters.
    char probe[XF_MAX_PATH + 2];
    StrFormat(probe, sizeof(probe), "/%s/", szName);
    if (strstr(probe, "/../"))
        return;

    char source[XF_MAX_PATH];
    char target[XF_MAX_PATH];
    if (!StrFormat(source, sizeof(source), "%s", szName) || !StrFormat(target, sizeof(target), "Mirror/%s", szName))
        return;
    DWORD bSaved = bMirror;
    // Copy opens the source through Open, which would mirror the file again and never end if the
    // switch stayed on.
    bMirror = 0;
    if (CreateDirectoryPath(target))
        Copy(source, target);
    const char* sibling = EndsWithNoCase(source, ".dds") ? ".pvr" : EndsWithNoCase(source, ".pvr") ? ".dds" : nullptr;
    if (sibling) {
        // Both suffixes have four characters, and five are copied to include the terminator:
        // "gui/a.dds" becomes "gui/a.pvr". The target ends in the same name, so it is changed in
        // the same way.
        size_t n = strlen(source) - 4;
        memcpy(source + n, sibling, 5);
        memcpy(target + strlen(target) - 4, sibling, 5);
        Copy(source, target); // a missing sibling is simply not copied
    }
    bMirror = bSaved;
}

// Copies from the current position and moves it on by the number of bytes returned. The result is
// 0 at the end of the file as well as on failure.
DWORD CXFile::Read(tagXF* h, void* pDest, DWORD dwLength)
{
    if (!h || !pDest || !dwLength)
        return 0;
    if (!h->pBuffer && h->pZip && h->iEntry >= 0) {
        // Entries are extracted whole on their first read.
        ShareResult r = ShareBuffer(h, h->dwSize);
        if (r == SHARE_FAILED)
            return 0;
        if (r == SHARE_NEW && !FillBuffer(h)) {
            // A half-filled buffer must not stay attached, or later reads and other handles would
            // take it for the real contents. Without it, the next Read tries the extraction again.
            ReleaseBuffer(h);
            return 0;
        }
    }
    if (h->pBuffer) {
        // A shared buffer was made by another handle, whose file may have had a different size, so
        // both limits apply.
        DWORD avail = std::min(h->dwSize, h->dwCapacity);
        if (h->dwPos >= avail)
            return 0;
        // With 100 bytes available and the position at 90, a request for 32 copies 10.
        DWORD n = std::min(dwLength, avail - h->dwPos);
        memcpy(pDest, h->pBuffer + h->dwPos, n);
        h->dwPos += n;
        return n;
    }
    if (h->pStream) {
        // The handle's own position decides where to read, so the stream is moved there before
        // each read.
        if (h->dwPos >= h->dwSize || fseek(h->pStream, (long)h->dwPos, SEEK_SET) != 0)
            return 0;
        DWORD n = (DWORD)fread(pDest, 1, std::min(dwLength, h->dwSize - h->dwPos), h->pStream);
        h->dwPos += n;
        return n;
    }
    return 0;
}

// Makes sure a write handle's buffer holds at least qwNeeded bytes. On failure the old buffer, its
// contents and its capacity remain.
bool CXFile::Reserve(tagXF* h, uint64_t qwNeeded)
{
    if (qwNeeded <= h->dwCapacity)
        return true;
    if (qwNeeded > 0xFFFFFFFFu)
        return false;
    // Doubling keeps many small writes from reallocating each time: a capacity of 0x10000 with
    // 0x10001 needed grows to 0x20000. The next line holds the result within a DWORD.
    uint64_t qwCapacity = std::max<uint64_t>(qwNeeded, (uint64_t)h->dwCapacity * 2);
    qwCapacity = std::min<uint64_t>(qwCapacity, 0xFFFFFFFFu);
    // The record has to be looked up before the reallocation, while the old address still
    // identifies it.
    tagXFC* c = FindRecord(h->pBuffer);
    BYTE* pGrown = (BYTE*)ReallocMemory(h->pBuffer, (size_t)qwCapacity);
    if (!pGrown)
        return false;
    h->pBuffer = pGrown;
    h->dwCapacity = (DWORD)qwCapacity;
    // Without this update ReleaseBuffer would no longer find the record and the moved buffer would
    // not be freed.
    if (c) {
        c->pBuffer = pGrown;
        c->dwSize = h->dwCapacity;
    }
    return true;
}

// Moves the position and returns the new one. A whence of 1 counts from the current position, 2
// from the end, and other values from the start. Read handles stay between 0 and the file size,
// while write handles may go past the end and so lengthen the file.
DWORD CXFile::Seek(tagXF* h, int64_t iOffset, int iWhence)
{
    if (!h)
        return 0;
    int64_t iBase = iWhence == 1 ? h->dwPos : iWhence == 2 ? h->dwSize : 0;
    int64_t iPos;
    // A sum that overflows is held at the nearest end of the range and then limited like any other
    // position.
    if (__builtin_add_overflow(iBase, iOffset, &iPos))
        iPos = iOffset < 0 ? 0 : INT64_MAX;
    iPos = std::max<int64_t>(iPos, 0);
    if (!h->bWrite) {
        h->dwPos = (DWORD)std::min<int64_t>(iPos, h->dwSize);
        return h->dwPos;
    }
    // A write handle never lets its size pass the buffer it really has.
    if (!Reserve(h, (uint64_t)iPos))
        iPos = h->dwCapacity;
    h->dwPos = (DWORD)iPos;
    // The gap is zeroed because the buffer's unused part has no defined contents. With a size of
    // 10, a seek to 14 clears bytes 10 to 13 and makes the size 14.
    if (h->dwPos > h->dwSize) {
        memset(h->pBuffer + h->dwSize, 0, h->dwPos - h->dwSize);
        h->dwSize = h->dwPos;
        h->bFlushed = 0;
    }
    return h->dwPos;
}

// Returns a write handle that starts with an empty buffer. The disk is not touched until Flush or
// Close, so a bad folder shows up only then.
tagXF* CXFile::Create(const char* szPath, DWORD dwCapacity)
{
    char path[XF_MAX_PATH];
    if (!NormalisePath(path, szPath) || !path[0])
        return nullptr;
    tagXF* h = new tagXF;
    if (!h)
        return nullptr;
    InitHandle(h);
    h->bWrite = 1;
    StrCopy(h->szPath, path);
    Handles.AddTail(h);
    // Never another handle's buffer: this one is written to and may move.
    if (!NewBuffer(h, dwCapacity ? dwCapacity : kDefaultWriteCapacity)) {
        Handles.Remove(h);
        if (pLog)
            pLog->Print(LOG_ERROR, "Could NOT write %s!", path);
        return nullptr;
    }
    return h;
}

// Stores all of the data at the current position or none of it, growing the buffer when needed,
// and marks the handle as unsaved.
DWORD CXFile::Write(tagXF* h, const void* pData, DWORD dwLength)
{
    if (!h || !h->bWrite || !pData || !dwLength)
        return 0;
    // The sum is made in 64 bits, so a position near the DWORD limit is refused by Reserve instead
    // of wrapping to a small number.
    if (!Reserve(h, (uint64_t)h->dwPos + dwLength)) {
        if (pLog)
            pLog->Print(LOG_ERROR, "Could NOT write %s!", h->szPath);
        return 0;
    }
    memcpy(h->pBuffer + h->dwPos, pData, dwLength);
    h->dwPos += dwLength;
    // Overwriting inside the file keeps its size: 30 bytes written at position 20 of 100 leave it
    // at 100.
    h->dwSize = std::max(h->dwSize, h->dwPos);
    h->bFlushed = 0;
    return dwLength;
}

// Saves the whole buffer under the handle's path and returns its size. The result 0 therefore
// stands for a failure as well as for an empty file.
DWORD CXFile::Flush(tagXF* h)
{
    if (!h || !h->bWrite)
        return 0;
    // Nothing has changed since the last save, so the file is not written again.
    if (h->bFlushed)
        return h->dwSize;
    // The file's own folder is made when missing (its parents are not).
    char folder[XF_MAX_PATH];
    StrCopy(folder, h->szPath);
    if (char* slash = strrchr(folder, '/')) {
        // Cuts the name off behind the last slash, leaving just the folder: "save/a.dat" becomes
        // "save/".
        slash[1] = 0;
        char found[XF_MAX_PATH];
        if (ResolvePathCase(folder, found, sizeof(found)) == PATH_MISSING) {
            std::error_code ec;
            if (fs::create_directory(found, ec))
                FlushPathCache();
        }
    }
    if (!WriteWholeFile(h->szPath, h->pBuffer, h->dwSize))
        return 0;
    // Set only after a successful save, so a failed one is tried again by the next Flush or by
    // Close.
    h->bFlushed = 1;
    return h->dwSize;
}

void CXFile::Close(tagXF* h, DWORD bNoFlush)
{
    if (!h)
        return;
    // The pointer is only compared with the list here, and the handle's members are read once it
    // has been found there.
    tagXF* o = Handles.pFirst;
    while (o && o != h)
        o = o->pNext;
    if (!o)
        return; // not an open handle of this layer
    if (h->bWrite && !bNoFlush)
        Flush(h);
    Free(h);
}

// Reads a whole file into a new block, which the caller releases with FreeMemory. An empty file
// gives null and length 0, just like a missing one.
void* CXFile::Load(const char* szPath, DWORD* pdwLength)
{
    if (pdwLength)
        *pdwLength = 0;
    // Opened without loading so that a plain file goes straight from its stream into the caller's
    // block, with no buffer in between.
    tagXF* h = Open(szPath, 0);
    if (!h)
        return nullptr;
    DWORD dwSize = h->dwSize;
    void* pBlock = dwSize ? AllocMemory(dwSize) : nullptr;
    if (pBlock && Read(h, pBlock, dwSize) != dwSize) {
        FreeMemory(pBlock);
        pBlock = nullptr;
    }
    Close(h, 1);
    if (pBlock && pdwLength)
        *pdwLength = dwSize;
    return pBlock;
}

bool CXFile::LoadInto(const char* szPath, void* pBuffer, DWORD dwCapacity, DWORD* pdwLength)
{
    if (pdwLength)
        *pdwLength = 0;
    tagXF* h = Open(szPath, 0);
    if (!h)
        return false;
    DWORD dwSize = h->dwSize;
    // A file larger than the capacity is refused, not cut short. An empty file succeeds even with
    // a null buffer.
    bool bOk = dwSize <= dwCapacity && (dwSize == 0 || (pBuffer && Read(h, pBuffer, dwSize) == dwSize));
    Close(h, 1);
    if (bOk && pdwLength)
        *pdwLength = dwSize;
    return bOk;
}

// Takes the size found while opening, so an archive entry is not unpacked for it. Missing and
// empty files both give 0.
DWORD CXFile::GetFileSize(const char* szPath)
{
    tagXF* h = Open(szPath, 0);
    if (!h)
        return 0;
    DWORD dwSize = h->dwSize;
    Close(h, 1);
    return dwSize;
}

// Reports the archive's details of an entry. It fails when the search finds a plain file first,
// since that has no such details, and pStat is then left cleared.
bool CXFile::Stat(const char* szPath, tagXFSTAT* pStat, bool bCaseSensitive)
{
    if (!pStat)
        return false;
    *pStat = tagXFSTAT{};
    char path[XF_MAX_PATH];
    if (!NormalisePath(path, szPath))
        return false;
    // The probe lives on the stack and never joins the handle list, so a stream opened for it has
    // to be closed here.
    tagXF probe;
    InitHandle(&probe);
    if (!Locate(&probe, path, dwZipFlags | (bCaseSensitive ? XF_ZIP_CASE_SENSITIVE : 0)))
        return false;
    if (probe.pStream) {
        fclose(probe.pStream);
        return false;
    }
    zip_stat_t st;
    if (zip_stat_index(probe.pZip, (zip_uint64_t)probe.iEntry, 0, &st) != 0)
        return false;
    pStat->qwSize = st.size;
    pStat->qwCompSize = st.comp_size;
    pStat->dwCrc32 = st.crc;
    pStat->wMethod = st.comp_method;
    pStat->iTime = (int64_t)st.mtime;
    StrCopy(pStat->szName, st.name ? st.name : probe.szPath);
    return true;
}

bool CXFile::Copy(const char* szSource, const char* szTarget)
{
    tagXF* h = Open(szSource, 1);
    if (!h)
        return false;
    // Open can succeed without a buffer when memory is short, so the contents are checked before
    // they are written.
    bool bOk = h->pBuffer && h->dwCapacity >= h->dwSize && WriteWholeFile(szTarget, h->pBuffer, h->dwSize);
    Close(h, 1);
    return bOk;
}

namespace {
const char kTempMark[] = ".~tmp";

// Removes what killed saves of this target left: "<name>.~tmp" of older
// builds and "<name>.~tmp.<process>.<n>" of processes no longer running.
void RemoveStaleTemps(const char* szTarget)
{
    std::error_code ec;
    std::filesystem::path target(szTarget);
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // For "a.dat" the prefix is "a.dat.~tmp", and a name such as "a.dat.~tmp.812.3" belongs to
    // process 812.
    const std::string prefix = target.filename().string() + kTempMark;
    const DWORD self = GetProcessNumber();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool stale = name.size() == prefix.size();
        if (!stale && name[prefix.size()] == '.') {
            char* rest = nullptr;
            unsigned long process = strtoul(name.c_str() + prefix.size() + 1, &rest, 10);
            // This process's own files are kept because another thread may still be writing one. A
            // name without a second dot after the number does not fit the pattern and is kept too.
            stale = rest && *rest == '.' && process != self && !IsProcessRunning((DWORD)process);
        }
        if (stale)
            std::filesystem::remove(it->path(), ec);
    }
}
} // namespace

// Saves a block so that the path holds either the old file or the complete new one. The data goes
// to a temporary file in the target's folder, is forced to disk and then renamed over the target.
// Any failing step removes the temporary file and returns false.
bool CXFile::WriteWholeFile(const char* szPath, const void* pBuffer, DWORD dwLength)
{
    // Each write has its own temporary name: concurrent saves of one path,
    // from threads or processes, end as one whole file or the other.
    static std::atomic<DWORD> s_dwWrites{0};
    char path[XF_MAX_PATH];
    char target[XF_MAX_PATH];
    // The mark, two dots, two numbers of up to ten digits and the terminator need 5 + 2 + 20 + 1 =
    // 28 characters, so 32 are enough.
    char temp[XF_MAX_PATH + 32];
    // A target that does not exist yet is accepted; only a path that is too long is refused.
    bool bOk = (pBuffer || !dwLength) && NormalisePath(path, szPath) && path[0] &&
               ResolvePathCase(path, target, sizeof(target)) != PATH_TOO_LONG &&
               StrFormat(temp, sizeof(temp), "%s%s.%u.%u", target, kTempMark, (unsigned)GetProcessNumber(),
                         (unsigned)++s_dwWrites);
    if (bOk) {
        FILE* f = fopen(temp, "wb");
        bOk = f != nullptr;
        if (f) {
            bOk = !dwLength || fwrite(pBuffer, 1, dwLength, f) == dwLength;
            // On the disk before it replaces the old file, which a power cut
            // could otherwise leave empty.
            bOk = bOk && SyncFileToDisk(f);
            // fclose stands on the left so that the file is closed even after an earlier failure.
            // Its result counts because closing may still write buffered data.
            bOk = fclose(f) == 0 && bOk;
            // Until the rename the old file stays as it was.
            bOk = bOk && std::rename(temp, target) == 0;
            if (!bOk) {
                std::remove(temp);
            } else {
                // The rename is an entry in the folder, so the folder is synced as well. A target
                // without a slash lies in the current folder, hence ".".
                std::string folder(target);
                size_t slash = folder.rfind('/');
                SyncFolderToDisk(slash == std::string::npos ? "." : folder.substr(0, slash + 1).c_str());
                RemoveStaleTemps(target);
            }
            FlushPathCache();
        }
    }
    if (!bOk && pLog)
        pLog->Print(LOG_ERROR, "Could NOT write %s!", szPath ? szPath : "");
    return bOk;
}

DWORD GetHandlePosition(tagXF* h)
{
    return h ? h->dwPos : 0;
}

DWORD TellFile(tagXF* h)
{
    return GetHandlePosition(h);
}

DWORD GetHandleSize(tagXF* h)
{
    return h ? h->dwSize : 0;
}

// Opens without loading, so the same sources count as for any other read, archives included.
bool FileExists(const char* szPath)
{
    if (!pFile)
        return false;
    tagXF* h = pFile->Open(szPath, 0);
    if (!h)
        return false;
    pFile->Close(h, 1);
    return true;
}

// Unsaved data of a write handle is flushed on the way.
void CloseFile(tagXF* h)
{
    if (pFile)
        pFile->Close(h, 0);
}

tagXF* OpenFontStream(const char* szPath, const char* szMode)
{
    // Fonts are only read, so a mode without 'r' is refused.
    if (!pFile || !szMode || !strchr(szMode, 'r'))
        return nullptr;
    return pFile->Open(szPath, 1);
}

size_t ReadFontStream(void* pBuffer, size_t size, size_t count, tagXF* h)
{
    if (!pFile || !size || !count)
        return 0;
    size_t total;
    // A product that overflows or exceeds a DWORD is held at the largest DWORD; Read then limits
    // it to what is left in the file.
    if (__builtin_mul_overflow(size, count, &total) || total > 0xFFFFFFFFu)
        total = 0xFFFFFFFFu;
    return pFile->Read(h, pBuffer, (DWORD)total);
}

// Builds a name from the local time and four random numbers, so that names made within the same
// second still differ with high likelihood.
void MakeUniqueName(char* szOut, size_t cap)
{
    if (!szOut || !cap)
        return;
    std::time_t now = std::time(nullptr);
    // Cleared first so that the fields are defined even when localtime fails; the name then starts
    // with "19000100000000".
    std::tm tm{};
    if (const std::tm* local = std::localtime(&now))
        tm = *local;
    int r[4];
    for (int& v : r)
        v = RandomInt();
    StrFormat(szOut, cap, "%04d%02d%02d%02d%02d%02d__%04x%04x%04x%04x", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
              tm.tm_hour, tm.tm_min, tm.tm_sec, r[0], r[1], r[2], r[3]);
}
