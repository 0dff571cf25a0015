/*
 * Places, loads, animates, draws and hit-tests scene objects whose meshes come in several model
 * formats. Loading picks a table of callbacks by file extension, so the drawing code calls through
 * function pointers without knowing the format. Actors that name the same file share one
 * reference-counted model, found by walking ActorList, which every actor joins on construction. In
 * a frame, Update rebuilds matrices, box and visibility; Render does that, draws and then advances
 * the time, while RenderPass and DrawSecondary rely on what an earlier Update left behind.
 * Settings travel as one text line per actor in the scene ini, and attach points are looked up by
 * node name.
 */
#include "Actor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CameraSet.h"
#include "Env.h"
#include "FrameFactor.h"
#include "IniFile.h"
#include "Lighting.h"
#include "M2sModel.h"
#include "M3sModel.h"
#include "M5sModel.h"
#include "MshModel.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "Texture.h"

// Holds every live actor: the constructor adds it and the destructor removes it. LoadModel
// searches it for a model to share.
CLinkList ActorList;
// 1 and 2 select those passes in RenderPass; any other value draws pass 0.
int iRenderPass;
DWORD bShowHiddenActors;
// While set, Update compares the transform with the last one and skips the matrix work when
// nothing changed.
DWORD bSkipUnchangedActors = 1;

namespace {

// Binds a typed model function at compile time behind the one untyped signature the callbacks use.
// The cast is unchecked, so the installed table has to match the type of the loaded model.
template <typename M, void (*F)(M*, float, const tagMATRIX&, DWORD, DWORD)>
void DrawAs(void* p, float t, const tagMATRIX& w, DWORD c, DWORD f)
{
    F(static_cast<M*>(p), t, w, c, f);
}

template <typename M, int (*F)(M*, const tagMATRIX&)> int TestAs(void* p, const tagMATRIX& w)
{
    return F(static_cast<M*>(p), w);
}

// Stands in when there is no model, so callers need no null test on the pointers. Its partner
// below answers -1, which the drawing methods treat as not visible.
void DrawNothing(void*, float, const tagMATRIX&, DWORD, DWORD) {}
int NeverVisible(void*, const tagMATRIX&) { return -1; }

struct tagACTORCALLBACKS {
    PFNACTORDRAW pfnDraw, pfnDrawPass0, pfnDrawPass1, pfnDrawPass2, pfnDrawSecondary;
    PFNACTORVISIBILITY pfnTestVisibility;
};

constexpr tagACTORCALLBACKS kNothing = {DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, NeverVisible};

constexpr tagACTORCALLBACKS kMsh = {
    DrawAs<tagMSHMODEL, DrawMshModel>, DrawAs<tagMSHMODEL, DrawMshPass0>,
    DrawAs<tagMSHMODEL, DrawMshPass1>, DrawAs<tagMSHMODEL, DrawMshWater>,
    DrawAs<tagMSHMODEL, DrawMshSecondary>, TestAs<tagMSHMODEL, TestMshVisibility>};

// Only pass 0 has a function of its own in this format and the next two; the other passes and the
// secondary draw reuse the plain one.
constexpr tagACTORCALLBACKS kM2s = {
    DrawAs<tagM2SMODEL, DrawM2sModel>, DrawAs<tagM2SMODEL, DrawM2sModelColoured>,
    DrawAs<tagM2SMODEL, DrawM2sModel>, DrawAs<tagM2SMODEL, DrawM2sModel>,
    DrawAs<tagM2SMODEL, DrawM2sModel>, TestAs<tagM2SMODEL, TestM2sVisibility>};

constexpr tagACTORCALLBACKS kM3s = {
    DrawAs<tagM3SMODEL, DrawM3sModel>, DrawAs<tagM3SMODEL, DrawM3sModelColoured>,
    DrawAs<tagM3SMODEL, DrawM3sModel>, DrawAs<tagM3SMODEL, DrawM3sModel>,
    DrawAs<tagM3SMODEL, DrawM3sModel>, TestAs<tagM3SMODEL, TestM3sVisibility>};

constexpr tagACTORCALLBACKS kM5s = {
    DrawAs<tagM5SMODEL, DrawM5sModel>, DrawAs<tagM5SMODEL, DrawM5sModelColoured>,
    DrawAs<tagM5SMODEL, DrawM5sModel>, DrawAs<tagM5SMODEL, DrawM5sModel>,
    DrawAs<tagM5SMODEL, DrawM5sModel>, TestAs<tagM5SMODEL, TestM5sVisibility>};

// Types without a table, ACTOR_MSS among them, get the callbacks that draw nothing.
const tagACTORCALLBACKS& CallbacksOf(int iType)
{
    switch (iType) {
    case ACTOR_MSH: return kMsh;
    case ACTOR_M2S: return kM2s;
    case ACTOR_M3S: return kM3s;
    case ACTOR_M5S: return kM5s;
    default: return kNothing;
    }
}

void FreeModel(int iType, tagMESHMODEL* p)
{
    switch (iType) {
    case ACTOR_MSH: FreeMshModel(static_cast<tagMSHMODEL*>(p)); break;
    case ACTOR_M2S: FreeM2sModel(static_cast<tagM2SMODEL*>(p)); break;
    case ACTOR_M3S: FreeM3sModel(static_cast<tagM3SMODEL*>(p)); break;
    case ACTOR_M5S: FreeM5sModel(static_cast<tagM5SMODEL*>(p)); break;
    default: break;
    }
}

// An unhandled type gives null, which LoadModel treats like a file that failed to load.
tagMESHMODEL* LoadByType(int iType, const char* szPath)
{
    switch (iType) {
    case ACTOR_MSH: return LoadMshModel(szPath);
    case ACTOR_M2S: return LoadM2sModel(szPath);
    case ACTOR_M3S: return LoadM3sModel(szPath);
    case ACTOR_M5S: return LoadM5sModel(szPath);
    default: return nullptr;
    }
}

// The attach nodes of a ".m3s" or ".m5s" model.
const tagM3SNODE* AttachNodes(int iType, const tagMESHMODEL* p, DWORD& nFrames)
{
    if (iType == ACTOR_M3S) {
        auto* m = static_cast<const tagM3SMODEL*>(p);
        nFrames = m->nFrames;
        return m->pNodes;
    }
    // Any type other than ACTOR_M3S is read as an ".m5s" model, so callers check the type before
    // they call.
    auto* m = static_cast<const tagM5SMODEL*>(p);
    nFrames = m->nFrames;
    return m->pObjects;
}

} // namespace

