#pragma once
// Plain float records and free functions over them: vectors, 4x4 matrices,
// quaternions, rectangles, colour conversion, the engine's random generator,
// easing curves and the damped follow step. Nothing here allocates.
//
// Conventions (they differ from textbook habits; keep them):
// - angles are radians;
// - tagMATRIX is column-major, element i = column * 4 + row, points are
//   column vectors (p' = M p), translation in elements 12, 13, 14;
// - MakeRotationX/Y/Z are the transposes of the right-hand rotations, while
//   MakeAxisAngleRotation and the quaternions turn the right-hand way;
// - CrossVec3(a, b) is b x a in the usual formula;
// - the view from MakeLookAt is left-handed (looks along +z), perspective
//   depth runs 0..1 with the field of view across the width, ortho is GL-style;
// - packed colours are 0xAABBGGRR (red in the lowest byte).
#include "Types.h"

constexpr float MATH_PI = 3.14159265358979f;
constexpr float MATH_HALF_PI = 1.5707963705062866f;

struct tagVECTOR2 {
    float x, y;
};

struct tagVECTOR3 {
    float x, y, z;
};

// Four floats; most vector operations use x, y, z only and keep w.
struct tagVECTOR4 {
    float x, y, z, w;
    // Lets a four-float record stand wherever a 3-vector is read.
    constexpr operator tagVECTOR3() const { return {x, y, z}; }
};

struct tagQUATERNION {
    float x, y, z, w; // w is the scalar part
};

struct tagMATRIX {
    float m[16];
};

struct tagCOLOR {
    float r, g, b, a;
};

struct tagRECTF {
    float left, top, right, bottom;
};

struct tagRECT {
    int left, top, right, bottom;
};

struct tagPOINT {
    int x, y;
};

struct tagTWEEN {
    float fStart, fEnd, fTime, fDuration;
};

// Ease type: curve in the low 16 bits, mode in the high bits.
enum : DWORD {
    EASE_LINEAR = 0,
    EASE_QUAD = 1,
    EASE_CUBIC = 2,
    EASE_SINE = 4,
    EASE_EXPO = 8,
    EASE_IN = 0x10000,
    EASE_OUT = 0x20000,
    EASE_INOUT = 0x40000,
};

// Clip-code bits of ClipCodePoints.
enum : DWORD {
    CLIP_BOTTOM = 1, // y < -w
    CLIP_NEAR = 2,   // z < -w
    CLIP_LEFT = 4,   // x < -w
    CLIP_RIGHT = 8,  // x > w
    CLIP_TOP = 16,   // y > w
    CLIP_FAR = 32,   // z > w
};

// ---- globals ----------------------------------------------------------------

extern tagMATRIX mZero, mIdentity;
extern tagVECTOR4 vOrigin, vAxisX, vAxisY, vAxisZ; // points: w = 1
// Axes of the last view MakeLookAt built; camera-facing quads span with them.
extern tagVECTOR4 vViewRight, vViewUp, vViewForward;
extern DWORD dwRandomSeed;            // 1 until SeedRandom
extern DWORD dwClipOr, dwClipAnd;     // codes of the last ClipCodePoints call

// Screen mapping read by ProjectPoints; the renderer's SetScreenRect writes it.
struct tagSCREENPROJ {
    float fCenterX, fCenterY;
    float fHalfWidth;
    float fNegHalfHeight; // minus half the height: screen y runs down
};
extern tagSCREENPROJ ScreenProj;

// Resets the constants and the view axes right and up (forward is left alone).
void InitMathGlobals();

// ---- scalars and colours ------------------------------------------------------

float GetAbs(float x);
float RemapClamped(float x, float fInLo, float fInHi, float fOutLo, float fOutHi);
float Lerp(float a, float b, float t);
float BilinearMix(float a, float b, float c, float d, float u, float v);
float EaseToIdentity(float x, float m, float n);
float CubicFalloff(float x, float c, float w);
float ImpulseCurve(float a, float b);
float ExpFalloff(float x, float k, float n);
// Low 8 bits of x * 255 truncated toward zero: no clamping (1.01 gives 1).
BYTE FloatToByte(float x);
float ByteToFloat(BYTE b);
void BytesToColor(DWORD dwColor, tagCOLOR& out);
void ColorToBytes(const tagCOLOR& c, DWORD& out);

