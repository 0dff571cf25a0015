/*
 * Reads, edits and writes tables of "[section]" and "key=value" lines, keeping each line as a heap
 * string in a linked list. Load and LoadEncrypted pass the file's bytes to Parse, which adds lines
 * through AddLine; section lines are also entered in Sections there, so a search can step from
 * section to section. Getters find the section, then the line, and copy its value out. Setters and
 * deleters change the same list, and WriteText joins it into one block again. FindSection moves
 * pCursor even for a read, so code that removes a section must reset the cursor as well.
 */
#include "IniFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Cipher.h"
#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "Memory.h"
#include "NumberText.h"
#include "StringUtil.h"

namespace {
// Shared by every table for the character tables.
char szLineBuf[4096];

inline const char* LineText(const tagLLNODE* pLine) { return (const char*)pLine->pData; }

// "[a]" and "[]" pass, while "[a" and "[a] " with a trailing blank do not. Only lines that pass
// get an entry in Sections and can be found by name.
bool IsSectionLine(const char* szLine)
{
    size_t n = strlen(szLine);
    return n > 0 && szLine[0] == '[' && szLine[n - 1] == ']';
}

// The line after pLine within its section: null at the end of the table or
// at any line that begins with '[' (section line or not).
tagLLNODE* NextInSection(const tagLLNODE* pLine)
{
    tagLLNODE* l = pLine->pNext;
    // An empty line has a zero as its first character, so it does not end the section.
    return l && LineText(l)[0] != '[' ? l : nullptr;
}

// The first line of the section that satisfies the predicate.
template <typename P> tagLLNODE* FindInSection(const tagLLNODE* pSection, P matches)
{
    // A null section finds nothing, so callers can pass the result of FindSection on without a
    // test of their own.
    if (!pSection)
        return nullptr;
    for (tagLLNODE* l = NextInSection(pSection); l; l = NextInSection(l)) {
        if (matches(LineText(l)))
            return l;
    }
    return nullptr;
}

// At most nMax - 1 characters, each '|' as a line feed; always terminated.
int CopyValue(char* szBuffer, int nMax, const char* szValue)
{
    // With nMax 4 the value "a|bcd" becomes "a", a line feed, "b" and the terminator, and 3 is
    // returned. A null buffer or a size below 1 writes nothing.
    if (!szBuffer || nMax <= 0)
        return 0;
    int n = 0;
    for (; n + 1 < nMax && szValue[n]; ++n)
        szBuffer[n] = szValue[n] == '|' ? '\n' : szValue[n];
    szBuffer[n] = 0;
    return n;
}

// The default does not go through CopyValue, so a '|' in it is not turned into a line feed here. A
// null default counts as an empty one.
int CopyDefault(char* szBuffer, int nMax, const char* szDefault)
{
    if (!szBuffer || nMax <= 0)
        return 0;
    return (int)StrCopy(szBuffer, (size_t)nMax, szDefault ? szDefault : "");
}

// Each character equal to a pair's iFrom side (first pair that matches)
// becomes the other side.
void ApplyPairs(char* szText, const char* pPairs, int nPairs, int iFrom)
{
    if (!szText || !pPairs)
        return;
    for (char* p = szText; *p; ++p) {
        for (int i = 0; i < nPairs; ++i) {
            // Pair i lies at 2 * i and 2 * i + 1. With iFrom 0 the first is sought and the second
            // written; with iFrom 1 it is the other way round.
            if (pPairs[2 * i + iFrom] == *p) {
                *p = pPairs[2 * i + 1 - iFrom];
                // Stops a character from being changed twice: with the pairs "ab" and "bc" an 'a'
                // becomes 'b' and must not go on to 'c'.
                break;
            }
        }
    }
}
} // namespace

CIniFile::CIniFile() : bBOM(0), pCursor(nullptr), pTable(nullptr), nTable(0), pTable2(nullptr), nTable2(0) {}

CIniFile::~CIniFile()
{
    Clear();
}

// Frees the strings through Lines alone, because the entries of Sections point at nodes of Lines
// and own no text. The character tables go too, so LoadTable and LoadTable2 must be called again
// after it.
void CIniFile::Clear()
{
    for (tagLLNODE* l = Lines.pFirst; l; l = l->pNext)
        FreeMemory(l->pData);
    Lines.RemoveAll();
    Sections.RemoveAll();
    pCursor = nullptr;
    bBOM = 0;
    FreeMemory(pTable);
    FreeMemory(pTable2);
    pTable = pTable2 = nullptr;
    nTable = nTable2 = 0;
}

