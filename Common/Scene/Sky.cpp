/*
 * Draws textured quads, either facing the camera in the world or flat on the screen, and uses them
 * with a sky mesh to paint the background. The quads' corners end up as screen pixels and go
 * through DrawStrip2D, with texture coordinates taken from one cell of a sheet. CSky::Load picks
 * the meshes, sun or moon and water textures from the scene settings, and Render borrows the
 * global camera and render state and puts both back. Render must run before the scene's geometry,
 * because it draws without depth. The sky's angle is a global, so it carries over from one load to
 * the next.
 */
#include "Sky.h"

#include <cmath>

#include "Actor.h"
#include "CameraSet.h"
#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "IniFile.h"
#include "Lighting.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "Texture.h"

float fSkyAngle = 0;
int iWaterTexture;
DWORD dwWaterTick;

namespace {

constexpr float kTwoPi = 6.2831855f;
// The game state of 3D play, the only one in which the sky turns.
constexpr DWORD kStatePlaying3D = 17;
constexpr size_t kSettingSize = 260;

// ProjectPoints reads 32-byte records with the position first.
struct ProjectIn {
    // 12 bytes of position and 20 of padding make up the 32-byte record.
    float x, y, z;
    float fReserved[5];
};

// The position is already in pixels, so the reciprocal depth is a constant 1.
tagSCREENVERTEX ScreenVertex(float x, float y, float z, float u, float v, DWORD dwColor)
{
    tagSCREENVERTEX s = {};
    s.x = x, s.y = y, s.z = z;
    s.fRhw = 1;
    s.dwColor = dwColor;
    s.dwSpecular = 0xFF000000u;
    s.u = u, s.v = v;
    return s;
}

// Rotates both half-axes together about the quad's normal, so the shape is kept; a roll of 0 skips
// the matrix work.
void Turn(tagVECTOR3& R, tagVECTOR3& U, const tagVECTOR3& axis, float fRoll)
{
    if (fRoll == 0)
        return;
    tagMATRIX M;
    MakeAxisAngleRotation(M, axis, fRoll);
    TransformVector(R, M);
    TransformVector(U, M);
}

const WORD kQuad[4] = {0, 1, 2, 3};

} // namespace

// ---- billboard --------------------------------------------------------------

CBillboard::CBillboard() : pTexture(nullptr) { Reset(); }

// pTexture must be null before Reset runs, because Reset calls Release, which tests it. If the
// texture fails to load, the billboard keeps the defaults.
CBillboard::CBillboard(const char* szPath, int nCols, int nRows, DWORD dwTextureFlags) : pTexture(nullptr)
{
    Reset();
    Load(szPath, nCols, nRows, dwTextureFlags);
}

CBillboard::~CBillboard() { Release(); }

// The new texture is loaded before the old one is released, so a failed load returns 0 and leaves
// the old picture and sheet in place. iFrame is not changed.
int CBillboard::Load(const char* szPath, int nCols, int nRows, DWORD dwTextureFlags)
{
    tagITEXINFO* t = szPath ? LoadTexture(szPath, dwTextureFlags) : nullptr;
    if (!t)
        return 0;
    Release();
    pTexture = t;
    // A sheet of no columns or rows would divide by zero.
    nCols = nCols < 1 ? 1 : nCols;
    nRows = nRows < 1 ? 1 : nRows;
    nColumns = nCols;
    // A sheet of 4 columns and 2 rows has 8 frames, each 0.25 wide and 0.5 high in texture
    // coordinates.
    nFrames = nCols * nRows;
    fInvColumns = 1.0f / nCols;
    fInvRows = 1.0f / nRows;
    return 1;
}

void CBillboard::Release()
{
    if (pTexture)
        ReleaseTexture(pTexture);
    pTexture = nullptr;
}

// Also releases the texture, so a reset billboard has nothing bound to it until Load or CopyFrom.
void CBillboard::Reset()
{
    Release();
    vPosition = {0, 0, 0, 1};
    fRoll = 0;
    fWidth = fHeight = 1;
    iFrame = 0;
    nFrames = 1;
    nColumns = 1;
    fInvColumns = fInvRows = 1;
}

