#pragma once
// A snapshot of the process's memory map (/proc/self/maps) and of the ELF
// modules mapped in it, taken without allocation so a crash handler can use it.
#include <cstddef>

#include "Types.h"

enum : DWORD {
    MAP_READ = 1,
    MAP_WRITE = 2,
    MAP_EXEC = 4,
};

struct tagMAPPING {
    QWORD qwStart, qwEnd; // [start, end)
    QWORD qwOffset;       // file offset of the start
    DWORD dwPerms;        // MAP_* bits
    const char* szPath;   // empty for anonymous memory
};

struct tagMODULE {
    QWORD qwBase;  // where the file's first page is mapped
    QWORD qwSize;  // up to the end of its last mapping
    QWORD qwBias;  // run-time address minus the file's virtual address
    const char* szPath;
    BYTE BuildId[64];
    DWORD nBuildId; // 0 when the file has no build-id note
};

class CProcessMaps {
public:
    enum { MAX_TEXT = 512 * 1024, MAX_MAPPINGS = 8192, MAX_MODULES = 1024 };

    // Takes the snapshot again; false when the map cannot be read.
    bool Read();

    const char* Text() const { return m_szText; }
    size_t TextSize() const { return m_nText; }

    int MappingCount() const { return m_nMappings; }
    const tagMAPPING& Mapping(int i) const { return m_Mappings[i]; }
    // The mapping holding the address, or null.
    const tagMAPPING* FindMapping(QWORD qwAddress) const;
    // True when [address, address + size) lies in readable mappings.
    bool IsReadable(QWORD qwAddress, QWORD qwSize) const;

    int ModuleCount() const { return m_nModules; }
    const tagMODULE& Module(int i) const { return m_Modules[i]; }
    const tagMODULE* FindModule(QWORD qwAddress) const;

private:
    void ParseLine(char* pLine);
    void CollectModules();
    void ReadElfInfo(tagMODULE& m) const;

    char m_szText[MAX_TEXT];
    size_t m_nText = 0;
    tagMAPPING m_Mappings[MAX_MAPPINGS];
    int m_nMappings = 0;
    tagMODULE m_Modules[MAX_MODULES];
    int m_nModules = 0;
    // The text is cut into lines in this copy, so the raw text stays whole.
    char m_szLines[MAX_TEXT];
};

// The one snapshot that crash reports use (static storage, not thread-safe).
CProcessMaps& CrashProcessMaps();

// The last component of a path.
const char* PathBaseName(const char* szPath);
