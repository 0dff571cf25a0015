#pragma once
// CSky (pSky): the environment around the camera, a slowly turning sky dome
// with a sun or a moon sprite, and the water texture animation that ".msh"
// water surfaces bind. CBillboard: a camera-facing quad cut from a sprite sheet.
#include "MathLib.h"
#include "Types.h"

class CActor;
struct tagITEXINFO;

// The sky dome's turn in radians, [0, 2 pi); kept across loads.
extern float fSkyAngle;
// The water animation of all models: the sky's texture slot and the game
// clock tick of its last change.
extern int iWaterTexture;
extern DWORD dwWaterTick;

class CBillboard {
public:
    CBillboard();
    CBillboard(const char* szPath, int nColumns, int nRows, DWORD dwTextureFlags);
    ~CBillboard();
    CBillboard(const CBillboard&) = delete;
    CBillboard& operator=(const CBillboard&) = delete;

    // Columns and rows below 1 count as 1.
    int Load(const char* szPath, int nColumns, int nRows, DWORD dwTextureFlags);
    void Release();
    void Reset();
    // Takes its own reference to the other's texture; null resets.
    void CopyFrom(const CBillboard* pOther);
    // Facing the camera at vPosition in the world; not drawn when its first
    // corner projects outside the depth range (behind the camera).
    void Draw(DWORD dwColor, DWORD dwFlags);
    // vPosition in screen pixels (y down); flags bit 0: no roll.
    void DrawScreen(DWORD dwColor, DWORD dwFlags);
    // The bottom fy of the height and the centred fx of the width, cut from the cell alike.
    void DrawPartial(DWORD dwColor, float fx, float fy);

    tagVECTOR4 vPosition; // w = 1
    float fRoll;
    float fWidth, fHeight;
    int iFrame;
    int nFrames; // columns x rows
    tagITEXINFO* pTexture;
    int nColumns;
    float fInvColumns, fInvRows;

private:
    // The cell of the current frame: left, top and its size in texture space.
    void GetCell(float& u, float& v, float& du, float& dv) const;
};

class CSky {
public:
    static constexpr int MAX_WATER_TEXTURES = 32;

    CSky();
    ~CSky() {}
    CSky(const CSky&) = delete;
    CSky& operator=(const CSky&) = delete;

    // From the "Globals" section of pSceneIni; a loaded sky is unloaded first.
    int Load();
    void LoadWaterTextures();
    void ReleaseWaterTextures();
    void Unload();
    void Render();
    void SetDefaultLight();

    CActor* pSpace; // loaded and released, never drawn
    CActor* pSkyActor;
    CBillboard* pSun;
    CBillboard* pMoon;
    int bSun; // 1 sun, 0 moon
    int bScrolling;
    float fScrollSpeed;
    tagITEXINFO* pWaterTextures[MAX_WATER_TEXTURES]; // a missing one leaves its slot empty
    int nWaterTextures;                               // at least 1
};
