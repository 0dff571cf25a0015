/*
 * Places a rectangle around a centre point and gives the projection the same centre and half
 * sizes.
 */
#include "ScreenRect.h"

#include "MathLib.h"

tagSCREENRECT ScreenRect;

void SetScreenRect(float cx, float cy, float fWidth, float fHeight, float fAspect)
{
    ScreenRect.fCenterX = cx;
    ScreenRect.fCenterY = cy;
    ScreenRect.fWidth = fWidth;
    ScreenRect.fHeight = fHeight;
    ScreenRect.fLeft = cx - fWidth / 2;
    ScreenRect.fRight = ScreenRect.fLeft + fWidth;
    // The top is the smaller value: centre 300 and height 600 give 0 and 600.
    ScreenRect.fTop = cy - fHeight / 2;
    ScreenRect.fBottom = ScreenRect.fTop + fHeight;
    ScreenRect.fAspect = fAspect;
    ScreenProj.fCenterX = cx;
    ScreenProj.fCenterY = cy;
    ScreenProj.fHalfWidth = fWidth / 2;
    ScreenProj.fNegHalfHeight = -fHeight / 2;
}
