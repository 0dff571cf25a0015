/*
 * Swaps the global file layer for the lifetime of a test object and builds PNG files in memory
 * through libpng. MakePng lays out the raw rows and owns the buffers, Write drives libpng over
 * them, and AppendBytes collects the output in a string.
 */
#include "ImageFixtures.h"

#include <png.h>

#include "Env.h"
#include "FileLayer.h"

ImageFiles::ImageFiles() : m_pSaved(pFile)
{
    pFile = new CXFile("", "");
}

ImageFiles::~ImageFiles()
{
    // The constructor's layer goes before the earlier one returns, so nested objects must end in
    // reverse order of creation.
    delete pFile;
    pFile = m_pSaved;
}

namespace {
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    ((std::string*)png_get_io_ptr(png))->append((const char*)data, length);
}

void NoFlush(png_structp) {}

int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

bool Write(const PngSpec& spec, std::string* out, png_structp png, png_infop info, std::vector<png_bytep>& rows)
{
    // libpng reports errors by jumping back here. The string and vector belong to MakePng, so the
    // jump skips no destructor.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, spec.w, spec.h, spec.depth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, (png_colorp)spec.palette.data(), (int)spec.palette.size() / 3);
    // Out-of-palette indices are a test subject, not a writer error.
    png_set_check_for_invalid_index(png, 0);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}
} // namespace

std::string MakePng(const PngSpec& spec)
{
    // Bits per row rounded up to whole bytes: 3 palette pixels at depth 4 are 12 bits, (12 + 7) /
    // 8 = 2 bytes.
    size_t rowBytes = ((size_t)spec.w * Channels(spec.colorType) * spec.depth + 7) / 8;
    std::string data = spec.rows;
    data.resize(rowBytes * spec.h, '\0');
    // These pointers reach into data, which must not be resized from here on.
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.h; ++y)
        rows.push_back((png_bytep)data.data() + y * rowBytes);
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && Write(spec, &out, png, info, rows);
    png_destroy_write_struct(&png, &info);
    return ok ? out : std::string();
}
