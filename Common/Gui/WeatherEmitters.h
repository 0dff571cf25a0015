#pragma once
// Weather: falling snow flakes, rain streaks and one drifting fog veil. The
// game runs them in screen space (pixels from the middle of the screen, y
// down) and draws its one weather emitter itself inside the scene; snow and
// rain can also fall in 3D around the active camera's target.
#include "Emitter.h"
#include "LinkList.h"

// A flake and a drop share the layout.
template <typename T> struct tagWEATHERPARTICLE {
    float x, y, z;
    float fSize;
    DWORD dwBirth; // game clock tick
    T* pPrev;
    T* pNext;
};
struct tagSNOWFLAKE : tagWEATHERPARTICLE<tagSNOWFLAKE> {};
struct tagRAINDROP : tagWEATHERPARTICLE<tagRAINDROP> {};

// Neither list grows past this.
constexpr int MAX_WEATHER_PARTICLES = 1022;

// What snow and rain share: a colour, the borrowed buffer and texture, and
// their particles, oldest first.
template <typename T> class CWeatherEmitter : public CEmitter {
public:
    ~CWeatherEmitter() override { Release(); }
    void Release() override
    {
        delete pParticles; // the list deletes its particles
        pParticles = nullptr;
    }

    DWORD dwColour = 0; // 0xAABBGGRR; its alpha is replaced per particle where it fades
    tagVTXBUFFER* pVB = nullptr;
    tagITEXINFO* pTexture = nullptr;
    CLL<T>* pParticles = nullptr;

protected:
    // One quad per particle, oldest first, as far as the buffer has room,
    // then the draw step; fnQuad(particle, out) builds each.
    template <typename F> int RenderParticles(int* piCursor, F fnQuad)
    {
        int room = 0;
        tagPARTICLEVERTEX* v = QuadsAt(pVB, piCursor, &room);
        if (!pParticles || !pParticles->pFirst || !v)
            return 1;
        int n = 0;
        for (T* p = pParticles->pFirst; p && n < room; p = p->pNext, ++n)
            fnQuad(*p, v + 4 * n);
        DrawQuads(pVB, pTexture, piCursor, n);
        return 1;
    }

    // The Create operation's common part: additive, an empty list.
    void Begin(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, DWORD dwCol)
    {
        pVB = pBuffer;
        pTexture = pTex;
        dwColour = dwCol;
        iPass = PARTICLE_PASS_ADDITIVE;
        if (!pParticles)
            pParticles = new CLL<T>();
    }
};

class CSnow : public CWeatherEmitter<tagSNOWFLAKE> {
public:
    // Colour 0x80FFFFFF, additive, world space, no flakes yet.
    int CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture) override;
    int Update() override;
    int Render(int* piCursor) override;
    tagPARTICLEVERTEX* BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                 const tagVECTOR3& u, DWORD dwColour) override;
};

class CRain : public CWeatherEmitter<tagRAINDROP> {
public:
    // Colour 0xFF808080, additive, no drops yet.
    int CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture) override;
    int Update() override;
    int Render(int* piCursor) override;
    // Always in screen space.
    tagPARTICLEVERTEX* BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                 const tagVECTOR3& u, DWORD dwColour) override;
};

class CFog : public CEmitter {
public:
    CFog() = default;

    // Colour 0xC0FFFFFF, alpha pass, screen space, the veil somewhere left
    // of the screen.
    int CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture) override;
    void Release() override;
    int Update() override;
    // One quad at the cursor, which it leaves where it was.
    int Render(int* piCursor) override;
    tagPARTICLEVERTEX* BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                 const tagVECTOR3& u, DWORD dwColour) override;

    DWORD dwColour = 0;
    tagVTXBUFFER* pVB = nullptr;
    tagITEXINFO* pTexture = nullptr;
    float x = 0, y = 0, z = 0; // the veil's centre
    float fPhase = 1.0f;       // radians: the size's pulse
};