// Compares the last four characters, and the position in the list plus one is the type: ".m2s" at
// index 3 gives 4. The list therefore has to keep the order of the ACTOR_ constants.
int GetActorModelType(const char* szPath)
{
    size_t n = szPath ? std::strlen(szPath) : 0;
    if (n < 4)
        return ACTOR_NONE;
    static const char* const kExt[] = {".msh", ".msx", ".mss", ".m2s", ".m3s", ".m5s"};
    for (int i = 0; i < 6; ++i)
        if (StrICmp(szPath + n - 4, kExt[i]) == 0)
            return i + 1;
    return ACTOR_NONE;
}

// ---- life --------------------------------------------------------------------------

CActor::CActor() : pModel(nullptr), pTexture(nullptr)
{
    // Reset begins by releasing the model, so the pointers and the type need values before it
    // runs.
    iModelType = ACTOR_NONE;
    Reset();
    pNode = ActorList.AddTail(this);
}

// Delegating first gives the copy its own place in ActorList and an empty model, which CopyFrom
// can then release without harm.
CActor::CActor(const CActor& other) : CActor() { CopyFrom(other); }

CActor::CActor(const char* szPath) : CActor() { LoadModel(szPath); }

CActor::~CActor()
{
    ReleaseModel();
    if (pNode)
        ActorList.Remove(pNode);
    pNode = nullptr;
}

// The address makes the default name unique among live actors.
void CActor::SetDefaultName()
{
    StrFormat(szName, sizeof(szName), "Actor 0x%016llx", (unsigned long long)(uintptr_t)this);
}

void CActor::Reset()
{
    ReleaseModel();
    vPosition = {0, 0, 0, 1};
    vRotation = {0, 0, 0, 1};
    vScale = {1, 1, 1};
    fScale = 1.0f;
    fTime = 0;
    dwFlags = 0;
    // An all-zero record never matches in Update, which turns away zero scales before it compares,
    // so the next update is a full one.
    std::memset(&Previous, 0, sizeof(Previous));
    fLoopStart = fLoopEnd = 0;
    iModelType = ACTOR_NONE;
    pModel = nullptr;
    pTexture = nullptr;
    InstallCallbacks(ACTOR_NONE);
    fRadius = fRadiusSquared = 0;
    SetIdentityMatrix(mWorld);
    SetIdentityMatrix(mScale);
    SetIdentityMatrix(mHit);
    vBoxMin = vBoxMax = {0, 0, 0, 0};
    fCameraDistance = 0;
    iHit = 0;
    iVisibility = iSecondaryVisibility = -1;
    std::memset(Muzzles, 0, sizeof(Muzzles));
    std::memset(Nozzles, 0, sizeof(Nozzles));
    std::memset(Palms, 0, sizeof(Palms));
    nMuzzles = nNozzles = nPalms = 0;
    SetDefaultName();
}

