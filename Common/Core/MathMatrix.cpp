// Vectors, 4x4 matrices, view and projection, point transforms and clip codes.
#include <cmath>
#include <cstring>

#include "MathLib.h"

namespace {
// Elements are stored column by column as m[column * 4 + row], so m[12] to m[14] hold the
// translation and points multiply as column vectors on the right.
constexpr tagMATRIX kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The shared bodies of the 3- and 4-float overloads: only x, y, z are touched.
template <class V> void AddXyz(V& v, const tagVECTOR3& w)
{
    v.x += w.x;
    v.y += w.y;
    v.z += w.z;
}

template <class V> void ScaleXyz(V& v, float s)
{
    v.x *= s;
    v.y *= s;
    v.z *= s;
}

// Divides only when the length is above zero, so a zero vector comes back unchanged instead of as
// NaN. A w member takes no part in the length or the division.
template <class V> void NormalizeXyz(V& v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
}

template <class V> void SetXyz(V& out, float x, float y, float z)
{
    out.x = x;
    out.y = y;
    out.z = z;
}

// Gives b x a in the right-hand formula: X crossed with Y yields (0, 0, -1). The argument order
// therefore decides which way the result faces.
template <class V> void CrossXyz(const tagVECTOR3& a, const tagVECTOR3& b, V& out)
{
    SetXyz(out, a.z * b.y - a.y * b.z, a.x * b.z - a.z * b.x, a.y * b.x - a.x * b.y);
}

// Computes v - 2(v.n)n, which is a mirror image only if n has unit length. With v = (1, -1, 0) and
// n = (0, 1, 0), k is -2 and the result is (1, 1, 0).
template <class V> void ReflectXyz(const tagVECTOR3& v, const tagVECTOR3& n, V& out)
{
    float k = 2.0f * DotVec3(v, n);
    SetXyz(out, v.x - k * n.x, v.y - k * n.y, v.z - k * n.z);
}

// M (x, y, z, w) as four floats.
tagVECTOR4 Apply(const tagMATRIX& M, float x, float y, float z, float w)
{
    const float* m = M.m;
    return {m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
            m[2] * x + m[6] * y + m[10] * z + m[14] * w, m[3] * x + m[7] * y + m[11] * z + m[15] * w};
}

template <class V> void GetEulerXyz(V& out, const tagVECTOR3& v)
{
    tagVECTOR3 n = v;
    NormalizeVec3(n);
    // Turning by -yaw brings n to x = 0 with z at or below zero, so the second atan2 yields an
    // elevation of at most a quarter turn either way. Subtracting a quarter turn from yaw makes +X
    // the zero direction: v = (1, 0, 0) has yaw pi/2 and gives angles of 0.
    float yaw = std::atan2(n.x, -n.z);
    tagMATRIX r;
    MakeRotationY(r, -yaw);
    TransformVector(n, r);
    SetXyz(out, 0.0f, yaw - MATH_HALF_PI, -std::atan2(n.y, -n.z));
}

// Identity turned in the plane of axes p and q: sin at [q][p], -sin at [p][q].
void PlaneRotation(tagMATRIX& M, float a, int p, int q)
{
    float c = std::cos(a), s = std::sin(a);
    M = kIdentity;
    // p * 5 is the diagonal element p * 4 + p. With these signs a positive quarter turn about Z
    // takes +X to -Y.
    M.m[p * 5] = M.m[q * 5] = c;
    M.m[q * 4 + p] = s;
    M.m[p * 4 + q] = -s;
}

// Ry(ay) Rz(az) Rx(ax)
void EulerRotation(tagMATRIX& M, float ax, float ay, float az)
{
    tagMATRIX rz, rx;
    MakeRotationY(M, ay);
    MakeRotationZ(rz, az);
    MakeRotationX(rx, ax);
    // With column vectors the X turn acts on a point first, then Z, then Y. M can be both input
    // and output because MultiplyMatrix builds its result in a temporary.
    MultiplyMatrix(M, rz, M);
    MultiplyMatrix(M, rx, M);
}

void ScaleAndPlace(tagMATRIX& M, const tagVECTOR3& p, float sx, float sy, float sz)
{
    // Each factor scales one whole column, which stretches along the object's own axes before the
    // rotation acts. The translation is not scaled.
    for (int r = 0; r < 3; ++r) {
        M.m[r] *= sx;
        M.m[4 + r] *= sy;
        M.m[8 + r] *= sz;
    }
    M.m[12] += p.x;
    M.m[13] += p.y;
    M.m[14] += p.z;
}

// Clip codes of one clip-space point and their OR / AND over the points.
template <class Code> void AccumulateCodes(const tagMATRIX& M, const tagVECTOR4* pPoints, int nCount,
                                           Code code)
{
    // Zero points leave OR at 0 and AND at all ones. Otherwise a non-zero AND means that the
    // points all fail one common test, and a zero OR means that no point failed a test.
    DWORD dwOr = 0, dwAnd = 0xFFFFFFFF;
    for (int i = 0; i < nCount; ++i) {
        const tagVECTOR4& p = pPoints[i];
        DWORD c = code(Apply(M, p.x, p.y, p.z, 1.0f));
        dwOr |= c;
        dwAnd &= c;
    }
    dwClipOr = dwOr;
    dwClipAnd = dwAnd;
}

// Clip space to screen pixels through ScreenProj; z' = Z / W.
tagVECTOR3 ToScreen(const tagVECTOR4& c)
{
    // Needs a non-zero w. With fHalfWidth and fCenterX both 320, x = 1 and w = 2 give 0.5 * 320 +
    // 320 = 480.
    return {c.x / c.w * ScreenProj.fHalfWidth + ScreenProj.fCenterX,
            c.y / c.w * ScreenProj.fNegHalfHeight + ScreenProj.fCenterY, c.z / c.w};
}
} // namespace

