#pragma once
// Shared pieces of the image tests: a file layer over a temporary folder and
// a PNG writer that makes files of any colour type and bit depth.
#include <string>
#include <vector>

#include "TempDir.h"
#include "Types.h"

class CXFile;

// A temporary folder with the file layer (pFile) opened beside it; files are
// named by their full paths.
class ImageFiles {
public:
    ImageFiles();
    ~ImageFiles();
    // Full path of a file in the folder.
    std::string Path(const std::string& name) const { return tmp.File(name); }
    bool Write(const std::string& name, const std::string& bytes) const { return tmp.Write(name, bytes); }

    TempDir tmp;

    ImageFiles(const ImageFiles&) = delete;
    ImageFiles& operator=(const ImageFiles&) = delete;

private:
    CXFile* m_pSaved;
};

struct PngSpec {
    int w = 1, h = 1;
    int colorType = 2; // PNG colour type
    int depth = 8;
    bool interlaced = false;
    std::string rows;  // packed as the file stores them; zeros when short
    std::vector<BYTE> palette; // R, G, B triples for colour type 3
};

// The PNG file's bytes; empty when libpng refused.
std::string MakePng(const PngSpec& spec);
