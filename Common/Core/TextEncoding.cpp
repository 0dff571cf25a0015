#include "TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <iconv.h>

#include "Env.h"
#include "StringUtil.h"

namespace {
// One conversion from szFrom to szTo over nInBytes of input into an output of
// nOutBytes, of which the last nTermBytes stay zero for the terminator.
// Returns the bytes written; *pNoRoom tells whether the output ran out.
int Convert(const char* szTo, const char* szFrom, const void* pIn, size_t nInBytes, void* pOut, int nOutBytes,
            int nTermBytes, bool* pNoRoom = nullptr)
{
    if (!pOut || nOutBytes < nTermBytes)
        return 0;
    memset(pOut, 0, (size_t)nOutBytes);
    iconv_t cd = iconv_open(szTo, szFrom);
    if (cd == (iconv_t)-1)
        return 0;
    char* in = (char*)pIn;
    size_t inLeft = nInBytes;
    char* out = (char*)pOut;
    size_t room = (size_t)(nOutBytes - nTermBytes);
    size_t outLeft = room;
    // Under "//ignore" glibc skips what it cannot convert but still reports
    // EILSEQ, and may stop early at its internal block size: go on while it
    // makes progress. Any other stop (bad input, no room) ends the text.
    while (inLeft > 0) {
        size_t before = inLeft;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != (size_t)-1)
            break;
        if (errno != EILSEQ || inLeft == before) {
            if (pNoRoom && errno == E2BIG)
                *pNoRoom = true;
            break;
        }
    }
    iconv_close(cd);
    return (int)(room - outLeft);
}

const char* CurrentCodePage()
{
    if (!OSEnv.szEncoding[0])
        StrCopy(OSEnv.szEncoding, "windows-1252");
    return OSEnv.szEncoding;
}

bool ReadWholeText(const std::string& path, std::string& text)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::getline(in, text);
    return !in.bad();
}

bool ReadNumber(const std::string& path, long& value)
{
    std::ifstream in(path);
    return (bool)(in >> value);
}
} // namespace

int Utf8ToUtf16(const char* szText, char16_t* pOut, int nOutBytes)
{
    if (!szText || !pOut)
        return 0;
    return Convert("UTF-16LE", "UTF-8", szText, strlen(szText), pOut, nOutBytes, 2) / 2;
}

int Utf16ToUtf8(const char16_t* wszText, char* pOut, int nOutBytes)
{
    if (!wszText || !pOut)
        return 0;
    return Convert("UTF-8", "UTF-16LE", wszText, 2 * (size_t)WideStrLen(wszText), pOut, nOutBytes, 1);
}

int ConvertText(const char* szText, int, const char* szFrom, char* pOut, int nOutBytes, const char* szTo)
{
    if (!szText || !pOut || !szFrom || !szTo)
        return 0;
    return Convert(szTo, szFrom, szText, strlen(szText), pOut, nOutBytes, 1);
}

int CodePageToUtf8(const char* szText, char* pOut, int nOutBytes)
{
    if (!szText || !pOut)
        return 0;
    const char* szFrom = CurrentCodePage();
    size_t len = strlen(szText);
    if (nOutBytes < 0 || (size_t)nOutBytes < 2 * len + 1)
        return 0;
    // A single-byte character can still take three bytes of UTF-8 (cp1252
    // 0x80-0x9F): convert aside, so a text that does not fit fails whole and
    // the output stays as it was.
    std::string converted((size_t)nOutBytes, '\0');
    bool noRoom = false;
    int n = Convert("utf-8", szFrom, szText, len, converted.data(), nOutBytes, 1, &noRoom);
    if (noRoom)
        return 0;
    memcpy(pOut, converted.data(), (size_t)nOutBytes);
    return n;
}

int Utf8ToCodePage(const char* szText, char* pOut, int nOutBytes)
{
    if (!szText || !pOut)
        return 0;
    char szTo[64];
    StrFormat(szTo, sizeof(szTo), "%s//ignore", CurrentCodePage());
    size_t len = strlen(szText);
    if (nOutBytes < 0 || (size_t)nOutBytes < len + 1)
        return 0;
    return Convert(szTo, "utf-8", szText, len, pOut, nOutBytes, 1);
}

int WideStrLen(const char16_t* wszText)
{
    if (!wszText)
        return 0;
    int n = 0;
    while (wszText[n])
        ++n;
    return n;
}

int WideToNarrow(const char16_t* wszText, char* pOut, int nCount)
{
    if (!wszText || !pOut || nCount <= 0)
        return 0;
    int n = 0;
    while (n + 1 < nCount && wszText[n]) {
        pOut[n] = (char)(wszText[n] & 0xFF);
        ++n;
    }
    pOut[n] = 0;
    return n;
}

DWORD CountCpuCores(const char* szCpuDir)
{
    if (!szCpuDir)
        return 0;
    std::string dir = szCpuDir;
    std::string online;
    if (!ReadWholeText(dir + "/online", online))
        return 0;

    // "0-3,5,8-11": every listed processor must name its package and core.
    std::set<std::pair<long, long>> cores;
    const char* p = online.c_str();
    while (*p) {
        char* end;
        long first = strtol(p, &end, 10);
        if (end == p || first < 0)
            return 0;
        long last = first;
        p = end;
        if (*p == '-') {
            last = strtol(p + 1, &end, 10);
            if (end == p + 1 || last < first)
                return 0;
            p = end;
        }
        for (long cpu = first; cpu <= last; ++cpu) {
            std::string topo = dir + "/cpu" + std::to_string(cpu) + "/topology/";
            long package = 0, core = 0;
            if (!ReadNumber(topo + "physical_package_id", package) || !ReadNumber(topo + "core_id", core))
                return 0;
            cores.insert({package, core});
        }
        if (*p == ',')
            ++p;
        else if (*p && *p != '\n')
            return 0;
        else
            break;
    }
    return (DWORD)cores.size();
}

DWORD GetCpuCoreCount()
{
    DWORD n = CountCpuCores("/sys/devices/system/cpu");
    if (n == 0)
        n = std::thread::hardware_concurrency();
    return n ? n : 1;
}