tagMATRIX mZero = {};
tagMATRIX mIdentity = kIdentity;
tagVECTOR4 vOrigin = {0, 0, 0, 1};
tagVECTOR4 vAxisX = {1, 0, 0, 1};
tagVECTOR4 vAxisY = {0, 1, 0, 1};
tagVECTOR4 vAxisZ = {0, 0, 1, 1};
tagVECTOR4 vViewRight = {1, 0, 0, 1};
tagVECTOR4 vViewUp = {0, 1, 0, 1};
tagVECTOR4 vViewForward = {0, 0, 0, 1};
// Both clip code functions overwrite this pair, so read it before the next run.
DWORD dwClipOr = 0, dwClipAnd = 0;
// Must be filled before ProjectPoints or ScreenClipCodePoints is used: with these zeros, finite
// points land on pixel (0, 0).
tagSCREENPROJ ScreenProj = {};

void InitMathGlobals()
{
    mZero = {};
    mIdentity = kIdentity;
    vOrigin = {0, 0, 0, 1};
    vAxisX = {1, 0, 0, 1};
    vAxisY = {0, 1, 0, 1};
    vAxisZ = {0, 0, 1, 1};
    vViewRight = {1, 0, 0, 1};
    vViewUp = {0, 1, 0, 1};
}

// ---- vectors ----------------------------------------------------------------

void AddVec3(tagVECTOR3& v, const tagVECTOR3& w) { AddXyz(v, w); }
void AddVec3(tagVECTOR4& v, const tagVECTOR3& w) { AddXyz(v, w); }
void ScaleVec3(tagVECTOR3& v, float s) { ScaleXyz(v, s); }
void ScaleVec3(tagVECTOR4& v, float s) { ScaleXyz(v, s); }

// w is copied from v, not subtracted, so the difference of two points with w = 1 still has w = 1.
void SubtractVec4(const tagVECTOR4& v, const tagVECTOR4& w, tagVECTOR4& out)
{
    out = {v.x - w.x, v.y - w.y, v.z - w.z, v.w};
}

void ScaleVec4(const tagVECTOR4& v, float s, tagVECTOR4& out) { out = {v.x * s, v.y * s, v.z * s, v.w}; }