constexpr DWORD PackColor(BYTE r, BYTE g, BYTE b, BYTE a)
{
    return (DWORD)r | ((DWORD)g << 8) | ((DWORD)b << 16) | ((DWORD)a << 24);
}

// ---- vectors (x, y, z; the w of a four-float record is kept) ------------------

void AddVec3(tagVECTOR3& v, const tagVECTOR3& w);
void AddVec3(tagVECTOR4& v, const tagVECTOR3& w);
void ScaleVec3(tagVECTOR3& v, float s);
void ScaleVec3(tagVECTOR4& v, float s);
// out.xyz = v.xyz - w.xyz (or times s), out.w = v.w
void SubtractVec4(const tagVECTOR4& v, const tagVECTOR4& w, tagVECTOR4& out);
void ScaleVec4(const tagVECTOR4& v, float s, tagVECTOR4& out);

float GetVec3Length(const tagVECTOR3& v);
// In place; a zero vector stays unchanged. NormalizeVector is the same.
void NormalizeVec3(tagVECTOR3& v);
void NormalizeVec3(tagVECTOR4& v);
void NormalizeVector(tagVECTOR3& v);
void NormalizeVector(tagVECTOR4& v);
float DotVec3(const tagVECTOR3& a, const tagVECTOR3& b);
// out = b x a (right-hand formula); out may be a or b.
void CrossVec3(const tagVECTOR3& a, const tagVECTOR3& b, tagVECTOR3& out);
void CrossVec3(const tagVECTOR3& a, const tagVECTOR3& b, tagVECTOR4& out);
// v - 2 (v . n) n, n a unit normal
void ReflectVec3(const tagVECTOR3& v, const tagVECTOR3& n, tagVECTOR3& out);
void ReflectVec3(const tagVECTOR3& v, const tagVECTOR3& n, tagVECTOR4& out);

// out = M (p.x, p.y, p.z, 1): all four components, or x, y, z of it.
void TransformPoint(const tagVECTOR3& p, tagVECTOR4& out, const tagMATRIX& M);
void TransformPoint(const tagVECTOR3& p, tagVECTOR3& out, const tagMATRIX& M);
// v = M (x, y, z, 0) in place.
void TransformVector(tagVECTOR4& v, const tagMATRIX& M);
void TransformVector(tagVECTOR3& v, const tagMATRIX& M);
// p = M (x, y, z, 1) in place.
void TransformPointInPlace(tagVECTOR4& p, const tagMATRIX& M);
void TransformPointInPlace(tagVECTOR3& p, const tagMATRIX& M);
// Each input (w ignored) as M (x, y, z, 1) into a three-float output.
void TransformPoints(const tagMATRIX& M, const tagVECTOR4* pIn, tagVECTOR3* pOut, int nCount);
// Inputs are 32-byte records, outputs 48-byte vertices; the first three floats
// of each are the position. Maps through M and the perspective divide to screen
// pixels with ScreenProj; z' = Z / W.
void ProjectPoints(const tagMATRIX& M, const void* pIn, void* pOut, int nCount);
// Clip codes (CLIP_*) of M (x, y, z, 1) for points four floats apart; writes
// their OR and AND into dwClipOr and dwClipAnd.
void ClipCodePoints(const tagMATRIX& M, const tagVECTOR4* pPoints, int nCount);
// The same on screen pixels (ScreenProj): 8 x > 2047, 1 y > 2047, 32 z > 1,
// 4 x < -2048, 16 y < -2048, 2 z < 0.
void ScreenClipCodePoints(const tagMATRIX& M, const tagVECTOR4* pPoints, int nCount);
// Euler angles (x, y, z) that turn the model's forward axis along v.
void GetEulerFromDirection(tagVECTOR3& out, const tagVECTOR3& v);
void GetEulerFromDirection(tagVECTOR4& out, const tagVECTOR3& v);

// ---- matrices (result first, except MultiplyMatrix) ---------------------------