void CActor::InstallCallbacks(int iType)
{
    const tagACTORCALLBACKS& c = CallbacksOf(iType);
    pfnDraw = c.pfnDraw;
    pfnDrawPass0 = c.pfnDrawPass0;
    pfnDrawPass1 = c.pfnDrawPass1;
    pfnDrawPass2 = c.pfnDrawPass2;
    pfnDrawSecondary = c.pfnDrawSecondary;
    pfnTestVisibility = c.pfnTestVisibility;
}

// Returns 1 with a model in place, shared or freshly loaded, and 0 otherwise. The old model is
// released before the type changes, because freeing depends on the old type.
int CActor::LoadModel(const char* szPath)
{
    ReleaseModel();
    // Matrices and box belong to the old model: the next update is a full one.
    std::memset(&Previous, 0, sizeof(Previous));
    if (!szPath)
        return 0;
    // The name doubles as the key by which later actors find this model to share.
    StrCopy(szName, szPath);
    iModelType = GetActorModelType(szPath);
    InstallCallbacks(iModelType);

    // Only an actor of that very file holding a model of the same type shares.
    for (tagLLNODE* node = ActorList.pFirst; node; node = node->pNext) {
        auto* other = static_cast<CActor*>(node->pData);
        if (other == this || !other->pModel || other->iModelType != iModelType ||
            StrICmp(other->szName, szPath) != 0)
            continue;
        StrCopy(szName, other->szName);
        pModel = other->pModel;
        ++pModel->dwRefCount;
        fLoopEnd = pModel->Header.fAnimEnd;
        // The texture has no count of its own here; it is released together with the last
        // reference to the model.
        pTexture = other->pTexture;
        return 1;
    }

    pModel = LoadByType(iModelType, szPath);
    if (!pModel) {
        // Update calls the visibility callback even when the model is null, so the format's own
        // functions must not stay installed.
        InstallCallbacks(ACTOR_NONE);
        return 0;
    }
    pModel->dwRefCount = 1;
    fLoopEnd = pModel->Header.fAnimEnd;
    return 1;
}

// The count starts at 1 in LoadModel and each sharer adds one, so only the last actor to let go
// frees the model and its texture. Afterwards the do-nothing callbacks are installed; iModelType
// is left as it was.
void CActor::ReleaseModel()
{
    if (pModel && --pModel->dwRefCount == 0) {
        FreeModel(iModelType, pModel);
        ReleaseTexture(pTexture);
    }
    pModel = nullptr;
    pTexture = nullptr;
    InstallCallbacks(ACTOR_NONE);
}

void CActor::TakeModel(const CActor& other)
{
    tagMESHMODEL* pNew = other.pModel;
    tagITEXINFO* pNewTexture = other.pTexture;
    const int iNewType = other.iModelType;
    // The new reference is taken before the old one is dropped. If both are the same model with a
    // count of 1, it goes to 2 and back to 1 instead of being freed in between. Callers set the
    // callbacks afterwards, as ReleaseModel clears them.
    if (pNew)
        ++pNew->dwRefCount;
    ReleaseModel();
    pModel = pNew;
    pTexture = pNewTexture;
    iModelType = iNewType;
}

void CActor::CopyFrom(const CActor& other)
{
    TakeModel(other);
    vPosition = other.vPosition;
    vRotation = other.vRotation;
    vScale = other.vScale;
    fScale = other.fScale;
    fTime = other.fTime;
    dwFlags = other.dwFlags;
    // Travels together with the matrices and the box, so an unchanged copy may skip the rebuild
    // just as the source would.
    Previous = other.Previous;
    fLoopStart = other.fLoopStart;
    fLoopEnd = other.fLoopEnd;
    pfnDraw = other.pfnDraw;
    pfnDrawPass0 = other.pfnDrawPass0;
    pfnDrawPass1 = other.pfnDrawPass1;
    pfnDrawPass2 = other.pfnDrawPass2;
    pfnDrawSecondary = other.pfnDrawSecondary;
    pfnTestVisibility = other.pfnTestVisibility;
    fRadius = other.fRadius;
    fRadiusSquared = other.fRadiusSquared;
    mWorld = other.mWorld;
    mScale = other.mScale;
    mHit = other.mHit;
    vBoxMin = other.vBoxMin;
    vBoxMax = other.vBoxMax;
    iHit = other.iHit;
    iVisibility = other.iVisibility;
    iSecondaryVisibility = other.iSecondaryVisibility;
    // Copying a buffer onto itself with memcpy is undefined, hence the test.
    if (&other != this)
        std::memcpy(szName, other.szName, sizeof(szName));
}

