#include "MetaData.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "StringUtil.h"
#include "TextLine.h"

PFNPROGRAMPATH pfnProgramPath;

static char s_szMetaValue[1024];
static bool s_bMetaDataRan;
static bool s_bManifestNoted;

static const char kMetaFile[] = "KEVA.mta.txt";

void ResetMetaData()
{
    s_bMetaDataRan = false;
    // What a start found wrong with the manifest goes with it.
    s_bManifestNoted = false;
    ForgetEarlyLog();
}

void GetProgramName(const char* szPath, char* szName, size_t cap)
{
    const char* szBase = szPath ? szPath : "";
    for (const char* p = szBase; *p; ++p) {
        if (*p == '/' || *p == '\\')
            szBase = p + 1;
    }
    size_t len = strlen(szBase);
    const char* szDot = strrchr(szBase, '.');
    if (szDot)
        len = (size_t)(szDot - szBase);
    if (cap == 0)
        return;
    if (len >= cap)
        len = cap - 1;
    memcpy(szName, szBase, len);
    szName[len] = 0;
}

// Until the manifest names the product, the program file's name does.
static void TakeProgramName()
{
    char szPath[4096];
    if (!pfnProgramPath || !pfnProgramPath(szPath, sizeof(szPath)))
        return;
    char szName[sizeof(AppInfo.szAppCode)];
    GetProgramName(szPath, szName, sizeof(szName));
    if (szName[0])
        StrCopy(AppInfo.szAppCode, szName);
}

// Loose files are found whatever the letter case of their names; false when
// the file is not there.
static bool FindLooseFile(const char* szPath, char* szFound, size_t cap)
{
    return ResolvePathCase(szPath, szFound, cap) == PATH_FOUND;
}

// What was wrong with the manifest is said once a run: the values are read
// many times, and a start without them runs on the built-in ones.
__attribute__((format(printf, 1, 2))) static void NoteManifestProblem(const char* szFormat, ...)
{
    if (s_bManifestNoted)
        return;
    s_bManifestNoted = true;
    char szText[512];
    va_list args;
    va_start(args, szFormat);
    StrFormatV(szText, sizeof(szText), szFormat, args);
    va_end(args);
    LogEarly(LOG_MESSAGE, "%s", szText);
}

static bool ReadManifestValue(const char* szName)
{
    const char* szAppCode = OSEnv.szAppCode[0] ? OSEnv.szAppCode : AppInfo.szAppCode;
    char szPath[512];
    char szFound[512];
    if (!StrFormat(szPath, sizeof(szPath), "%s/Droid/AndroidManifest.xml", szAppCode))
        return false;
    if (!FindLooseFile(szPath, szFound, sizeof(szFound))) {
        NoteManifestProblem("No manifest %s: the built-in values apply", szPath);
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_file(szFound);
    if (!result) {
        NoteManifestProblem("The manifest %s could not be read (%s at byte %lld): the built-in values apply",
                            szFound, result.description(), (long long)result.offset);
        return false;
    }
    pugi::xml_node entry = doc.child("manifest")
                               .child("application")
                               .child("activity")
                               .find_child_by_attribute("meta-data", "android:name", szName);
    const char* szValue = entry.attribute("android:value").value();
    if (!szValue[0])
        return false;
    StrCopy(s_szMetaValue, szValue);
    return true;
}

static bool ReadMetaFileValue(const char* szName)
{
    char szFound[512];
    if (!FindLooseFile(kMetaFile, szFound, sizeof(szFound)))
        return false;
    FILE* fp = fopen(szFound, "rb");
    if (!fp)
        return false;
    size_t len = strlen(szName);
    char szLine[1024];
    bool bFound = false;
    while (ReadTextLine(fp, szLine, sizeof(szLine))) {
        if (StrNICmp(szLine, szName, len) != 0)
            continue;
        // The value follows the name and one separator; a bare name has none.
        const char* szValue = szLine + len;
        StrCopy(s_szMetaValue, *szValue ? szValue + 1 : szValue);
        bFound = true;
        break;
    }
    fclose(fp);
    return bFound;
}

const char* GetMetaData(const char* szName)
{
    if (!s_bMetaDataRan) {
        s_bMetaDataRan = true;
        TakeProgramName();
    }
    if (!szName)
        return nullptr;
    if (ReadManifestValue(szName) || ReadMetaFileValue(szName))
        return s_szMetaValue;
    return nullptr;
}
