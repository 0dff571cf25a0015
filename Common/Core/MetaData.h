#pragma once
// Product meta-data: values of the manifest's meta-data elements, with the
// plain meta file in the current folder as the fallback.
#include <cstddef>

// The value of a meta-data entry, or null when neither source has it. The
// text lives in one shared buffer and stays valid until the next call; a
// value from the meta file keeps its line end.
const char* GetMetaData(const char* szName);

// Forgets that GetMetaData ran, so its next call takes the program name again
// and says again what is wrong with the manifest (tests, a second start).
void ResetMetaData();

// Host layer: the full path of the running program file; false when unknown.
bool GetProgramPath(char* szPath, size_t cap);

// How GetMetaData learns the program path: the host installs GetProgramPath
// at start, tests install their own. While null the built-in app code stays.
typedef bool (*PFNPROGRAMPATH)(char* szPath, size_t cap);
extern PFNPROGRAMPATH pfnProgramPath;

// The file name of a path without its folder and its extension.
void GetProgramName(const char* szPath, char* szName, size_t cap);
