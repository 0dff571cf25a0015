#pragma once
// The file layer (pFile): every read of the data tree goes through here, from
// loose files in several folders or from the entries of two zip archives, and
// whole-file buffers are shared between handles of the same name. Write
// handles collect their data in memory until they are flushed or closed.
#include <cstdio>

#include "LinkList.h"
#include "Types.h"

struct zip; // libzip's archive

// Sources CXFile::Open tries, in this order.
enum : DWORD {
    XF_SOURCE_PATH = 1,    // the path itself
    XF_SOURCE_BASE = 2,    // base folder + path
    XF_SOURCE_LOCAL = 4,   // OSEnv.szLocalDir + path
    XF_SOURCE_PACKAGE = 8, // package archive entry "assets/" + path
    XF_SOURCE_DATA = 16,   // data archive entry named by the path
    XF_SOURCE_ALL = 31,
};

// Zip look-up flag: match entry names with their letter case.
constexpr DWORD XF_ZIP_CASE_SENSITIVE = 0x100;

// Every path the layer handles fits this buffer with its terminator.
constexpr size_t XF_MAX_PATH = 260;
// Largest archive entry the layer unpacks: far above any data the engine
// uses, far below what a small archive can claim to unpack to.
constexpr uint64_t XF_MAX_ENTRY_SIZE = 256u << 20;

// An open handle.
struct tagXF {
    FILE* pStream;      // plain file; null for a zip entry and a write handle
    int64_t iEntry;     // zip entry index, -1 when none
    struct zip* pZip;   // archive of the entry, null for a plain file
    DWORD dwSize;
    DWORD dwPos;
    DWORD bWrite;
    DWORD bFlushed;     // the buffer has reached the disk and nothing was written since
    BYTE* pBuffer;      // shared whole-file buffer, null until loaded
    DWORD dwCapacity;   // bytes the buffer holds (a read handle never reads past them)
    char szPath[XF_MAX_PATH]; // the name under which the file was found, '/' separators
    tagXF* pPrev;
    tagXF* pNext;
};

// A shared whole-file buffer.
struct tagXFC {
    BYTE* pBuffer;
    DWORD dwSize;
    DWORD dwRefs;
    DWORD dwReserved;
    tagXFC* pPrev;
    tagXFC* pNext;
};

// What CXFile::Stat reports of an archive entry.
struct tagXFSTAT {
    QWORD qwSize;       // uncompressed
    QWORD qwCompSize;
    DWORD dwCrc32;
    WORD wMethod;
    WORD wReserved;
    int64_t iTime;      // modification time, seconds since 1970
    char szName[256];
};
static_assert(sizeof(tagXFSTAT) == 288);

class CXFile {
public:
    // Becomes pFile; opens each archive whose path is not empty.
    CXFile(const char* szPackage, const char* szDataZip);
    // Flushes every open write handle and frees every handle and buffer.
    ~CXFile();

    void SetBaseFolder(const char* szFolder);
    const char* GetBaseFolder() const { return szBaseFolder; }
    bool HasDataArchive() const { return pDataZip != nullptr; }
    // Replaces the data archive; an empty path only closes it. Returns whether one is open.
    bool OpenDataArchive(const char* szPath);

    // A read handle or null; bLoad reads the whole file into a shared buffer at once.
    tagXF* Open(const char* szPath, DWORD bLoad = 0);
    DWORD Read(tagXF* h, void* pDest, DWORD dwLength);
    // whence: 0 from the start, 1 from the position, 2 from the end. Returns the new position.
    DWORD Seek(tagXF* h, int64_t iOffset, int iWhence);
    // A write handle or null; capacity 0 picks a small start that grows as needed.
    tagXF* Create(const char* szPath, DWORD dwCapacity = 0);
    DWORD Write(tagXF* h, const void* pData, DWORD dwLength);
    // Bytes written to disk (0 when the file could not be written).
    DWORD Flush(tagXF* h);
    void Close(tagXF* h, DWORD bNoFlush = 0);

