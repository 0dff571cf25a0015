#pragma once
// The screen rectangle of the frame: centre, size, edges and aspect, read by
// the on-screen message and the point projection.
struct tagSCREENRECT {
    float fCenterX, fCenterY;
    float fWidth, fHeight;
    float fLeft, fRight, fTop, fBottom;
    float fAspect;
};
extern tagSCREENRECT ScreenRect;

// Also sets the projection values of ProjectPoints (ScreenProj).
void SetScreenRect(float cx, float cy, float fWidth, float fHeight, float fAspect);