void CBillboard::CopyFrom(const CBillboard* pOther)
{
    if (!pOther) {
        Reset();
        return;
    }
    if (pOther == this)
        return;
    // The reference is taken before Release: when both billboards share a texture, releasing first
    // could drop its last reference.
    tagITEXINFO* t = pOther->pTexture ? AddTextureRef(pOther->pTexture) : nullptr;
    Release();
    vPosition = pOther->vPosition;
    fRoll = pOther->fRoll;
    fWidth = pOther->fWidth;
    fHeight = pOther->fHeight;
    iFrame = pOther->iFrame;
    nFrames = pOther->nFrames;
    pTexture = t;
    nColumns = pOther->nColumns;
    fInvColumns = pOther->fInvColumns;
    fInvRows = pOther->fInvRows;
}

void CBillboard::GetCell(float& u, float& v, float& du, float& dv) const
{
    const int cols = nColumns < 1 ? 1 : nColumns;
    const int frame = iFrame < 0 ? 0 : iFrame;
    u = (float)(frame % cols) * fInvColumns;
    v = (float)(frame / cols) * fInvRows;
    du = fInvColumns;
    dv = fInvRows;
}

void CBillboard::Draw(DWORD dwColor, DWORD)
{
    BindTexture(0, pTexture);
    // These parts of the view matrix are the camera's right and up directions in world space,
    // which makes the quad face the viewer.
    tagVECTOR3 R = {ViewMatrix.m[0], ViewMatrix.m[4], ViewMatrix.m[8]};
    tagVECTOR3 U = {ViewMatrix.m[1], ViewMatrix.m[5], ViewMatrix.m[9]};
    ScaleVec3(R, fWidth * 0.5f);
    ScaleVec3(U, fHeight * 0.5f);
    tagVECTOR3 axis;
    // The normal has to be taken while the axes are unrolled and both non-zero, and normalized,
    // since their lengths are half the width and height.
    CrossVec3(R, U, axis);
    NormalizeVec3(axis);
    Turn(R, U, axis, fRoll);
    float u, v, du, dv;
    GetCell(u, v, du, dv);
    // Corners go round the quad: top left, top right, bottom right, bottom left, with v growing
    // downwards.
    const float sr[4] = {-1, 1, 1, -1}, su[4] = {1, 1, -1, -1};
    const float cu[4] = {u, u + du, u + du, u}, cv[4] = {v, v, v + dv, v + dv};
    ProjectIn in[4] = {};
    for (int i = 0; i < 4; ++i) {
        in[i].x = vPosition.x + sr[i] * R.x + su[i] * U.x;
        in[i].y = vPosition.y + sr[i] * R.y + su[i] * U.y;
        in[i].z = vPosition.z + sr[i] * R.z + su[i] * U.z;
    }
    tagSCREENVERTEX out[4];
    // Replaces the world corners by pixels and depth; the first corner's depth then decides for
    // the whole quad.
    ProjectPoints(ViewProjMatrix, in, out, 4);
    // Behind the camera the projection folds over: nothing to draw.
    if (!(out[0].z > 0 && out[0].z < 1))
        return;
    for (int i = 0; i < 4; ++i)
        out[i] = ScreenVertex(out[i].x, out[i].y, out[i].z, cu[i], cv[i], dwColor);
    // The corners are screen pixels now: drawn as the 2D strip (fan order
    // 0 1 2 3 is strip order 0 1 3 2), which sets its own pixel projection.
    static const WORD kFanAsStrip[4] = {0, 1, 3, 2};
    DrawStrip2D(out, 4, kFanAsStrip, 4, 0);
}

void CBillboard::DrawScreen(DWORD dwColor, DWORD dwFlags)
{
    BindTexture(0, pTexture);
    tagVECTOR3 R = {fWidth * 0.5f, 0, 0}, U = {0, fHeight * 0.5f, 0};
    // Flag 1 keeps the quad upright whatever fRoll is.
    if (!(dwFlags & 1))
        Turn(R, U, {0, 0, 1}, fRoll);
    float u, v, du, dv;
    GetCell(u, v, du, dv);
    const float cx = vPosition.x - 0.5f, cy = vPosition.y + 0.5f, z = vPosition.z;
    // Strip order, two corners per row. Here y grows downwards, so -1 is the top edge and takes
    // the upper v.
    const float sr[4] = {-1, 1, -1, 1}, su[4] = {-1, -1, 1, 1};
    const float cu[4] = {u, u + du, u, u + du}, cv[4] = {v, v, v + dv, v + dv};
    tagSCREENVERTEX s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = ScreenVertex(cx + sr[i] * R.x + su[i] * U.x, cy + sr[i] * R.y + su[i] * U.y, z, cu[i], cv[i], dwColor);
    DrawStrip2D(s, 4, kQuad, 4, 0);
}

