#pragma once
// CIniFile: the engine's settings format. Every line of the file is kept as
// text in file order, so saving writes back what was read with the changes in
// place. A line "[name]" opens a section; a key line is key=value; nothing
// else has meaning (there are no comments, such lines are simply never
// found). Section and key names compare without regard to ASCII case; a '|'
// in a value reads as a line break.
//
// All tables share one 4096-byte buffer for the character tables: main
// thread only. Lines of any length are kept whole.
#include "LinkList.h"
#include "Types.h"

typedef void (*PFNINIENUM)(const char* szKey, const char* szValue, void* pContext);

class CIniFile {
public:
    CIniFile();
    // Loads the file as Load does (the result is not reported).
    explicit CIniFile(const char* szPath);
    ~CIniFile();

    // Whole file through the file layer, appended to the lines already held.
    // 0 when missing, empty or UTF-16 (FF FE '['), table unchanged.
    int Load(const char* szPath);
    // 0 for a null text or length 0.
    int Parse(const char* pText, DWORD dwLength);
    // Plain text with CR LF line ends; 0 for an empty table or a failed write.
    int Save(const char* szPath);
    // Enciphered (see Cipher.h); DIPSW_PLAIN_INI makes both plain.
    int LoadEncrypted(const char* szPath, const char* szPassPhrase);
    int SaveEncrypted(const char* szPath, const char* szPassPhrase);
    void Clear();

    int GetInt(const char* szSection, const char* szKey, int iDefault);
    float GetFloat(const char* szSection, const char* szKey, float fDefault);
    // Copies at most nMax - 1 characters and always terminates; returns the
    // characters copied. A missing key copies the default.
    int GetString(const char* szSection, const char* szKey, const char* szDefault, char* szBuffer, int nMax);
    // GetString, then the "Table" pairs applied to the buffer.
    int GetText(const char* szSection, const char* szKey, const char* szDefault, char* szBuffer, int nMax);
    // Key lines "12_DIPSW=" are found under the id "DIPSW".
    int GetStringById(const char* szSection, const char* szId, const char* szDefault, char* szBuffer, int nMax);
    // The iIndex-th line of the section (from 0) split into key and value;
    // past the last line the key is empty and the value the default.
    int GetEntry(const char* szSection, char* szKey, int nKeyMax, int iIndex, const char* szDefault, char* szValue,
                 int nValueMax);
    tagLLNODE* GetLine(const char* szSection, int iIndex);
    int HasSection(const char* szSection);
    // Calls pfn for every entry with a value, up to the first entry with
    // neither key nor value; returns that entry's index.
    int Enumerate(const char* szSection, char* szKey, int nKeyMax, char* szValue, int nValueMax, void* pContext,
                  PFNINIENUM pfn);

    // A null key deletes the section, a null value the key. A new key goes
    // directly after its section line; a new section at the end of the table.
    // 0 when a line cannot be allocated.
    int SetString(const char* szSection, const char* szKey, const char* szValue);
    // As SetString, but a new key goes after the last line of the table.
    int AppendString(const char* szSection, const char* szKey, const char* szValue);
    // As SetString, but a new key goes after the last line of its section.
    int AppendToSection(const char* szSection, const char* szKey, const char* szValue);
    int SetInt(const char* szSection, const char* szKey, int iValue);
    int SetFloat(const char* szSection, const char* szKey, float fValue);
    // The section line and every line up to the next one that begins with '['.
    void DeleteSection(const char* szSection);
    void DeleteKey(const char* szSection, const char* szKey);

    // Character pairs (from, to) read from the key "Table" / "Table2" of the
    // section; returns the pair count.
    int LoadTable(const char* szSection);
    int LoadTable2(const char* szSection);
    void ApplyTable(char* szText) const;
    void ApplyTable2(char* szText) const;
    void ApplyTable2Reverse(char* szText) const;

    DWORD bBOM;            // the last parsed text began with EF BB BF (never written back)
    CLinkList Lines;       // heap strings, one per line, without line ends
    CLinkList Sections;    // the Lines nodes of the section lines, in file order
    tagLLNODE* pCursor;    // the Sections node found last
    char* pTable;
    int nTable;
    char* pTable2;
    int nTable2;

    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

private:
    tagLLNODE* FindSection(const char* szSection);
    tagLLNODE* FindKey(tagLLNODE* pSection, const char* szKey) const;
    tagLLNODE* FindId(tagLLNODE* pSection, const char* szId) const;
    // The text after "key=" in the section, null when missing.
    const char* FindValue(const char* szSection, const char* szKey);
    tagLLNODE* SectionLine(tagLLNODE* pSection, int iIndex) const;
    tagLLNODE* AddLine(tagLLNODE* pBefore, const char* szText);
    tagLLNODE* AddLine(tagLLNODE* pBefore, const char* pText, size_t nLength);
    void FreeLine(tagLLNODE* pLine);
    int StoreKey(const char* szSection, const char* szKey, const char* szValue, bool bAtEnd);
    int LoadPairs(const char* szSection, const char* szKey, char*& pPairs, int& nPairs);
    // The saved text: each line then szEnd, one more szEnd before every
    // section line but the first line. Returns an AllocMemory block.
    char* BuildText(const char* szEnd, DWORD* pdwLength) const;
    // Saves plainly (null pass phrase) or enciphered, replacing the file whole.
    int WriteText(const char* szPath, const char* szPassPhrase) const;
};
