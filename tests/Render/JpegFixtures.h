#pragma once
// The committed JPEG test files (Data/jpeg, made by Data/make-jpeg-fixtures.sh)
// and a small editor for damaging their segments.
#include <string>

#include "Types.h"

// The folder of the JPEG test files, with a trailing '/'.
std::string JpegFixtureDir();
// A test file's bytes; empty when missing.
std::string JpegFixture(const std::string& name);

// Segments are found by walking the file from its start-of-image marker up
// to the scan; each edit addresses the nth segment of its kind (the first by
// default).
class JpegFile {
public:
    explicit JpegFile(std::string b) : bytes(std::move(b)) {}

    bool Valid() const { return Find(0xDA) != std::string::npos; }
    // The marker byte and the payload (after the length) of a segment.
    BYTE& Marker(BYTE marker, int nth = 0);
    BYTE* Payload(BYTE marker, int nth = 0);
    void SetLength(BYTE marker, int length, int nth = 0);
    void Duplicate(BYTE marker);
    void Remove(BYTE marker);
    // Ends the file where the segment's (possibly edited) length ends it.
    void CutAfter(BYTE marker, int nth = 0);
    // Symbols of the first table of a Huffman segment.
    int HuffmanSymbols(int nth = 0) const;
    // How many segments of the kind precede the scan.
    int Count(BYTE marker) const;
    // The second byte of the n-th restart marker in the scan data.
    BYTE& RestartMarker(int n);
    // Overwrites two bytes in the middle of the scan data with a marker.
    void PlantInScan(BYTE marker);

    std::string bytes;

private:
    size_t Find(BYTE marker, int nth = 0) const;
    size_t SegmentSize(size_t pos) const;
    size_t ScanDataStart() const;
    BYTE& At(size_t pos);
};
