#pragma once
// Cut-scene sequence files written byte by byte (little-endian) from a
// description: the header, camera tracks (a 128-byte camera block and keys)
// and object tracks (a 316-byte record and keys). Counts can be overridden to
// write damaged files.
#include <cstdint>
#include <string>
#include <vector>

#include "MeshWriter.h"

namespace meshwriter {

// A camera block of 32 words; the fields the sequence tests look at.
struct SeqCamera {
    float vEye[4] = {0, 0, 0, 1};
    float vTarget[4] = {0, 0, 1, 1};
    float vUp[4] = {0, 1, 0, 1};
    float vDirection[4] = {0, 0, -1, 1};
    float fNear = 1, fFar = 1000, fFov = 1;
    float fRest[13] = {};
};

struct SeqObjectKey {
    float fTime = 0;
    float vPosition[4] = {0, 0, 0, 1};
    float vRotation[4] = {0, 0, 0, 1};
    float fScale = 1;
    float vScale[3] = {1, 1, 1};
    float fAnimTime = 0;
    uint32_t dwFlags = 0;
};

struct SeqTrack {
    int32_t iType = 0;
    int32_t nKeysOverride = -1; // -1: the real count
    SeqCamera Camera;
    std::vector<std::pair<float, SeqCamera>> CameraKeys;
    std::string szPath; // object tracks
    SeqObjectKey Record;
    std::vector<SeqObjectKey> ObjectKeys;
};

struct Seq {
    float fEnd = 0, fSpeed = 1;
    int32_t nTracksOverride = -1;
    std::vector<SeqTrack> Tracks;
};

Bytes WriteSequence(const Seq& d);

} // namespace meshwriter