// Takes the other actor's model, name, time and loop range but keeps this one's own position,
// rotation, scale and flags. Clearing Previous forces new matrices, since they depend on the
// model's header.
void CActor::ShareModel(const CActor& other)
{
    TakeModel(other);
    std::memset(&Previous, 0, sizeof(Previous));
    InstallCallbacks(pModel ? iModelType : ACTOR_NONE);
    if (&other != this)
        std::memcpy(szName, other.szName, sizeof(szName));
    fTime = other.fTime;
    fLoopStart = other.fLoopStart;
    fLoopEnd = other.fLoopEnd;
}

void CActor::MatchTransform(const CActor& other)
{
    vPosition = other.vPosition;
    vRotation = other.vRotation;
    // Makes up for different header scales so that both appear the same size. If the other has
    // header scale 2 and fScale 3, and this model's header says 4, the result is 2 / 4 * 3 = 1.5,
    // and both products are 6.
    if (pModel && other.pModel && pModel->Header.fScale != 0)
        fScale = other.pModel->Header.fScale / pModel->Header.fScale * other.fScale;
}

// ---- per frame ---------------------------------------------------------------------

tagACTORTRANSFORM CActor::Transform() const
{
    tagACTORTRANSFORM t;
    // Clears any padding too, because Update compares these records byte by byte.
    std::memset(&t, 0, sizeof(t));
    t.vPosition = vPosition;
    t.vRotation = vRotation;
    t.vScale = vScale;
    t.fScale = fScale;
    t.fTime = fTime;
    t.dwFlags = dwFlags;
    return t;
}

void CActor::ScaledAxes(tagVECTOR3& s) const { s = {vScale.x * fScale, vScale.y * fScale, vScale.z * fScale}; }

bool CActor::HasZeroScale() const
{
    tagVECTOR3 s;
    ScaledAxes(s);
    return s.x == 0 || s.y == 0 || s.z == 0;
}

void CActor::BuildMatrices(DWORD dwCallFlags)
{
    if (!pModel || iModelType == ACTOR_NONE)
        return;
    tagVECTOR3 s;
    ScaledAxes(s);
    const float m = pModel->Header.fScale;
    const tagVECTOR3 zero{0, 0, 0};
    const tagVECTOR3 p = vPosition;
    const tagVECTOR3 r = vRotation;
    void (*compose)(tagMATRIX&, const tagVECTOR3&, const tagVECTOR3&, float, float, float) = ComposeMatrixUpright;
    // The model format decides how rotation and scale are combined. The header's scale is
    // multiplied in except for models with MESH_AXES_FIXED, which use the actor's scale alone; for
    // ACTOR_M3S the x and z factors also change places there.
    if (iModelType == ACTOR_MSH) {
        compose = ComposeMatrixTurned;
        s = {s.x * m, s.y * m, s.z * m};
    } else if (iModelType >= ACTOR_MSS && (pModel->Header.dwFlags & MESH_AXES_FIXED)) {
        compose = ComposeMatrix;
        if (iModelType == ACTOR_M3S)
            s = {s.z, s.y, s.x};
    } else {
        s = {s.x * m, s.y * m, s.z * m};
        compose = (pModel->Header.dwFlags & MESH_TURNED) ? ComposeMatrixTurned : ComposeMatrixUpright;
    }
    compose(mWorld, p, r, s.x, s.y, s.z);
    // The same composition at the origin without rotation; UpdateBox uses it to size the box.
    if (!(dwCallFlags & ACTOR_NO_BOUNDS))
        compose(mScale, zero, zero, s.x, s.y, s.z);
}

void CActor::UpdateBox()
{
    tagVECTOR3 a, b;
    TransformPoint(pModel->Header.vMin, a, mScale);
    TransformPoint(pModel->Header.vMax, b, mScale);
    // Transformed corners can change places, so they are sorted again: a range of -1 to 2 scaled
    // by -1 becomes 1 and -2 and is stored as -2 to 1.
    vBoxMin = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), vBoxMin.w};
    vBoxMax = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), vBoxMax.w};
    float r1 = DotVec3(vBoxMin, vBoxMin), r2 = DotVec3(vBoxMax, vBoxMax);
    fRadiusSquared = r1 > r2 ? r1 : r2;
    fRadius = std::sqrt(fRadiusSquared);
}

