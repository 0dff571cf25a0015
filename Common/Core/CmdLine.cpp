/*
 * Splits option text into name and value pointers. Parse copies the text, cuts the copy with null
 * characters and records pointers into it, so the options stay valid only until the next Parse,
 * Clear or destruction. Find then searches those records.
 */
#include "CmdLine.h"

#include <cstring>

#include "Memory.h"
#include "StringUtil.h"

static bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

CCmdLine::~CCmdLine()
{
    Clear();
}

void CCmdLine::Clear()
{
    FreeMemory(m_pText);
    FreeMemory(m_pOptions);
    m_pText = nullptr;
    m_pOptions = nullptr;
    m_nOptions = 0;
}

bool CCmdLine::Parse(const char* szText)
{
    Clear();
    if (!szText)
        return true;
    size_t len = strlen(szText);
    // At most one option per two characters (a token and its blank).
    size_t maxOptions = len / 2 + 1;
    m_pText = (char*)AllocMemory(len + 1);
    // Five characters such as "a b c" give 5 / 2 + 1 = 3 records, just enough for the three
    // tokens.
    m_pOptions = (tagCMDOPTION*)AllocMemory(maxOptions * sizeof(tagCMDOPTION));
    if (!m_pText || !m_pOptions) {
        Clear();
        return false;
    }
    memcpy(m_pText, szText, len + 1);

    char* p = m_pText;
    for (;;) {
        while (*p && IsBlank(*p))
            *p++ = 0;
        if (!*p)
            break;
        char* token = p;
        while (*p && !IsBlank(*p))
            ++p;
        if (*p)
            *p++ = 0;
        tagCMDOPTION& opt = m_pOptions[m_nOptions++];
        // Only the first '=' splits, so "-x=a=b" has the name "-x" and the value "a=b".
        char* eq = strchr(token, '=');
        if (eq) {
            *eq = 0;
            opt.szName = *token ? token : nullptr;
            opt.szValue = eq[1] ? eq + 1 : nullptr;
        } else {
            opt.szName = token;
            opt.szValue = nullptr;
        }
    }
    return true;
}

const char* CCmdLine::Find(const char* szName) const
{
    const char* found = nullptr;
    // The loop goes on after a match so that a later pair replaces an earlier one.
    for (int i = 0; i < m_nOptions; ++i) {
        const tagCMDOPTION& opt = m_pOptions[i];
        if (opt.szName && opt.szValue && StrICmp(opt.szName, szName) == 0)
            found = opt.szValue;
    }
    return found;
}