    // The whole file in a new AllocMemory block for the caller to free; null
    // (length 0) when missing, empty or unreadable.
    void* Load(const char* szPath, DWORD* pdwLength);
    // The whole file into a caller buffer of dwCapacity bytes; false when it does not fit.
    bool LoadInto(const char* szPath, void* pBuffer, DWORD dwCapacity, DWORD* pdwLength);
    DWORD GetFileSize(const char* szPath);
    // True for a path found in an archive (plain files and missing paths give false).
    bool Stat(const char* szPath, tagXFSTAT* pStat, bool bCaseSensitive = false);
    // Loads the source through Open and writes it to the plain target path.
    bool Copy(const char* szSource, const char* szTarget);
    // Replaces the file through a temporary file in the same folder, so an
    // interrupted write leaves the old file intact.
    bool WriteWholeFile(const char* szPath, const void* pBuffer, DWORD dwLength);

    // Rewrite the separators in place; return the length.
    static size_t ToForwardSlashes(char* szPath);
    static size_t ToBackSlashes(char* szPath);

    DWORD dwSources;
    DWORD bMirror;
    char szBaseFolder[XF_MAX_PATH];
    struct zip* pPackageZip;
    struct zip* pDataZip;
    DWORD dwZipFlags;
    CLL<tagXF> Handles;
    CLL<tagXFC> Buffers;

    CXFile(const CXFile&) = delete;
    CXFile& operator=(const CXFile&) = delete;

private:
    enum ShareResult { SHARE_FAILED, SHARE_TAKEN, SHARE_NEW };
    bool Locate(tagXF* h, const char* szPath, DWORD dwZipFlags);
    bool LocateLoose(tagXF* h, const char* szFolder, const char* szPath);
    bool LocateEntry(tagXF* h, struct zip* pZip, const char* szName, DWORD dwZipFlags);
    ShareResult ShareBuffer(tagXF* h, DWORD dwSize);
    // A whole-file buffer of its own for h; false when it cannot be allocated.
    bool NewBuffer(tagXF* h, DWORD dwSize);
    bool FillBuffer(tagXF* h);
    void ReleaseBuffer(tagXF* h);
    tagXFC* FindRecord(const BYTE* pBuffer);
    bool Reserve(tagXF* h, uint64_t qwNeeded);
    void MirrorFile(const char* szName);
    void Free(tagXF* h);
    struct zip* OpenArchive(const char* szPath);
    void CloseArchive(struct zip*& pZip);
};

// Handle position and size; 0 for a null handle.
DWORD GetHandlePosition(tagXF* h);
DWORD TellFile(tagXF* h);
DWORD GetHandleSize(tagXF* h);
// True when the path is found by CXFile::Open.
bool FileExists(const char* szPath);
// Closes with a flush (the font streams' close).
void CloseFile(tagXF* h);

// Font streams: only a mode containing 'r' opens, always loaded whole.
tagXF* OpenFontStream(const char* szPath, const char* szMode);
// Reads size x count bytes; returns the bytes read.
size_t ReadFontStream(void* pBuffer, size_t size, size_t count, tagXF* h);

// Creates every folder along the path up to its last separator; an existing
// folder counts as made. False at the first folder that cannot be made.
bool CreateDirectoryPath(const char* szPath);

// The spelling on disk of a loose path whose letter case may differ from the
// names there, as on a case-insensitive file system.
enum PathCase {
    PATH_TOO_LONG = -1, // the result does not fit (szOut is emptied)
    PATH_MISSING = 0,   // szOut holds the path with its existing leading part respelt
    PATH_FOUND = 1,     // szOut names an existing entry
};
PathCase ResolvePathCase(const char* szPath, char* szOut, size_t cap);
// Forgets the cached folder listings (the layer does it after its own writes).
void FlushPathCache();

// Local time as "YYYYMMDDhhmmss__" followed by four "%04x" groups of the
// engine random generator: 32 characters (names screenshots).
constexpr size_t XF_UNIQUE_NAME_LENGTH = 32;
void MakeUniqueName(char* szOut, size_t cap);
template <size_t N> inline void MakeUniqueName(char (&szOut)[N]) { MakeUniqueName(szOut, N); }
