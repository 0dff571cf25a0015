/*
 * Turns a sequence description into file bytes in one pass: the helpers append to a single growing
 * buffer, so the order of the calls is the file layout. Floats go out as their raw bits through
 * U32, whose shifts fix the byte order on any host. An overridden count changes only the number
 * written; the tracks and keys after it stay the real ones.
 */
#include "SequenceWriter.h"

#include <cstring>

namespace meshwriter {
namespace {

void U32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((uint8_t)(v >> (8 * i)));
}
void F32(Bytes& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(b, v);
}
void Floats(Bytes& b, const float* p, int n)
{
    for (int i = 0; i < n; ++i)
        F32(b, p[i]);
}
void Camera(Bytes& b, const SeqCamera& c)
{
    Floats(b, c.vEye, 4);
    Floats(b, c.vTarget, 4);
    Floats(b, c.vUp, 4);
    Floats(b, c.vDirection, 4);
    F32(b, c.fNear);
    F32(b, c.fFar);
    F32(b, c.fFov);
    Floats(b, c.fRest, 13);
}
void ObjectKey(Bytes& b, const SeqObjectKey& k, bool bWithTime)
{
    if (bWithTime)
        F32(b, k.fTime);
    Floats(b, k.vPosition, 4);
    Floats(b, k.vRotation, 4);
    F32(b, k.fScale);
    Floats(b, k.vScale, 3);
    F32(b, k.fAnimTime);
    U32(b, k.dwFlags);
}

} // namespace

Bytes WriteSequence(const Seq& d)
{
    Bytes b;
    U32(b, 0);
    // Any negative override means the real count, so 0 can still be forced.
    U32(b, (uint32_t)(d.nTracksOverride >= 0 ? d.nTracksOverride : (int32_t)d.Tracks.size()));
    F32(b, d.fEnd);
    F32(b, d.fSpeed);
    for (const SeqTrack& t : d.Tracks) {
        U32(b, (uint32_t)t.iType);
        const size_t n = t.iType == 0 ? t.CameraKeys.size() : t.ObjectKeys.size();
        U32(b, (uint32_t)(t.nKeysOverride >= 0 ? t.nKeysOverride : (int32_t)n));
        if (t.iType == 0) {
            Camera(b, t.Camera);
            for (const auto& k : t.CameraKeys) {
                F32(b, k.first);
                Camera(b, k.second);
            }
        } else {
            // Zero-padded or cut to 260 bytes; a path that long has no terminator. The untimed
            // record adds 56, making 316.
            for (size_t i = 0; i < 260; ++i)
                b.push_back(i < t.szPath.size() ? (uint8_t)t.szPath[i] : 0);
            ObjectKey(b, t.Record, false);
            for (const SeqObjectKey& k : t.ObjectKeys)
                ObjectKey(b, k, true);
        }
    }
    return b;
}

} // namespace meshwriter