// Draws part of the quad, as a gauge does, and ignores fRoll. fy keeps the bottom edge fixed: a
// height of 100 with fy 0.25 gives the lowest 25 pixels with the lowest quarter of the cell. fx
// narrows about the centre but keeps the right part of the cell: 0.5 gives half the width showing
// the right half.
void CBillboard::DrawPartial(DWORD dwColor, float fx, float fy)
{
    BindTexture(0, pTexture);
    float u, v, du, dv;
    GetCell(u, v, du, dv);
    const float cx = vPosition.x - 0.5f, cy = vPosition.y + 0.5f, z = vPosition.z;
    const float halfW = fWidth * 0.5f * fx, bottom = cy + fHeight * 0.5f, top = bottom - fHeight * fy;
    const float u0 = u + (1 - fx) * du, u1 = u + du, v0 = v + (1 - fy) * dv, v1 = v + dv;
    tagSCREENVERTEX s[4] = {ScreenVertex(cx - halfW, top, z, u0, v0, dwColor),
                            ScreenVertex(cx + halfW, top, z, u1, v0, dwColor),
                            ScreenVertex(cx - halfW, bottom, z, u0, v1, dwColor),
                            ScreenVertex(cx + halfW, bottom, z, u1, v1, dwColor)};
    DrawStrip2D(s, 4, kQuad, 4, 0);
}

// ---- sky --------------------------------------------------------------------

CSky::CSky()
    : pSpace(nullptr), pSkyActor(nullptr), pSun(nullptr), pMoon(nullptr), bSun(0), bScrolling(1),
      fScrollSpeed(0.001f), pWaterTextures(), nWaterTextures(1)
{
}

// Always returns 1: absent mesh names leave null pointers, which Render tests before use.
int CSky::Load()
{
    Unload();
    char szName[kSettingSize], szPath[kSettingSize + 16];
    auto actor = [&](const char* szKey) -> CActor* {
        // Cleared first, because without scene settings nothing else writes the name and an empty
        // one means no actor.
        szName[0] = 0;
        if (pSceneIni)
            pSceneIni->GetString("Globals", szKey, "", szName, (int)sizeof(szName));
        if (!szName[0] || !StrFormat(szPath, sizeof(szPath), "data/sky/msh/%s", szName))
            return nullptr;
        return new CActor(szPath);
    };
    pSpace = actor("Space");
    pSkyActor = actor("Sky");
    int iSun = pSceneIni ? pSceneIni->GetInt("Globals", "Sun", 1) : 1;
    // 2 leaves it to chance, with the sun in about three cases of four. Any other non-zero value
    // means sun, and 0 means moon.
    if (iSun == 2)
        iSun = RandomInt() % 100 < 75 ? 1 : 0;
    bSun = iSun ? 1 : 0;
    bScrolling = pSceneIni ? pSceneIni->GetInt("Globals", "ScrollingSky", 1) : 1;
    fScrollSpeed = 0.001f;
    if (bSun)
        pSun = new CBillboard("data/res/tex/sun.tga", 1, 1, 0x200001);
    else
        pMoon = new CBillboard("data/res/tex/moon.tga", 1, 1, 0x200001);
    LoadWaterTextures();
    return 1;
}