tagLLNODE* CIniFile::AddLine(tagLLNODE* pBefore, const char* szText)
{
    return AddLine(pBefore, szText, strlen(szText));
}

// Takes a length because Parse passes slices of a larger buffer that have no terminator. A null
// pBefore adds the line at the end. On failure null is returned and neither list keeps a trace of
// the line.
tagLLNODE* CIniFile::AddLine(tagLLNODE* pBefore, const char* pText, size_t nLength)
{
    char* pCopy = (char*)AllocMemory(nLength + 1);
    if (!pCopy)
        return nullptr;
    memcpy(pCopy, pText, nLength);
    pCopy[nLength] = 0;
    tagLLNODE* pLine = Lines.InsertBefore(pBefore, pCopy);
    if (!pLine) {
        FreeMemory(pCopy);
        return nullptr;
    }
    if (IsSectionLine(pCopy)) {
        // Keep the section list in file order: before the next section line.
        tagLLNODE* pNextSection = nullptr;
        // Walks on from the new line to the next section line and looks up its entry in Sections.
        // If there is none, pNextSection stays null and the section goes last, so a line added at
        // the end costs no walk.
        for (tagLLNODE* l = pLine->pNext; l && !pNextSection; l = l->pNext) {
            if (IsSectionLine(LineText(l)))
                pNextSection = Sections.Find(l);
        }
        // If the entry fails, the line is taken out again; otherwise Lines would hold a section
        // that FindSection cannot see.
        if (!Sections.InsertBefore(pNextSection, pLine)) {
            Lines.Remove(pLine);
            FreeMemory(pCopy);
            return nullptr;
        }
    }
    return pLine;
}

// Leaves Sections alone, so for a section line the caller has to remove that entry first, as
// DeleteSection does.
void CIniFile::FreeLine(tagLLNODE* pLine)
{
    FreeMemory(pLine->pData);
    Lines.Remove(pLine);
}

// Adds to the lines already held and copies all text, so the caller may free its buffer
// afterwards. If a line cannot be allocated it returns 0, and the lines added before it stay.
int CIniFile::Parse(const char* pText, DWORD dwLength)
{
    if (!pText || dwLength == 0)
        return 0;
    // Unsigned bytes are needed for the test below: as signed characters, 0xEF and the others
    // would be negative and never compare equal.
    const BYTE* p = (const BYTE*)pText;
    const BYTE* pEnd = p + dwLength;
    bBOM = 0;
    if (dwLength >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        // Left in place, the mark would become part of the first line, and a "[name]" there would
        // not count as a section.
        p += 3;
        bBOM = 1;
    }
    while (p < pEnd) {
        // Lines stay whole, however long: a save writes back what was read.
        const BYTE* pLine = p;
        while (p < pEnd && *p != '\r' && *p != '\n')
            ++p;
        // A zero byte inside the line ends its text there.
        const void* pZero = memchr(pLine, 0, (size_t)(p - pLine));
        size_t n = (size_t)((pZero ? (const BYTE*)pZero : p) - pLine);
        // Takes a whole run of line ends at once, which handles CR LF and drops blank lines
        // between lines of text. A text that opens with a line end still yields one empty first
        // line.
        while (p < pEnd && (*p == '\r' || *p == '\n'))
            ++p;
        if (!AddLine(nullptr, (const char*)pLine, n))
            return 0;
    }
    return 1;
}

tagLLNODE* CIniFile::FindSection(const char* szSection)
{
    if (!szSection)
        return nullptr;
    // The closing bracket is part of the comparison, so "ab" does not match "[abc]": "[ab]"
    // differs from it at the fourth character.
    const std::string wanted = std::string("[") + szSection + "]";
    auto matches = [&wanted](const tagLLNODE* pSection) {
        // Two steps lead to the text: the data of a Sections node is a Lines node, and the data of
        // that node is the string.
        return StrNICmp(LineText((const tagLLNODE*)pSection->pData), wanted.c_str(), wanted.size()) == 0;
    };
    // Tables are mostly read section by section: try the last hit and the one after it first.
    if (pCursor) {
        if (matches(pCursor))
            return (tagLLNODE*)pCursor->pData;
        if (pCursor->pNext && matches(pCursor->pNext)) {
            pCursor = pCursor->pNext;
            return (tagLLNODE*)pCursor->pData;
        }
    }
    // A search that fails leaves pCursor on the last section found.
    for (tagLLNODE* s = Sections.pFirst; s; s = s->pNext) {
        if (matches(s)) {
            pCursor = s;
            return (tagLLNODE*)s->pData;
        }
    }
    return nullptr;
}