float GetVec3Length(const tagVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void NormalizeVec3(tagVECTOR3& v) { NormalizeXyz(v); }
void NormalizeVec3(tagVECTOR4& v) { NormalizeXyz(v); }
void NormalizeVector(tagVECTOR3& v) { NormalizeXyz(v); }
void NormalizeVector(tagVECTOR4& v) { NormalizeXyz(v); }

float DotVec3(const tagVECTOR3& a, const tagVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void CrossVec3(const tagVECTOR3& a, const tagVECTOR3& b, tagVECTOR3& out)
{
    tagVECTOR3 r; // out may alias a or b
    CrossXyz(a, b, r);
    out = r;
}

void CrossVec3(const tagVECTOR3& a, const tagVECTOR3& b, tagVECTOR4& out) { CrossXyz(a, b, out); }

void ReflectVec3(const tagVECTOR3& v, const tagVECTOR3& n, tagVECTOR3& out)
{
    tagVECTOR3 r;
    ReflectXyz(v, n, r);
    out = r;
}

void ReflectVec3(const tagVECTOR3& v, const tagVECTOR3& n, tagVECTOR4& out) { ReflectXyz(v, n, out); }

void TransformPoint(const tagVECTOR3& p, tagVECTOR4& out, const tagMATRIX& M)
{
    out = Apply(M, p.x, p.y, p.z, 1.0f);
}

void TransformPoint(const tagVECTOR3& p, tagVECTOR3& out, const tagMATRIX& M)
{
    out = Apply(M, p.x, p.y, p.z, 1.0f);
}

// Passing w = 0 cancels the translation column, so directions turn and scale but do not move. The
// old w is replaced by the bottom-row result, which is 0 when that row is 0, 0, 0, 1.
void TransformVector(tagVECTOR4& v, const tagMATRIX& M) { v = Apply(M, v.x, v.y, v.z, 0.0f); }
void TransformVector(tagVECTOR3& v, const tagMATRIX& M) { v = Apply(M, v.x, v.y, v.z, 0.0f); }
// The incoming w is ignored and taken as 1, and no divide by the resulting w is done here.
void TransformPointInPlace(tagVECTOR4& p, const tagMATRIX& M) { p = Apply(M, p.x, p.y, p.z, 1.0f); }
void TransformPointInPlace(tagVECTOR3& p, const tagMATRIX& M) { p = Apply(M, p.x, p.y, p.z, 1.0f); }

void TransformPoints(const tagMATRIX& M, const tagVECTOR4* pIn, tagVECTOR3* pOut, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        pOut[i] = Apply(M, pIn[i].x, pIn[i].y, pIn[i].z, 1.0f);
}

// Reads a position from the start of each 32-byte record and writes the screen point at the start
// of each 48-byte one, leaving the rest of the output record alone. The buffers must not overlap:
// in place, output 2 at byte 96 would destroy input 3 before it is read.
void ProjectPoints(const tagMATRIX& M, const void* pIn, void* pOut, int nCount)
{
    const BYTE* src = static_cast<const BYTE*>(pIn);
    BYTE* dst = static_cast<BYTE*>(pOut);
    for (int i = 0; i < nCount; ++i, src += 32, dst += 48) {
        float p[3];
        std::memcpy(p, src, sizeof(p));
        tagVECTOR3 s = ToScreen(Apply(M, p[0], p[1], p[2], 1.0f));
        std::memcpy(dst, &s, sizeof(s));
    }
}

void ClipCodePoints(const tagMATRIX& M, const tagVECTOR4* pPoints, int nCount)
{
    // Comparing against w instead of dividing keeps the tests usable when w is 0. A point exactly
    // on a plane counts as inside; x = 3 with w = 2 sets CLIP_RIGHT.
    AccumulateCodes(M, pPoints, nCount, [](const tagVECTOR4& c) {
        DWORD code = 0;
        if (c.x > c.w) code |= CLIP_RIGHT;
        if (c.y > c.w) code |= CLIP_TOP;
        if (c.z > c.w) code |= CLIP_FAR;
        if (c.x < -c.w) code |= CLIP_LEFT;
        if (c.y < -c.w) code |= CLIP_BOTTOM;
        if (c.z < -c.w) code |= CLIP_NEAR;
        return code;
    });
}

void ScreenClipCodePoints(const tagMATRIX& M, const tagVECTOR4* pPoints, int nCount)
{
    AccumulateCodes(M, pPoints, nCount, [](const tagVECTOR4& c) {
        // Tests the pixel position after the divide, with depth limits of 0 and 1, the range
        // MakePerspective produces between near and far.
        tagVECTOR3 s = ToScreen(c);
        DWORD code = 0;
        if (s.x > 2047.0f) code |= 8;
        if (s.y > 2047.0f) code |= 1;
        if (s.z > 1.0f) code |= 32;
        if (s.x < -2048.0f) code |= 4;
        if (s.y < -2048.0f) code |= 16;
        if (s.z < 0.0f) code |= 2;
        return code;
    });
}

// Moves P along the line from T by a spring term towards distance fRest plus a damping term from
// the offset O - T. With strength 1, stiffness 0.5, rest 10, damping 0 and a distance of 14, F is
// -2 and P ends 12 away from T.
void FollowStep(tagVECTOR4& out, const tagVECTOR4& P, const tagVECTOR3& T, const tagVECTOR3& O,
                float fStrength, float fStiffness, float fRest, float fDamping)
{
    tagVECTOR4 r = P; // out may be P
    tagVECTOR3 D = {P.x - T.x, P.y - T.y, P.z - T.z};
    float dist = GetVec3Length(D);
    // At distance zero there is no direction to push along, so P is passed through unchanged.
    if (dist != 0.0f) {
        float k = fStrength > 1.0f ? 1.0f : fStrength;
        tagVECTOR3 V = {(O.x - T.x) * k, (O.y - T.y) * k, (O.z - T.z) * k};
        float F = k * (fDamping * DotVec3(D, V) / dist + (fRest - dist) * fStiffness);
        ScaleVec3(D, F / dist);
        AddVec3(r, D);
    }
    out = r;
}

void GetEulerFromDirection(tagVECTOR3& out, const tagVECTOR3& v) { GetEulerXyz(out, v); }
void GetEulerFromDirection(tagVECTOR4& out, const tagVECTOR3& v) { GetEulerXyz(out, v); }

// ---- matrices ---------------------------------------------------------------

void SetZeroMatrix(tagMATRIX& M) { M = {}; }
void SetIdentityMatrix(tagMATRIX& M) { M = kIdentity; }

void TransposeMatrix(tagMATRIX& M)
{
    // Starting r at c + 1 visits each off-diagonal pair once; a full loop would swap every pair
    // back.
    for (int c = 0; c < 4; ++c)
        for (int r = c + 1; r < 4; ++r) {
            float t = M.m[c * 4 + r];
            M.m[c * 4 + r] = M.m[r * 4 + c];
            M.m[r * 4 + c] = t;
        }
}

// out = A * B, so B acts on a point first. The temporary lets out be A or B.
void MultiplyMatrix(const tagMATRIX& A, const tagMATRIX& B, tagMATRIX& out)
{
    tagMATRIX t;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += A.m[k * 4 + r] * B.m[c * 4 + k];
            t.m[c * 4 + r] = sum;
        }
    out = t;
}

void MakeRotationX(tagMATRIX& M, float a) { PlaneRotation(M, a, 1, 2); }
void MakeRotationY(tagMATRIX& M, float a) { PlaneRotation(M, a, 2, 0); }
void MakeRotationZ(tagMATRIX& M, float a) { PlaneRotation(M, a, 0, 1); }

// A positive angle turns the opposite way to MakeRotationX, Y and Z: about Z it puts +sin in m[1],
// where they put -sin. The axis may have any non-zero length.
void MakeAxisAngleRotation(tagMATRIX& M, const tagVECTOR3& axis, float a)
{
    tagVECTOR3 n = axis;
    NormalizeVec3(n);
    const float x = n.x, y = n.y, z = n.z;
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    M = {};
    M.m[0] = c + x * x * t;
    M.m[4] = x * y * t - z * s;
    M.m[8] = x * z * t + y * s;
    M.m[1] = x * y * t + z * s;
    M.m[5] = c + y * y * t;
    M.m[9] = y * z * t - x * s;
    M.m[2] = x * z * t - y * s;
    M.m[6] = y * z * t + x * s;
    M.m[10] = c + z * z * t;
    M.m[15] = 1.0f;
}

void ComposeMatrix(tagMATRIX& M, const tagVECTOR3& p, const tagVECTOR3& angles, float sx, float sy,
                   float sz)
{
    EulerRotation(M, angles.x, angles.y, angles.z);
    ScaleAndPlace(M, p, sx, sy, sz);
}

void ComposeMatrixTurned(tagMATRIX& M, const tagVECTOR3& p, const tagVECTOR3& angles, float sx,
                         float sy, float sz)
{
    tagMATRIX turn;
    EulerRotation(M, angles.x, angles.y, angles.z);
    MakeRotationY(turn, MATH_HALF_PI);
    // The extra quarter turn goes on the left, so it follows the Euler turns. It must come before
    // ScaleAndPlace, or it would swing the position p around the origin as well.
    MultiplyMatrix(M, turn, M);
    ScaleAndPlace(M, p, sx, sy, sz);
}

void ComposeMatrixUpright(tagMATRIX& M, const tagVECTOR3& p, const tagVECTOR3& angles, float sx,
                          float sy, float sz)
{
    tagMATRIX ry, rx;
    ComposeMatrix(M, p, angles, sx, sy, sz);
    MakeRotationY(ry, -MATH_HALF_PI);
    MakeRotationX(rx, MATH_HALF_PI);
    // Multiplied in on the right, this turn reaches local points before scale, angles and
    // position, and leaves the translation as it was. It takes local +Z to +Y and local +Y to -X,
    // so sy stretches local Z.
    MultiplyMatrix(ry, rx, ry);
    MultiplyMatrix(M, ry, M);
}

void MakeInverseEulerRotation(tagMATRIX& M, const tagVECTOR3& angles)
{
    EulerRotation(M, -angles.x, -angles.y, -angles.z);
}

void MakeLookAt(tagMATRIX& M, const tagVECTOR3& eye, const tagVECTOR3& target, const tagVECTOR3& up,
                float fRoll)
{
    tagVECTOR3 f = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    NormalizeVec3(f);
    // s = up x f and u = f x s in the right-hand formula (CrossVec3 swaps).
    tagVECTOR3 s, u;
    // up must not be parallel to the view direction, or s and u become zero. With eye (0, 0, -5),
    // target at the origin and up = +Y, f is +Z, s is +X, u is +Y, and the origin lands at view z
    // = 5.
    CrossVec3(f, up, s);
    CrossVec3(s, f, u);
    NormalizeVec3(s);
    NormalizeVec3(u);

    M = {};
    M.m[0] = s.x, M.m[4] = s.y, M.m[8] = s.z;
    M.m[1] = u.x, M.m[5] = u.y, M.m[9] = u.z;
    M.m[2] = f.x, M.m[6] = f.y, M.m[10] = f.z;
    M.m[12] = -DotVec3(s, eye);
    M.m[13] = -DotVec3(u, eye);
    M.m[14] = -DotVec3(f, eye);
    M.m[15] = 1.0f;

    // Stored before the roll is applied, so these shared axes describe the unrolled view.
    vViewForward = {f.x, f.y, f.z, 1.0f};
    vViewRight = {s.x, s.y, s.z, 1.0f};
    vViewUp = {u.x, u.y, u.z, 1.0f};

    if (fRoll != 0.0f) {
        tagMATRIX rz;
        MakeRotationZ(rz, -fRoll);
        MultiplyMatrix(rz, M, M);
    }
}

// Maps z = fNear to depth 0 and z = fFar to depth 1, with w equal to z. For near 1 and far 5,
// m[10] is 1.25 and m[14] is -1.25, so z = 5 gives 5 / 5 = 1. fFov is the full horizontal angle in
// radians.
void MakePerspective(tagMATRIX& M, float fNear, float fFar, float fFov, float fAspect)
{
    const float c = std::cos(fFov / 2.0f), s = std::sin(fFov / 2.0f);
    M = kIdentity;
    M.m[0] = c;
    M.m[5] = c * fAspect;
    M.m[10] = s / (1.0f - fNear / fFar);
    M.m[14] = -fNear * M.m[10];
    M.m[11] = s;
    M.m[15] = 0.0f;
    // The terms were built scaled by s; dividing turns c into the cotangent. The test skips a
    // division by zero and a pointless one by 1.
    if (s != 1.0f && s != 0.0f) {
        M.m[0] /= s;
        M.m[5] /= s;
        M.m[10] /= s;
        M.m[14] /= s;
        M.m[11] = 1.0f;
    }
}

// Maps the box to -1..1 on each axis, with z = -n going to -1 and z = -f to 1. Each pair of bounds
// must differ. For l = 0 and r = 640, m[12] is -1, so x = 0 gives -1 and x = 640 gives 1.
void MakeOrtho(tagMATRIX& M, float l, float r, float b, float t, float n, float f)
{
    M = {};
    M.m[0] = 2.0f / (r - l);
    M.m[12] = -(r + l) / (r - l);
    M.m[5] = 2.0f / (t - b);
    M.m[13] = -(t + b) / (t - b);
    M.m[10] = -2.0f / (f - n);
    M.m[14] = -(f + n) / (f - n);
    M.m[15] = 1.0f;
}
