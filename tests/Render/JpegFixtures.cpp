/*
 * Loads JPEG test files and edits their bytes in memory. Each edit looks its segment up afresh by
 * stepping over the declared lengths from byte 2, so an earlier edit can change where a later one
 * lands. A failed lookup gives npos, which makes the edit do nothing or sends it to a spare byte.
 */
#include "JpegFixtures.h"

#include <cstdlib>

#include "TempDir.h"

std::string JpegFixtureDir()
{
    const char* src = getenv("KEVA_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/Render/Data/jpeg/";
}

std::string JpegFixture(const std::string& name)
{
    return ReadWholeFile(JpegFixtureDir() + name);
}

size_t JpegFile::Find(BYTE marker, int nth) const
{
    size_t pos = 2;
    while (pos + 4 <= bytes.size() && (BYTE)bytes[pos] == 0xFF) {
        BYTE m = (BYTE)bytes[pos + 1];
        if (m == marker && nth-- == 0)
            return pos;
        // Scan data has no length to step over, so the walk ends here. The marker is compared
        // first, so the scan header itself can still be found.
        if (m == 0xDA)
            break;
        pos += SegmentSize(pos);
    }
    return std::string::npos;
}

size_t JpegFile::SegmentSize(size_t pos) const
{
    // The big-endian length counts its own two bytes but not the marker: 00 43 is 67, so the
    // segment takes 69 bytes.
    return 2 + (((size_t)(BYTE)bytes[pos + 2] << 8) | (BYTE)bytes[pos + 3]);
}

size_t JpegFile::ScanDataStart() const
{
    size_t pos = Find(0xDA);
    return pos == std::string::npos ? bytes.size() : pos + SegmentSize(pos);
}

BYTE& JpegFile::At(size_t pos)
{
    static BYTE dummy;
    return pos < bytes.size() ? (BYTE&)bytes[pos] : dummy;
}

BYTE& JpegFile::Marker(BYTE marker, int nth)
{
    size_t pos = Find(marker, nth);
    // npos + 1 would wrap to 0 and hit the file's first byte.
    return At(pos == std::string::npos ? pos : pos + 1);
}

BYTE* JpegFile::Payload(BYTE marker, int nth)
{
    size_t pos = Find(marker, nth);
    return pos == std::string::npos ? &At(pos) : &At(pos + 4);
}

void JpegFile::SetLength(BYTE marker, int length, int nth)
{
    size_t pos = Find(marker, nth);
    if (pos == std::string::npos)
        return;
    // Only the declared length changes, no bytes move; a CutAfter that follows cuts at the new
    // end.
    At(pos + 2) = (BYTE)(length >> 8);
    At(pos + 3) = (BYTE)length;
}

void JpegFile::Duplicate(BYTE marker)
{
    size_t pos = Find(marker);
    if (pos != std::string::npos)
        bytes.insert(pos, bytes.substr(pos, SegmentSize(pos)));
}

void JpegFile::Remove(BYTE marker)
{
    size_t pos = Find(marker);
    if (pos != std::string::npos)
        bytes.erase(pos, SegmentSize(pos));
}

void JpegFile::CutAfter(BYTE marker, int nth)
{
    size_t pos = Find(marker, nth);
    if (pos != std::string::npos && pos + SegmentSize(pos) < bytes.size())
        bytes.resize(pos + SegmentSize(pos));
}

int JpegFile::Count(BYTE marker) const
{
    int n = 0;
    while (Find(marker, n) != std::string::npos)
        ++n;
    return n;
}

int JpegFile::HuffmanSymbols(int nth) const
{
    size_t pos = Find(0xC4, nth);
    int n = 0;
    // The sixteen counts, one per code length, start after the marker, the length and the table
    // byte: 2 + 2 + 1 = 5 bytes in.
    for (int i = 0; pos != std::string::npos && i < 16; ++i)
        n += (BYTE)bytes[pos + 5 + i];
    return n;
}

BYTE& JpegFile::RestartMarker(int n)
{
    for (size_t pos = ScanDataStart(); pos + 1 < bytes.size(); ++pos) {
        BYTE m = (BYTE)bytes[pos + 1];
        if ((BYTE)bytes[pos] == 0xFF && m >= 0xD0 && m <= 0xD7 && n-- == 0)
            return At(pos + 1);
    }
    return At(std::string::npos);
}

void JpegFile::PlantInScan(BYTE marker)
{
    size_t pos = (ScanDataStart() + bytes.size()) / 2;
    // Steps past places where the new marker would follow an FF, overwrite one, or be followed by
    // a zero byte.
    while (pos + 2 < bytes.size() && ((BYTE)bytes[pos - 1] == 0xFF || (BYTE)bytes[pos] == 0xFF ||
                                      (BYTE)bytes[pos + 1] == 0xFF || (BYTE)bytes[pos + 2] == 0x00))
        ++pos;
    At(pos) = 0xFF;
    At(pos + 1) = marker;
}