void CActor::UpdateVisibility(DWORD dwCallFlags)
{
    // RenderPass uses this distance for its fog fade. With no camera the last value stays.
    if (pCamera) {
        tagVECTOR3 d{pCamera->vEye.x - vPosition.x, pCamera->vEye.y - vPosition.y, pCamera->vEye.z - vPosition.z};
        fCameraDistance = GetVec3Length(d);
    }
    const bool bHidden = (dwFlags & ACTORF_HIDDEN) && !bShowHiddenActors;
    iVisibility = bHidden ? -1 : pfnTestVisibility(pModel, mWorld);
    if (!(dwCallFlags & ACTOR_NO_SECONDARY))
        iSecondaryVisibility = bHidden ? -1 : pfnTestVisibility(pModel, mWorld);
}

void CActor::Update(DWORD dwCallFlags)
{
    if (HasZeroScale()) {
        iVisibility = -1;
        return;
    }
    tagACTORTRANSFORM now = Transform();
    // An unchanged actor keeps its matrices and box but is still tested for visibility, since the
    // camera may have moved. ACTOR_MSH and ACTOR_MSS always take the full route.
    if (iModelType != ACTOR_MSH && iModelType != ACTOR_MSS && bSkipUnchangedActors &&
        std::memcmp(&now, &Previous, sizeof(now)) == 0) {
        UpdateVisibility(dwCallFlags);
        return;
    }
    if ((dwFlags & ACTORF_FACE_CAMERA) && pCamera) {
        vRotation.z = -pCamera->fPitch;
        vRotation.y = pCamera->fYaw + 1.5707964f;
    }
    BuildMatrices(dwCallFlags);
    if (iModelType == ACTOR_MSH && pModel)
        UpdateMshModel(static_cast<tagMSHMODEL*>(pModel), fTime, mWorld);
    if (!(dwCallFlags & ACTOR_NO_BOUNDS) && pModel)
        UpdateBox();
    UpdateVisibility(dwCallFlags);
    // Taken afresh instead of reusing the record from above, because facing the camera may have
    // changed the rotation since.
    if (bSkipUnchangedActors)
        Previous = Transform();
}

// Draws with the current time and advances it afterwards, so the first frame shows the starting
// pose. An actor that is out of view, or drawn with zero alpha, still animates; one with a zero
// scale does not.
void CActor::Render(DWORD dwColor, DWORD dwCallFlags)
{
    if (HasZeroScale())
        return;
    if (!(dwCallFlags & ACTOR_NO_UPDATE))
        Update(dwCallFlags);
    if (pModel && (dwColor >> 24) && iVisibility != -1) {
        // With bShowHiddenActors on, hidden actors are drawn at about half opacity: 0xFFFFFFFF
        // becomes 0x80FFFFFF.
        if (dwFlags & ACTORF_HIDDEN)
            dwColor = (dwColor & 0x00FFFFFF) | 0x80000000;
        // The push needs its matching pop after the draw. An unlit actor has no use for sorted
        // lights, so the sort is skipped.
        if (dwCallFlags & ACTOR_UNLIT)
            PushLighting(0);
        else if (!(dwCallFlags & ACTOR_NO_LIGHT_SORT))
            SortLightsByDistance(vPosition);
        pfnDraw(pModel, fTime, mWorld, dwColor, dwCallFlags);
        if (dwCallFlags & ACTOR_UNLIT)
            PopLighting();
    }
    Animate(dwCallFlags);
}

void CActor::RenderFacingCamera(DWORD dwColor, DWORD dwCallFlags)
{
    // The rotation is set before Render so that Update sees it as a change and rebuilds the
    // matrices.
    if (pCamera) {
        vRotation.z = -pCamera->fPitch;
        vRotation.y = pCamera->fYaw + 1.5707964f;
    }
    Render(dwColor, dwCallFlags);
}

