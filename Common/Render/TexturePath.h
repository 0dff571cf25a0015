#pragma once
// Texture file names: the extension slot that the loaders replace.

// The last '.' of the last path component ('/' or '\\' separated), or null
// when that component has none (a dot in a folder name is no extension).
const char* FindExtension(const char* szPath);
inline char* FindExtension(char* szPath)
{
    return const_cast<char*>(FindExtension(static_cast<const char*>(szPath)));
}
