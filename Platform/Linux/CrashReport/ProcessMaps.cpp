/*
 * Reads the process's own memory map and derives from it the loaded ELF modules, for the crash
 * report to look up addresses in. Read parses the map text line by line into m_Mappings;
 * CollectModules then picks out the files that start with an ELF header, and ReadElfInfo adds load
 * bias and build id from the headers in memory. The lookups search what the last Read stored, so
 * they find nothing before it and do not see mappings made later.
 */
#include "ProcessMaps.h"

#include <cstring>
#include <elf.h>

#include "SignalSafe.h"

namespace {
CProcessMaps s_CrashMaps;

const char* SkipSpaces(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

const char* SkipField(const char* p)
{
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    return SkipSpaces(p);
}

bool SamePath(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}
} // namespace

CProcessMaps& CrashProcessMaps()
{
    return s_CrashMaps;
}

// Returns a pointer into szPath, not a copy: "/usr/lib/libc.so.6" gives "libc.so.6". Text without
// a slash comes back whole, and null gives an empty string.
const char* PathBaseName(const char* szPath)
{
    if (!szPath)
        return "";
    const char* slash = std::strrchr(szPath, '/');
    return slash ? slash + 1 : szPath;
}

bool CProcessMaps::Read()
{
    // Reset before the file is read, so a failed read leaves empty lists and not those of an
    // earlier call.
    m_nMappings = 0;
    m_nModules = 0;
    long n = SafeReadFile("/proc/self/maps", m_szText, sizeof(m_szText));
    if (n < 0) {
        m_nText = 0;
        return false;
    }
    m_nText = (size_t)n;
    // Parsing puts zeros over the newlines, so it works on a copy and m_szText keeps the text as
    // read. The extra byte is the terminating zero that ends the loop.
    std::memcpy(m_szLines, m_szText, m_nText + 1);
    for (char* line = m_szLines; *line && m_nMappings < MAX_MAPPINGS;) {
        char* end = std::strchr(line, '\n');
        if (end)
            *end = 0;
        ParseLine(line);
        if (!end)
            break;
        line = end + 1;
    }
    CollectModules();
    return true;
}

// "start-end perms offset dev inode [path]"
void CProcessMaps::ParseLine(char* pLine)
{
    const char* p = pLine;
    tagMAPPING m = {};
    m.qwStart = ParseHex(p);
    if (*p++ != '-')
        return;
    m.qwEnd = ParseHex(p);
    p = SkipSpaces(p);
    if (p[0] == 'r')
        m.dwPerms |= MAP_READ;
    if (p[0] && p[1] == 'w')
        m.dwPerms |= MAP_WRITE;
    if (p[0] && p[1] && p[2] == 'x')
        m.dwPerms |= MAP_EXEC;
    p = SkipField(p);
    m.qwOffset = ParseHex(p);
    p = SkipSpaces(p);
    p = SkipField(p); // device
    p = SkipField(p); // inode
    m.szPath = p;     // the rest of the line, spaces and all
    // Read's loop has checked that there is room for one more. The stored path points into
    // m_szLines and holds until the next Read.
    if (m.qwEnd > m.qwStart)
        m_Mappings[m_nMappings++] = m;
}

void CProcessMaps::CollectModules()
{
    for (int i = 0; i < m_nMappings && m_nModules < MAX_MODULES; ++i) {
        const tagMAPPING& first = m_Mappings[i];
        // Names such as [heap] or [stack] do not start with a slash. The read permission is tested
        // before the memcmp below touches the memory.
        if (first.qwOffset != 0 || first.szPath[0] != '/' || !(first.dwPerms & MAP_READ))
            continue;
        if (first.qwEnd - first.qwStart < sizeof(Elf64_Ehdr) || std::memcmp((const void*)first.qwStart, ELFMAG, SELFMAG))
            continue;
        tagMODULE& m = m_Modules[m_nModules];
        m = {};
        m.qwBase = first.qwStart;
        m.szPath = first.szPath;
        QWORD end = first.qwEnd;
        // The file's further mappings follow, up to a second load of the same file.
        for (int j = i + 1; j < m_nMappings; ++j) {
            const tagMAPPING& next = m_Mappings[j];
            if (!SamePath(next.szPath, first.szPath))
                continue;
            if (next.qwOffset == 0)
                break;
            if (next.qwEnd > end)
                end = next.qwEnd;
        }
        // Spans gaps and mappings of other names too: a file mapped at 0x1000-0x2000 and
        // 0x3000-0x5000 has the size 0x4000.
        m.qwSize = end - m.qwBase;
        ReadElfInfo(m);
        ++m_nModules;
    }
}

// Relies on CollectModules having checked that the ELF header is readable. The bias is what to add
// to a file's virtual address: a base of 0x400000 with a first load at the same p_vaddr and offset
// 0 gives 0, while a p_vaddr of 0 gives the base itself. If the headers cannot be used, the bias
// stays the base.
void CProcessMaps::ReadElfInfo(tagMODULE& m) const
{
    m.qwBias = m.qwBase;
    const Elf64_Ehdr* eh = (const Elf64_Ehdr*)m.qwBase;
    if (eh->e_ident[EI_CLASS] != ELFCLASS64 || eh->e_phentsize != sizeof(Elf64_Phdr))
        return;
    QWORD phAddr = m.qwBase + eh->e_phoff;
    if (!IsReadable(phAddr, (QWORD)eh->e_phnum * sizeof(Elf64_Phdr)))
        return;
    const Elf64_Phdr* ph = (const Elf64_Phdr*)phAddr;
    const Elf64_Phdr* firstLoad = nullptr;
    for (int i = 0; i < eh->e_phnum; ++i) {
        if (ph[i].p_type == PT_LOAD && (!firstLoad || ph[i].p_vaddr < firstLoad->p_vaddr))
            firstLoad = &ph[i];
    }
    if (!firstLoad)
        return;
    // The base holds file offset 0, which the first load places at p_vaddr - p_offset.
    m.qwBias = m.qwBase - (firstLoad->p_vaddr - firstLoad->p_offset);
    for (int i = 0; i < eh->e_phnum && !m.nBuildId; ++i) {
        if (ph[i].p_type != PT_NOTE)
            continue;
        QWORD addr = m.qwBias + ph[i].p_vaddr;
        QWORD size = ph[i].p_filesz;
        if (!IsReadable(addr, size))
            continue;
        QWORD pos = 0;
        while (pos + sizeof(Elf64_Nhdr) <= size) {
            const Elf64_Nhdr* note = (const Elf64_Nhdr*)(addr + pos);
            QWORD nameAt = pos + sizeof(Elf64_Nhdr);
            // Name and descriptor are each padded to 4 bytes. A 20-byte build id after "GNU" has
            // its descriptor at 12 + 4 = 16 and the next note at 36.
            QWORD descAt = nameAt + ((note->n_namesz + 3) & ~3u);
            QWORD next = descAt + ((note->n_descsz + 3) & ~3u);
            if (next > size)
                break;
            // n_namesz counts the terminating zero, so it is 4 for "GNU". An id larger than the
            // BuildId array is passed over.
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                std::memcmp((const void*)(addr + nameAt), "GNU", 4) == 0 && note->n_descsz <= sizeof(m.BuildId)) {
                std::memcpy(m.BuildId, (const void*)(addr + descAt), note->n_descsz);
                m.nBuildId = note->n_descsz;
                break;
            }
            pos = next;
        }
    }
}