// Draws one pass of an actor without updating or animating it, so visibility, matrices and camera
// distance have to come from an earlier Update.
void CActor::RenderPass(DWORD dwColor, DWORD dwCallFlags)
{
    if (HasZeroScale() || !pModel || !(dwColor >> 24) || iVisibility == -1)
        return;
    const DWORD dwModelFlags = pModel->Header.dwFlags;
    // Passes 1 and 2 need the model's flag for that pass and can be refused by the actor's own
    // flag; pass 0 has no such condition.
    if (iRenderPass == 1 && (!(dwModelFlags & MESH_PASS1) || (dwFlags & ACTORF_NO_PASS1)))
        return;
    if (iRenderPass == 2 && (!(dwModelFlags & MESH_PASS2) || (dwFlags & ACTORF_NO_PASS2)))
        return;
    const bool bUnlit = (dwCallFlags & ACTOR_UNLIT) != 0;
    if (bUnlit)
        PushLighting(0);
    // Only fully opaque colours fade with distance, measured as a share of the far plane. With a
    // fog range of 0.5 to 1, an actor at 75 of 100 gets 1 - 0.25 / 0.5, half alpha. Beyond the end
    // the alpha stays at zero.
    if ((dwColor >> 24) == 0xFF && pCamera && pCamera->fFar != 0) {
        float d = fCameraDistance / pCamera->fFar;
        if (d > fFogStart) {
            float a = 1 - (d - fFogStart) / (fFogEnd - fFogStart);
            dwColor = (dwColor & 0x00FFFFFF) | ((DWORD)FloatToByte(a > 0 ? a : 0) << 24);
        }
    }
    PFNACTORDRAW pfn = iRenderPass == 1 ? pfnDrawPass1 : iRenderPass == 2 ? pfnDrawPass2 : pfnDrawPass0;
    pfn(pModel, fTime, mWorld, dwColor, dwCallFlags);
    if (bUnlit)
        PopLighting();
}

void CActor::DrawSecondary(DWORD dwColor, DWORD dwCallFlags)
{
    if (pModel && (dwColor >> 24) && iSecondaryVisibility != -1)
        pfnDrawSecondary(pModel, fTime, mWorld, dwColor, dwCallFlags | ACTOR_SECONDARY | ACTOR_KEEP_MATERIAL);
}

// Repeats only the secondary test, using the matrices of the last Update, and leaves iVisibility
// alone.
void CActor::UpdateSecondaryVisibility(DWORD dwCallFlags)
{
    if (dwCallFlags & ACTOR_NO_SECONDARY)
        return;
    const bool bHidden = (dwFlags & ACTORF_HIDDEN) && !bShowHiddenActors;
    iSecondaryVisibility = bHidden ? -1 : pfnTestVisibility(pModel, mWorld);
}

void CActor::Animate(DWORD dwCallFlags)
{
    // Freezing removes the play flags, so fTime stands still, but the ".msh" clock at the end
    // still advances.
    if (dwFlags & ACTORF_FROZEN)
        dwCallFlags &= ~(ACTOR_PLAY_FORWARD | ACTOR_PLAY_BACKWARD | ACTOR_CLAMP);
    if (!pModel || (iModelType != ACTOR_MSH && iModelType != ACTOR_MSS && iModelType != ACTOR_M3S &&
                    iModelType != ACTOR_M5S))
        return;
    const tagMESHHEADER& h = pModel->Header;
    // Equal start and end mean there is no animation to play, and the ".msh" clock is left alone
    // as well.
    if (h.fAnimStart == h.fAnimEnd)
        return;
    const float fStep = h.fFrameTime * fFI;
    const bool bClamp = (dwCallFlags & ACTOR_CLAMP) != 0;
    if (dwCallFlags & ACTOR_PLAY_FORWARD) {
        fTime += fStep;
        if (fTime > fLoopEnd) {
            // Wrapping keeps the overshoot: in a loop from 10 to 30, time 75 becomes fmod(65, 20)
            // + 10 = 15. An empty loop or a time that is not finite goes back to the start, as
            // fmod would give NaN.
            const float fLength = fLoopEnd - fLoopStart;
            if (bClamp)
                fTime = fLoopEnd;
            else if (!(fLength > 0) || !std::isfinite(fTime))
                fTime = fLoopStart;
            else
                fTime = std::fmod(fTime - fLoopStart, fLength) + fLoopStart;
        }
    } else if (dwCallFlags & ACTOR_PLAY_BACKWARD) {
        fTime -= fStep;
        // Going backward, the overshoot is dropped: in a loop from 10 to 30, any time below 10
        // becomes exactly 30. Clamping or an empty loop stops at the start.
        if (fTime < fLoopStart)
            fTime = bClamp || !(fLoopEnd > fLoopStart) ? fLoopStart : fLoopEnd;
    }
    if (iModelType == ACTOR_MSH)
        AdvanceMshClock(static_cast<tagMSHMODEL*>(pModel));
}