tagLLNODE* CIniFile::FindKey(tagLLNODE* pSection, const char* szKey) const
{
    if (!szKey)
        return nullptr;
    size_t n = strlen(szKey);
    // Testing for '=' right after the name keeps "Vol" from matching "Volume=3". It also means
    // that "Vol =3", with a blank before the '=', is not found as "Vol".
    return FindInSection(pSection, [szKey, n](const char* t) { return StrNICmp(t, szKey, n) == 0 && t[n] == '='; });
}

tagLLNODE* CIniFile::FindId(tagLLNODE* pSection, const char* szId) const
{
    if (!szId)
        return nullptr;
    size_t nId = strlen(szId);
    return FindInSection(pSection, [szId, nId](const char* t) {
        const char* pEq = strchr(t, '=');
        if (!pEq)
            return false;
        // "12_DIPSW=": numbered keys are known by the text after the underscore.
        const char* pKey = t;
        if (t[0] >= '0' && t[0] <= '9') {
            // The search stops at the '=', so an underscore in the value, as in "12=a_b", is not
            // taken for the end of a number.
            const char* pBar = (const char*)memchr(t, '_', (size_t)(pEq - t));
            if (pBar)
                pKey = pBar + 1;
        }
        // For "12_DIPSW=1" the '=' is at offset 8 and the name starts at 3, which leaves 5
        // characters to equal "DIPSW". The length test rejects ids that are only the beginning of
        // a name.
        return (size_t)(pEq - pKey) == nId && StrNICmp(pKey, szId, nId) == 0;
    });
}

// Counts every line of the section, including those without '='. A negative index or one past the
// end gives null.
tagLLNODE* CIniFile::SectionLine(tagLLNODE* pSection, int iIndex) const
{
    if (!pSection || iIndex < 0)
        return nullptr;
    tagLLNODE* l = NextInSection(pSection);
    for (; l && iIndex > 0; --iIndex)
        l = NextInSection(l);
    return l;
}

// The result points into the stored line and is valid only until that line is replaced or freed. A
// null key makes FindKey return null, so strlen is not reached with it.
const char* CIniFile::FindValue(const char* szSection, const char* szKey)
{
    tagLLNODE* k = FindKey(FindSection(szSection), szKey);
    return k ? LineText(k) + strlen(szKey) + 1 : nullptr;
}

int CIniFile::GetInt(const char* szSection, const char* szKey, int iDefault)
{
    int iValue = iDefault;
    if (const char* v = FindValue(szSection, szKey))
        ParseDecimal(v, &iValue);
    return iValue;
}

float CIniFile::GetFloat(const char* szSection, const char* szKey, float fDefault)
{
    const char* v = FindValue(szSection, szKey);
    float fValue;
    // fValue is read only after sscanf has stored a number, so an empty value or "abc" gives the
    // default, while "1.5x" gives 1.5.
    return v && sscanf(v, "%f", &fValue) == 1 ? fValue : fDefault;
}

int CIniFile::GetString(const char* szSection, const char* szKey, const char* szDefault, char* szBuffer, int nMax)
{
    const char* v = FindValue(szSection, szKey);
    return v ? CopyValue(szBuffer, nMax, v) : CopyDefault(szBuffer, nMax, szDefault);
}

int CIniFile::GetText(const char* szSection, const char* szKey, const char* szDefault, char* szBuffer, int nMax)
{
    int n = GetString(szSection, szKey, szDefault, szBuffer, nMax);
    // With a size below 1 GetString has written nothing, so the buffer may hold no terminator for
    // the replacement to stop at. A default that was copied is translated as well.
    if (nMax > 0)
        ApplyTable(szBuffer);
    return n;
}

