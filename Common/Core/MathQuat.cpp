// Quaternions: axis-angle, matrix conversion both ways, slerp.
#include <cmath>

#include "MathLib.h"

void MakeQuatFromAxisAngle(tagQUATERNION& q, const tagVECTOR3& axis, float a)
{
    float s = std::sin(a / 2.0f);
    q = {axis.x * s, axis.y * s, axis.z * s, std::cos(a / 2.0f)};
}

void GetQuatAxisAngle(tagVECTOR4& out, const tagQUATERNION& q)
{
    // Rounding can push w of a unit quaternion just past 1.
    float w = q.w > 1.0f ? 1.0f : (q.w < -1.0f ? -1.0f : q.w);
    float half = std::acos(w);
    float s = std::sin(half);
    out.w = 2.0f * half;
    if (s == 0.0f)
        out.x = out.y = out.z = 0.0f;
    else {
        out.x = q.x / s;
        out.y = q.y / s;
        out.z = q.z / s;
    }
}

void MakeMatrixFromQuat(tagMATRIX& M, const tagQUATERNION& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    M = {};
    M.m[0] = 1.0f - 2.0f * (y * y + z * z);
    M.m[4] = 2.0f * (x * y - z * w);
    M.m[8] = 2.0f * (x * z + y * w);
    M.m[1] = 2.0f * (x * y + z * w);
    M.m[5] = 1.0f - 2.0f * (x * x + z * z);
    M.m[9] = 2.0f * (y * z - x * w);
    M.m[2] = 2.0f * (x * z - y * w);
    M.m[6] = 2.0f * (y * z + x * w);
    M.m[10] = 1.0f - 2.0f * (x * x + y * y);
    M.m[15] = 1.0f;
}

void MakeQuatFromVectors(tagQUATERNION& q, const tagVECTOR3& a, const tagVECTOR3& b)
{
    float t = 2.0f * (DotVec3(a, b) + 1.0f);
    if (!(t > 1e-6f)) {
        // (Nearly) opposite vectors: b x a is lost in rounding, but any axis
        // across a makes the half turn; cross a with a main axis it is not
        // close to, so the axis is well formed.
        tagVECTOR3 other = std::fabs(a.x) < 0.9f ? tagVECTOR3{1, 0, 0} : tagVECTOR3{0, 1, 0};
        tagVECTOR3 axis;
        CrossVec3(a, other, axis);
        NormalizeVec3(axis);
        q = {axis.x, axis.y, axis.z, 0.0f};
        return;
    }
    float s = std::sqrt(t);
    tagVECTOR3 axis;
    CrossVec3(a, b, axis);
    q = {axis.x / s, axis.y / s, axis.z / s, s / 2.0f};
}

void MakeQuatFromMatrix(tagQUATERNION& q, const tagMATRIX& M)
{
    const float* m = M.m;
    float t = m[0] + m[5] + m[10];
    if (t > 0.0f) {
        float s = std::sqrt(t + 1.0f);
        float k = 0.5f / s;
        q = {(m[6] - m[9]) * k, (m[8] - m[2]) * k, (m[1] - m[4]) * k, s / 2.0f};
    } else {
        auto at = [m](int c, int r) { return m[c * 4 + r]; };
        int i = 0;
        if (m[0] < m[5])
            i = 1;
        if (m[10] > at(i, i))
            i = 2;
        const int j = (i + 1) % 3, k = (j + 1) % 3;
        float s = std::sqrt(at(i, i) - (at(j, j) + at(k, k)) + 1.0f);
        float v[3];
        v[i] = s / 2.0f;
        float h = s != 0.0f ? 0.5f / s : 0.0f;
        // Same numerators as the positive-trace branch (m6 - m9, m8 - m2,
        // m1 - m4), so both branches give the same turn, not its inverse.
        float w = (at(j, k) - at(k, j)) * h;
        v[j] = (at(i, j) + at(j, i)) * h;
        v[k] = (at(i, k) + at(k, i)) * h;
        q = {v[0], v[1], v[2], w};
    }
    NormalizeQuat(q);
}

void NormalizeQuat(tagQUATERNION& q)
{
    float n2 = DotQuat(q, q);
    if (n2 > 0.0f) {
        float n = std::sqrt(n2);
        q = {q.x / n, q.y / n, q.z / n, q.w / n};
    }
}

float DotQuat(const tagQUATERNION& a, const tagQUATERNION& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

void SlerpQuat(tagQUATERNION& out, const tagQUATERNION& a, const tagQUATERNION& b, float t)
{
    tagQUATERNION e = b;
    float c = DotQuat(a, e);
    if (c < 0.0f) { // take the shorter arc
        c = -c;
        e = {-e.x, -e.y, -e.z, -e.w};
    }
    float wa, wb;
    if (1.0f - c > 1e-6f) {
        float theta = std::acos(c);
        float st = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / st;
        wb = std::sin(t * theta) / st;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    out = {wa * a.x + wb * e.x, wa * a.y + wb * e.y, wa * a.z + wb * e.z, wa * a.w + wb * e.w};
}