// The sphere test rejects distant points cheaply, on squared lengths that need no root, before the
// box test, which counts its faces as inside. The radius and box come from Update; until they are
// set, only the actor's exact position can hit.
int CActor::HitTest(const tagVECTOR3& vPoint)
{
    iHit = 0;
    if (!(dwFlags & ACTORF_NO_HIT)) {
        tagVECTOR3 d{vPoint.x - vPosition.x, vPoint.y - vPosition.y, vPoint.z - vPosition.z};
        if (DotVec3(d, d) <= fRadiusSquared) {
            TransformPointInPlace(d, mHit);
            iHit = d.x >= vBoxMin.x && d.x <= vBoxMax.x && d.y >= vBoxMin.y && d.y <= vBoxMax.y &&
                   d.z >= vBoxMin.z && d.z <= vBoxMax.z;
        }
    }
    return iHit;
}

// ---- settings ----------------------------------------------------------------------

int CActor::ReadConfig(int iIndex)
{
    char szSection[32];
    StrFormat(szSection, sizeof(szSection), "Actor%04d", iIndex);
    return ReadConfigSection(szSection);
}

// Reads the name and transform but loads no model. Returns 0 without an ini file or a name.
int CActor::ReadConfigSection(const char* szSection)
{
    if (!pSceneIni)
        return 0;
    char szValue[1024];
    pSceneIni->GetString(szSection, "Actor", "", szValue, sizeof(szValue));
    static_assert(sizeof(szName) == 260, "the scan width");
    int nUsed = 0;
    // The %n conversion is not counted in the result, so 1 means that the name was read.
    if (std::sscanf(szValue, " %259s%n", szName, &nUsed) != 1)
        return 0;
    // A longer path was cut to the name's size; the numbers follow all of it.
    const char* end = szValue + nUsed;
    while (*end && *end != ' ' && *end != '\t')
        ++end;
    // Scanning stops at the first number that is missing, and the members after it keep their
    // values.
    std::sscanf(end, "%f %f %f %f %f %f %f %f %f %f %u", &vPosition.x, &vPosition.y, &vPosition.z, &vRotation.x,
                &vRotation.y, &vRotation.z, &fScale, &vScale.x, &vScale.y, &vScale.z, &dwFlags);
    return 1;
}

int CActor::WriteConfig(int iIndex)
{
    char szSection[32];
    StrFormat(szSection, sizeof(szSection), "Actor%04d", iIndex);
    return WriteConfigSection(szSection);
}

int CActor::WriteConfigSection(const char* szSection)
{
    // With no ini file there is nothing to store, and that counts as success, unlike in
    // ReadConfigSection.
    if (!pSceneIni)
        return 1;
    char szValue[1024];
    // The order has to match the scan in ReadConfigSection. Four decimals are kept, so a scale of
    // 0.00004 is stored as 0.0000 and reads back as zero, which stops the actor from being drawn.
    StrFormat(szValue, sizeof(szValue), "%s %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %d", szName,
              vPosition.x, vPosition.y, vPosition.z, vRotation.x, vRotation.y, vRotation.z, fScale, vScale.x,
              vScale.y, vScale.z, (int)dwFlags);
    pSceneIni->SetString(szSection, "Actor", szValue);
    return 1;
}

// ---- attach points -----------------------------------------------------------------

int CActor::CountAttach(const char* szPrefix, size_t n) const
{
    if (!pModel)
        return 0;
    // Only the first n characters are compared, so "muzzle01" and "muzzle02" both count for
    // "muzzle". In ".m3s" and ".m5s" models a node must also carry the attach flag.
    int nCount = 0;
    if (iModelType == ACTOR_MSH) {
        for (const tagMSHNODE* node = static_cast<const tagMSHMODEL*>(pModel)->pNodes; node; node = node->pNext)
            nCount += StrNICmp(node->szName, szPrefix, n) == 0;
    } else if (iModelType == ACTOR_M3S || iModelType == ACTOR_M5S) {
        DWORD nFrames = 0;
        for (const tagM3SNODE* node = AttachNodes(iModelType, pModel, nFrames); node; node = node->pNext)
            nCount += (node->dwFlags & M3S_NODE_ATTACH) && StrNICmp(node->szName, szPrefix, n) == 0;
    }
    return nCount;
}

int CActor::GetMuzzleCount() const { return iModelType == ACTOR_MSS ? nMuzzles : CountAttach("muzzle", 6); }

int CActor::GetNozzleCount() const { return iModelType == ACTOR_MSS ? nNozzles : CountAttach("nozzle", 6); }

