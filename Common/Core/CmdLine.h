#pragma once
// Option text as the shell parses it: blank-separated "name=value" pairs
// (CR and LF count as blanks); either half may be missing: a token that
// starts with '=' has no name, one without '=' or with nothing after it no value.
#include <cstddef>

#include "CmdOptions.h"

class CCmdLine {
public:
    CCmdLine() = default;
    ~CCmdLine();
    CCmdLine(const CCmdLine&) = delete;
    CCmdLine& operator=(const CCmdLine&) = delete;

    // Replaces the list with the options of the text; false when out of memory
    // (the list is then empty).
    bool Parse(const char* szText);
    void Clear();
    int Count() const { return m_nOptions; }
    const tagCMDOPTION& Get(int i) const { return m_pOptions[i]; }
    const tagCMDOPTION* Options() const { return m_pOptions; }
    // Value of the last pair with both halves whose name matches, ignoring case.
    const char* Find(const char* szName) const;

private:
    char* m_pText = nullptr;
    tagCMDOPTION* m_pOptions = nullptr;
    int m_nOptions = 0;
};
