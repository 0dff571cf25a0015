/*
 * Builds an archive through libzip, which collects the entries and writes the file on zip_close.
 * One failed entry doesn't stop the loop, but it clears ok and the whole archive is dropped.
 */
#include "ZipFixture.h"

#include <zip.h>

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        if (!e.name.empty() && e.name.back() == '/') {
            ok = ok && zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        // libzip reads the source when the archive is closed; the entries outlive that.
        zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t index = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the source only after a successful add, so a failed one is freed
            // here.
            zip_source_free(src);
            ok = false;
            continue;
        }
        ok = ok && zip_set_file_compression(z, (zip_uint64_t)index, e.bDeflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) == 0;
    }
    if (!ok) {
        // Discarding writes nothing, so a file already at path stays as it was.
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}