int CIniFile::GetStringById(const char* szSection, const char* szId, const char* szDefault, char* szBuffer, int nMax)
{
    tagLLNODE* k = FindId(FindSection(szSection), szId);
    if (!k)
        return CopyDefault(szBuffer, nMax, szDefault);
    // strchr cannot return null here, since FindId accepts only lines that contain '='.
    return CopyValue(szBuffer, nMax, strchr(LineText(k), '=') + 1);
}

int CIniFile::GetEntry(const char* szSection, char* szKey, int nKeyMax, int iIndex, const char* szDefault,
                       char* szValue, int nValueMax)
{
    if (szKey && nKeyMax > 0)
        memset(szKey, 0, (size_t)nKeyMax);
    tagLLNODE* l = SectionLine(FindSection(szSection), iIndex);
    if (!l)
        return CopyDefault(szValue, nValueMax, szDefault);
    const char* t = LineText(l);
    const char* pEq = strchr(t, '=');
    size_t nKey = pEq ? (size_t)(pEq - t) : strlen(t);
    // Copies no terminator; the memset above has already supplied it. With nKeyMax 4 the line
    // "Volume=3" gives the key "Vol".
    if (szKey && nKeyMax > 0)
        memcpy(szKey, t, nKey < (size_t)nKeyMax - 1 ? nKey : (size_t)nKeyMax - 1);
    // A line without '=' has a key and no value.
    return CopyValue(szValue, nValueMax, pEq ? pEq + 1 : "");
}

tagLLNODE* CIniFile::GetLine(const char* szSection, int iIndex)
{
    return SectionLine(FindSection(szSection), iIndex);
}

int CIniFile::HasSection(const char* szSection)
{
    return FindSection(szSection) ? 1 : 0;
}

// Each round has GetEntry search from the section line again, so the work grows with the square of
// the number of lines. The two buffers are refilled for every entry, so a callback must copy what
// it wants to keep.
int CIniFile::Enumerate(const char* szSection, char* szKey, int nKeyMax, char* szValue, int nValueMax,
                        void* pContext, PFNINIENUM pfn)
{
    for (int i = 0;; ++i) {
        GetEntry(szSection, szKey, nKeyMax, i, "", szValue, nValueMax);
        bool bKey = szKey && nKeyMax > 0 && szKey[0];
        bool bValue = szValue && nValueMax > 0 && szValue[0];
        // Past the last line both texts are empty, which ends the loop. A buffer that is null
        // counts as empty: with no key buffer, the first line without a value ends it.
        if (!bKey && !bValue)
            return i;
        if (bValue && pfn)
            pfn(bKey ? szKey : "", szValue, pContext);
    }
}

// All setters end here. Deleting returns 1 even when there was nothing to delete.
int CIniFile::StoreKey(const char* szSection, const char* szKey, const char* szValue, bool bAtEnd)
{
    if (!szSection)
        return 0;
    if (!szKey) {
        DeleteSection(szSection);
        return 1;
    }
    if (!szValue) {
        DeleteKey(szSection, szKey);
        return 1;
    }
    tagLLNODE* pSection = FindSection(szSection);
    tagLLNODE* pKey = FindKey(pSection, szKey);
    if (!pSection) {
        if (!(pSection = AddLine(nullptr, (std::string("[") + szSection + "]").c_str())))
            return 0;
        bAtEnd = true;
    }
    const std::string line = std::string(szKey) + "=" + szValue;
    if (pKey) {
        // The new text is complete before the old one is freed, so a failed allocation leaves the
        // old line in force. The node stays, and with it the key's place in the file.
        char* pCopy = DuplicateString(line.c_str());
        if (!pCopy)
            return 0;
        FreeMemory(pKey->pData);
        pKey->pData = pCopy;
        return 1;
    }
    // New keys go in front of older ones: SetString of a=1 and then b=2 into a new section leaves
    // "[s]", "b=2", "a=1".
    return AddLine(bAtEnd ? nullptr : pSection->pNext, line.c_str()) ? 1 : 0;
}

int CIniFile::SetString(const char* szSection, const char* szKey, const char* szValue)
{
    return StoreKey(szSection, szKey, szValue, false);
}

int CIniFile::AppendString(const char* szSection, const char* szKey, const char* szValue)
{
    return StoreKey(szSection, szKey, szValue, true);
}