const tagMAPPING* CProcessMaps::FindMapping(QWORD qwAddress) const
{
    for (int i = 0; i < m_nMappings; ++i) {
        if (qwAddress >= m_Mappings[i].qwStart && qwAddress < m_Mappings[i].qwEnd)
            return &m_Mappings[i];
    }
    return nullptr;
}

// False when the end wraps around or any part is unmapped or unreadable; an empty range is true.
// For 0x20 bytes at 0x1FF0, the walk goes on to 0x2000 and needs a readable mapping there as well.
bool CProcessMaps::IsReadable(QWORD qwAddress, QWORD qwSize) const
{
    QWORD end = qwAddress + qwSize;
    if (end < qwAddress)
        return false;
    // Walk across adjacent mappings: a range may span two of them.
    while (qwAddress < end) {
        const tagMAPPING* m = FindMapping(qwAddress);
        if (!m || !(m->dwPerms & MAP_READ))
            return false;
        qwAddress = m->qwEnd;
    }
    return true;
}

const tagMODULE* CProcessMaps::FindModule(QWORD qwAddress) const
{
    for (int i = 0; i < m_nModules; ++i) {
        // Comparing the distance from the base avoids an end address that could overflow. An
        // address in a gap between a module's mappings still counts as inside it.
        if (qwAddress >= m_Modules[i].qwBase && qwAddress - m_Modules[i].qwBase < m_Modules[i].qwSize)
            return &m_Modules[i];
    }
    return nullptr;
}