int CActor::GetPalmCount() const
{
    if (iModelType == ACTOR_MSS)
        return nPalms;
    if (iModelType != ACTOR_M3S && iModelType != ACTOR_M5S)
        return 0;
    // However many palm nodes the model has, the answer is at most 1.
    return CountAttach("palm", 4) ? 1 : 0;
}

tagVECTOR4 CActor::GetAttach(const char* szFormat, int i, tagMATRIX* pMatrix) const
{
    // The result when there is no model, no matching node or no valid frame: the origin, with an
    // identity matrix.
    tagVECTOR4 out{0, 0, 0, 1};
    if (pMatrix)
        SetIdentityMatrix(*pMatrix);
    if (!pModel)
        return out;
    char szWanted[32];
    // Callers count from 0 while node names count from 1, so index 0 looks for "muzzle01".
    StrFormat(szWanted, sizeof(szWanted), szFormat, i + 1);
    tagVECTOR3 s;
    ScaledAxes(s);
    if (iModelType == ACTOR_MSH) {
        auto* m = static_cast<const tagMSHMODEL*>(pModel);
        for (const tagMSHNODE* node = m->pNodes; node; node = node->pNext) {
            if (StrICmp(node->szName, szWanted) != 0)
                continue;
            tagMATRIX C, M;
            // Composed from the current position, rotation and scale, so a ".msh" attach point is
            // right even before the next Update. The header's scale is left out.
            ComposeMatrix(C, vPosition, vRotation, s.x, s.y, s.z);
            MultiplyMatrix(C, GetMshNodeFrame(m, node, fTime), M);
            TransformPoint(node->vCenter, out, M);
            out.w = 1;
            if (pMatrix)
                *pMatrix = M;
            return out;
        }
    } else if (iModelType == ACTOR_M3S || iModelType == ACTOR_M5S) {
        DWORD nFrames = 0;
        for (const tagM3SNODE* node = AttachNodes(iModelType, pModel, nFrames); node; node = node->pNext) {
            if (!(node->dwFlags & M3S_NODE_ATTACH) || StrICmp(node->szName, szWanted) != 0)
                continue;
            int frame = MeshFrameIndex(fTime, pModel->Header.fFrameTime, nFrames);
            if (frame < 0)
                return out;
            tagMATRIX M;
            // Uses mWorld, so the point is where the last Update put the actor. The translation
            // part of the product is the attach position.
            MultiplyMatrix(mWorld, node->pMatrices[frame], M);
            out = {M.m[12], M.m[13], M.m[14], 1};
            if (pMatrix)
                *pMatrix = M;
            return out;
        }
    }
    return out;
}

tagVECTOR4 CActor::GetMuzzle(int i) const
{
    // Stored points are checked against both their count and the array size; an index outside
    // gives the origin.
    if (iModelType == ACTOR_MSS)
        return i >= 0 && i < nMuzzles && i < ACTOR_ATTACH_POINTS ? Muzzles[i] : tagVECTOR4{0, 0, 0, 1};
    return GetAttach("muzzle%02d", i, nullptr);
}

tagVECTOR4 CActor::GetNozzle(int i) const
{
    if (iModelType == ACTOR_MSS)
        return i >= 0 && i < nNozzles && i < ACTOR_ATTACH_POINTS ? Nozzles[i] : tagVECTOR4{0, 0, 0, 1};
    return GetAttach("nozzle%02d", i, nullptr);
}

tagVECTOR4 CActor::GetPalm(int i) const
{
    tagVECTOR4 v, a;
    GetPalmFrame(i, v, a);
    return v;
}

void CActor::GetPalmFrame(int i, tagVECTOR4& vOut, tagVECTOR4& vAngles) const
{
    tagMATRIX M;
    SetIdentityMatrix(M);
    vOut = {0, 0, 0, 1};
    vAngles = {0, 0, 0, 1};
    if (iModelType == ACTOR_MSS) {
        if (i < 0 || i >= nPalms || i >= ACTOR_PALMS)
            return;
        M = Palms[i];
        vOut = {M.m[12], M.m[13], M.m[14], 1};
    } else if (iModelType == ACTOR_M3S || iModelType == ACTOR_M5S) {
        vOut = GetAttach("palm%02d", i, &M);
    } else {
        // Other model types have no palms, so the origin and zero angles stay.
        return;
    }
    // The palm points along its own negative x axis; that direction is carried through the palm's
    // matrix and turned into angles. If no node was found the matrix is still identity, and the
    // angles are those of plain negative x.
    tagVECTOR3 dir{-1, 0, 0};
    TransformVector(dir, M);
    GetEulerFromDirection(vAngles, dir);
}