// Each slot tries the scene's folder first and the shared one next, so a scene can replace single
// textures. The folder is joined as it stands and must end in a slash.
void CSky::LoadWaterTextures()
{
    ReleaseWaterTextures();
    char szFolder[kSettingSize] = "data/man/00training/";
    if (pSceneIni)
        pSceneIni->GetString("Globals", "DataDir", "data/man/00training/", szFolder, (int)sizeof(szFolder));
    nWaterTextures = 0;
    char szPath[kSettingSize + 32];
    for (int k = 1; k <= MAX_WATER_TEXTURES; ++k) {
        tagITEXINFO* t = nullptr;
        if (StrFormat(szPath, sizeof(szPath), "%sgfx/tex/water%02d.tga", szFolder, k))
            t = LoadTexture(szPath, 0);
        if (!t && StrFormat(szPath, sizeof(szPath), "data/res/tex/water%02d.tga", k))
            t = LoadTexture(szPath, 0);
        // Slots keep their file number, so gaps stay empty: with only 01 and 03 found, slots 0 and
        // 2 are filled and the count is 2.
        pWaterTextures[k - 1] = t;
        nWaterTextures += t != nullptr;
    }
    if (nWaterTextures < 1)
        nWaterTextures = 1;
}

void CSky::ReleaseWaterTextures()
{
    for (tagITEXINFO*& t : pWaterTextures) {
        if (t)
            ReleaseTexture(t);
        t = nullptr;
    }
    nWaterTextures = 1;
}

// Can be called repeatedly, since the pointers are cleared after deletion; Load relies on this by
// calling it first.
void CSky::Unload()
{
    delete pSpace;
    delete pSkyActor;
    delete pSun;
    delete pMoon;
    pSpace = pSkyActor = nullptr;
    pSun = pMoon = nullptr;
    ReleaseWaterTextures();
}

void CSky::Render()
{
    tagRENDERSTATE saved;
    GetRenderState(&saved);
    tagCAMERA camera = {};
    if (pCamera) {
        camera = *pCamera;
        // The far plane is pushed out for the sky alone. The whole camera was copied just before,
        // and ApplyCamera must follow for the change to take effect.
        pCamera->fFar = 160000;
    }
    if (pCameraSet)
        pCameraSet->ApplyCamera();
    SetFog(bFog);

    tagRENDERSTATE state = saved;
    state.dwDrawMode = 2;
    // Without depth test or write the sky covers what is already there and hides nothing drawn
    // later.
    state.bDepthTest = 0;
    state.bDepthWrite = 0;
    state.dwFrontFace = 0;
    SetRenderState(&state);
    PushLighting(0);

    if (bSun) {
        if (pSkyActor) {
            pSkyActor->fScale = 45000 * 4;
            pSkyActor->vRotation.y = fSkyAngle;
            // The mesh is centred on the eye each frame, so the viewer never gets nearer to it
            // however far the camera travels.
            if (pCamera)
                pSkyActor->vPosition = {pCamera->vEye.x, pCamera->vEye.y, pCamera->vEye.z, 1};
            // No bounds, no secondary visibility, no light sorting.
            pSkyActor->Render(0xFFFFFFFF, 0x6040000);
            if (OSEnv.dwState == kStatePlaying3D && pCameraSet && !pCameraSet->iCameraMode && bScrolling) {
                // At 0.001 per frame unit a full turn takes about 6283 units. The angle moves
                // after the draw and wraps with one subtraction, enough while a step stays below a
                // full turn.
                fSkyAngle += fScrollSpeed * fFI;
                if (fSkyAngle >= kTwoPi)
                    fSkyAngle -= kTwoPi;
            }
        }
        if (pSun)
            pSun->Draw(0xFFFFFFFF, 0);
    } else if (pMoon) {
        // The size is set here for each draw; the position is whatever the billboard already
        // holds.
        pMoon->fWidth = pMoon->fHeight = 18000;
        pMoon->Draw(0xFFFFFFFF, 0);
    }

    PopLighting();
    // The camera goes back before it is applied again, or the scene would be drawn with the sky's
    // far plane. The render state comes last, so it overrides whatever these calls changed.
    if (pCamera)
        *pCamera = camera;
    if (pCameraSet)
        pCameraSet->ApplyCamera();
    SetFog(bFog);
    SetRenderState(&saved);
}

// Uploads one white directional light with quarter-strength ambient. The direction points down, to
// about (-0.41, -0.82, -0.41) once normalized.
void CSky::SetDefaultLight()
{
    tagLIGHT light = {};
    light.dwType = LIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {1, 1, 1, 1};
    light.Ambient = {0.25f, 0.25f, 0.25f, 1};
    tagVECTOR3 d = {-125, -250, -125};
    NormalizeVec3(d);
    light.vDirection = d;
    UploadLights(&light);
}