int CIniFile::AppendToSection(const char* szSection, const char* szKey, const char* szValue)
{
    tagLLNODE* pSection = szSection && szKey && szValue ? FindSection(szSection) : nullptr;
    // StoreKey takes the cases that need no search for the section's end: null arguments, a
    // missing section, and a key that exists and is replaced where it stands.
    if (!pSection || FindKey(pSection, szKey))
        return StoreKey(szSection, szKey, szValue, true);
    tagLLNODE* pLast = pSection;
    while (tagLLNODE* l = NextInSection(pLast))
        pLast = l;
    StrFormat(szLineBuf, sizeof(szLineBuf), "%s=%s", szKey, szValue);
    return AddLine(pLast->pNext, szLineBuf) ? 1 : 0;
}

int CIniFile::SetInt(const char* szSection, const char* szKey, int iValue)
{
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char szValue[16];
    StrFormat(szValue, sizeof(szValue), "%d", iValue);
    return SetString(szSection, szKey, szValue);
}

int CIniFile::SetFloat(const char* szSection, const char* szKey, float fValue)
{
    char szValue[64];
    // "%f" keeps six decimals, so 0.0000001 is stored as "0.000000". The largest float needs 48
    // bytes with sign and terminator.
    StrFormat(szValue, sizeof(szValue), "%f", (double)fValue);
    return SetString(szSection, szKey, szValue);
}

void CIniFile::DeleteSection(const char* szSection)
{
    tagLLNODE* pSection = FindSection(szSection);
    // FindSection has just set the cursor to the entry that is about to be removed.
    pCursor = nullptr;
    if (!pSection)
        return;
    Sections.Remove(Sections.Find(pSection));
    // Each round frees the line directly after the section line, so that line has to stay until
    // the loop is done.
    while (tagLLNODE* l = NextInSection(pSection))
        FreeLine(l);
    FreeLine(pSection);
}

// Removes the first match only; a second line with the same key stays and is the one found from
// then on.
void CIniFile::DeleteKey(const char* szSection, const char* szKey)
{
    tagLLNODE* pKey = FindKey(FindSection(szSection), szKey);
    if (pKey)
        FreeLine(pKey);
}

// The value "abcde" gives the pairs a to b and c to d. The old pairs are dropped even when the key
// is missing, which leaves the table empty. The value comes through GetString, so a '|' in it
// stands for a line feed in a pair.
int CIniFile::LoadPairs(const char* szSection, const char* szKey, char*& pPairs, int& nPairs)
{
    int nLen = GetString(szSection, szKey, "", szLineBuf, (int)sizeof(szLineBuf));
    FreeMemory(pPairs);
    pPairs = nullptr;
    nPairs = 0;
    int n = nLen / 2; // an odd last character has no partner
    if (n == 0)
        return 0;
    // The block has no terminator; its length is known only from the pair count.
    pPairs = (char*)AllocMemory((size_t)(2 * n));
    if (!pPairs)
        return 0;
    memcpy(pPairs, szLineBuf, (size_t)(2 * n));
    nPairs = n;
    return n;
}

int CIniFile::LoadTable(const char* szSection)
{
    return LoadPairs(szSection, "Table", pTable, nTable);
}

int CIniFile::LoadTable2(const char* szSection)
{
    return LoadPairs(szSection, "Table2", pTable2, nTable2);
}

void CIniFile::ApplyTable(char* szText) const
{
    ApplyPairs(szText, pTable, nTable, 0);
}

void CIniFile::ApplyTable2(char* szText) const
{
    ApplyPairs(szText, pTable2, nTable2, 0);
}

// Undoes ApplyTable2 fully only where no two pairs share a second character; if they do, the first
// such pair decides.
void CIniFile::ApplyTable2Reverse(char* szText) const
{
    ApplyPairs(szText, pTable2, nTable2, 1);
}

