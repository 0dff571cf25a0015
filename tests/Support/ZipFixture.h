#pragma once
// Writes small zip archives for tests (through libzip).
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;   // an entry name ending in '/' is a folder entry
    std::string bytes;
    bool bDeflate = false;
};

// Writes the archive to path, replacing a file there; false on any failure.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);