void SetZeroMatrix(tagMATRIX& M);
void SetIdentityMatrix(tagMATRIX& M);
void TransposeMatrix(tagMATRIX& M);
// out = A B; out may be A or B.
void MultiplyMatrix(const tagMATRIX& A, const tagMATRIX& B, tagMATRIX& out);
void MakeRotationX(tagMATRIX& M, float a);
void MakeRotationY(tagMATRIX& M, float a);
void MakeRotationZ(tagMATRIX& M, float a);
// Right-hand turn about the normalised axis (opposite to MakeRotationX & co.).
void MakeAxisAngleRotation(tagMATRIX& M, const tagVECTOR3& axis, float a);
// Ry(y) Rz(z) Rx(x), columns scaled by sx, sy, sz, translated by p.
void ComposeMatrix(tagMATRIX& M, const tagVECTOR3& p, const tagVECTOR3& angles, float sx, float sy,
                   float sz);
// As ComposeMatrix with a quarter turn Ry(pi/2) after the Euler rotation.
void ComposeMatrixTurned(tagMATRIX& M, const tagVECTOR3& p, const tagVECTOR3& angles, float sx,
                         float sy, float sz);
// ComposeMatrix times Ry(-pi/2) Rx(pi/2).
void ComposeMatrixUpright(tagMATRIX& M, const tagVECTOR3& p, const tagVECTOR3& angles, float sx,
                          float sy, float sz);
// Ry(-y) Rz(-z) Rx(-x). Not the inverse of ComposeMatrix's rotation.
void MakeInverseEulerRotation(tagMATRIX& M, const tagVECTOR3& angles);
// Left-handed view; also stores its axes in vViewRight, vViewUp, vViewForward.
void MakeLookAt(tagMATRIX& M, const tagVECTOR3& eye, const tagVECTOR3& target, const tagVECTOR3& up,
                float fRoll);
// Depth 0 at near to 1 at far; fov spans the width, aspect = width / height.
void MakePerspective(tagMATRIX& M, float fNear, float fFar, float fFov, float fAspect);
// GL-style: depth -1 at near to 1 at far, looking along -z.
void MakeOrtho(tagMATRIX& M, float l, float r, float b, float t, float n, float f);

// ---- quaternions ----------------------------------------------------------

// (axis sin(a/2), cos(a/2)); the axis is not normalised.
void MakeQuatFromAxisAngle(tagQUATERNION& q, const tagVECTOR3& axis, float a);
// Axis into out.xyz (zero for no turn), angle into out.w.
void GetQuatAxisAngle(tagVECTOR4& out, const tagQUATERNION& q);
void MakeMatrixFromQuat(tagMATRIX& M, const tagQUATERNION& q);
// The turn between unit vectors a and b about b x a (as CrossVec3): its
// MakeMatrixFromQuat matrix takes b onto a. Opposite vectors give a half turn.
void MakeQuatFromVectors(tagQUATERNION& q, const tagVECTOR3& a, const tagVECTOR3& b);
void MakeQuatFromMatrix(tagQUATERNION& q, const tagMATRIX& M);
void NormalizeQuat(tagQUATERNION& q);
float DotQuat(const tagQUATERNION& a, const tagQUATERNION& b);
// Along the shorter arc; the result is not normalised.
void SlerpQuat(tagQUATERNION& out, const tagQUATERNION& a, const tagQUATERNION& b, float t);

// ---- random numbers, easing, following ----------------------------------------

void SeedRandom(DWORD dwSeed);
int RandomInt();     // 0 .. 32767
float RandomFloat(); // 0 .. 1 inclusive
float Ease(const tagTWEEN& tween, DWORD dwType);
// One damped-spring step of P towards the rest distance from T, damped by the
// motion of O relative to T; out = P moved (w kept). out may be P.
void FollowStep(tagVECTOR4& out, const tagVECTOR4& P, const tagVECTOR3& T, const tagVECTOR3& O,
                float fStrength, float fStiffness, float fRest, float fDamping);

// ---- rectangles -------------------------------------------------------------

void SetRectF(tagRECTF& r, float left, float top, float right, float bottom);
void OffsetRectF(tagRECTF& r, float dx, float dy);
void InflateRectF(tagRECTF& r, float dx, float dy);
int UnionRect(tagRECT& out, const tagRECT& a, const tagRECT& b); // returns 1
// left <= x < right and top <= y < bottom
bool PointInRect(const tagPOINT& pt, const tagRECT& r);
bool PointInRectWH(const tagPOINT& pt, int x, int y, int w, int h);
bool PointInRectF(const tagVECTOR2& pt, const tagRECTF& r);
bool PointInRectFWH(const tagVECTOR2& pt, float x, float y, float w, float h);