// Measures first and copies second, so both loops must add the same pieces. "[a]", "x=1", "[b]"
// with a one-byte end take 4 + 4 + 1 + 4 = 13 bytes. The block has no terminator.
char* CIniFile::BuildText(const char* szEnd, DWORD* pdwLength) const
{
    size_t nEnd = strlen(szEnd);
    size_t nTotal = 0;
    for (tagLLNODE* l = Lines.pFirst; l; l = l->pNext) {
        nTotal += strlen(LineText(l)) + nEnd;
        if (l != Lines.pFirst && IsSectionLine(LineText(l)))
            nTotal += nEnd;
    }
    if (nTotal > 0xFFFFFFFFu)
        return nullptr;
    char* pText = (char*)AllocMemory(nTotal);
    if (!pText)
        return nullptr;
    char* p = pText;
    for (tagLLNODE* l = Lines.pFirst; l; l = l->pNext) {
        const char* t = LineText(l);
        if (l != Lines.pFirst && IsSectionLine(t)) {
            memcpy(p, szEnd, nEnd);
            p += nEnd;
        }
        size_t n = strlen(t);
        memcpy(p, t, n);
        p += n;
        memcpy(p, szEnd, nEnd);
        p += nEnd;
    }
    *pdwLength = (DWORD)nTotal;
    return pText;
}

namespace {
// UTF-16 text files are not tables.
bool IsUtf16Text(const BYTE* p, DWORD n)
{
    // The length test comes first so that a shorter file is not read past its end.
    return n >= 3 && p[0] == 0xFF && p[1] == 0xFE && p[2] == '[';
}

BYTE* LoadWholeFile(const char* szPath, DWORD* pdwLength)
{
    *pdwLength = 0;
    return pFile && szPath ? (BYTE*)pFile->Load(szPath, pdwLength) : nullptr;
}

inline bool PlainTables() { return (OSEnv.dwDipSwitch & DIPSW_PLAIN_INI) != 0; }
} // namespace

// Delegates to the default constructor so that the fields are set before Load adds lines.
CIniFile::CIniFile(const char* szPath) : CIniFile()
{
    Load(szPath);
}

int CIniFile::Load(const char* szPath)
{
    DWORD n;
    BYTE* p = LoadWholeFile(szPath, &n);
    if (!p)
        return 0;
    const bool bUtf16 = IsUtf16Text(p, n);
    // Text holds no zero byte: one means a damaged file, read as far as it goes.
    if (!bUtf16 && memchr(p, 0, n) && pLog)
        pLog->Print(LOG_MESSAGE, "%s is damaged: a zero byte in its text", szPath);
    int ok = bUtf16 ? 0 : Parse((const char*)p, n);
    FreeMemory(p);
    return ok;
}

int CIniFile::Save(const char* szPath)
{
    return WriteText(szPath, nullptr);
}

int CIniFile::SaveEncrypted(const char* szPath, const char* szPassPhrase)
{
    if (PlainTables())
        return Save(szPath);
    // A null phrase must not reach WriteText, where null selects plain text.
    return WriteText(szPath, szPassPhrase ? szPassPhrase : "");
}

int CIniFile::LoadEncrypted(const char* szPath, const char* szPassPhrase)
{
    if (PlainTables())
        return Load(szPath);
    DWORD n;
    BYTE* p = LoadWholeFile(szPath, &n);
    if (!p)
        return 0;
    // n goes in as the file's length and is used below as the length of the plain text. The file's
    // bytes are freed before the result is tested, so both outcomes release them.
    BYTE* pPlain = DecryptBuffer(p, &n, szPassPhrase);
    FreeMemory(p);
    if (!pPlain)
        return 0;
    int ok = Parse((const char*)pPlain, n);
    FreeMemory(pPlain);
    return ok;
}

// Plain text with CR LF, or enciphered text with bare line feeds; the plain
// text of an enciphered table stays in memory.
int CIniFile::WriteText(const char* szPath, const char* szPassPhrase) const
{
    // An empty table writes nothing, so a file already at that path is left as it is.
    if (!Lines.pFirst || !pFile || !szPath)
        return 0;
    DWORD n;
    char* pText = BuildText(szPassPhrase ? "\n" : "\r\n", &n);
    if (!pText)
        return 0;
    const void* pOut = pText;
    BYTE* pCipher = nullptr;
    if (szPassPhrase) {
        pCipher = EncryptBuffer(pText, &n, szPassPhrase);
        FreeMemory(pText);
        // Cleared because the common exit below frees pText as well.
        pText = nullptr;
        if (!pCipher)
            return 0;
        pOut = pCipher;
    }
    int ok = pFile->WriteWholeFile(szPath, pOut, n) ? 1 : 0;
    FreeMemory(pText);
    FreeMemory(pCipher);
    return ok;
}
