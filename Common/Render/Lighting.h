#pragma once
// Lighting: one directional light (the global light) uploaded as light 0,
// the default material whose diffuse colour doubles as the constant vertex
// colour, a list of point lights for the 3D scene, and the lighting stack
// that 2D brackets, text, particles and post-process passes push and pop.
#include "MathLib.h"
#include "Types.h"

enum : DWORD {
    LIGHT_POINT = 0,
    LIGHT_DIRECTIONAL = 2,
};

struct tagLIGHT {
    DWORD dwType;
    tagCOLOR Diffuse;
    tagCOLOR Specular;
    tagCOLOR Ambient;
    tagVECTOR3 vPosition;
    tagVECTOR3 vDirection;
    float fRadius;
    float fReserved;
    float vAttenuation[3];
    float fReserved2[2];
};
static_assert(sizeof(tagLIGHT) == 26 * 4);

struct tagMATERIAL {
    tagCOLOR Diffuse;
    tagCOLOR Ambient;
    tagCOLOR Specular;
    tagCOLOR Emissive;
    float fShininess;
};
static_assert(sizeof(tagMATERIAL) == 17 * 4);

enum { MAX_LIGHTS = 64 };

struct tagLIGHTLIST {
    tagLIGHT Lights[MAX_LIGHTS];
    int nCount;
};

constexpr int LIGHTING_STACK_SIZE = 8;

struct tagLIGHTINGSTACK {
    DWORD Entries[LIGHTING_STACK_SIZE];
    int iTop; // -1 when empty
};

extern tagLIGHT GlobalLight;
// The default material: SetMaterial (null) and SetMaterialColor start from it.
extern tagMATERIAL CurrentMaterial;
// The last material colour as bytes R, G, B, A (0xAABBGGRR).
extern DWORD dwMaterialColor;
extern tagLIGHTLIST LightList;
extern tagVECTOR4 vLightSortPoint;
extern tagLIGHTINGSTACK LightingStack;

// Global light, default material, light list and lighting stack back to their
// start; side 1 puts the light on the other diagonal.
void SetDefaultLight(int iSide);
// The light (null: the global light) to the current program as light 0.
void UploadLights(const tagLIGHT* pLight);

// Its diffuse and ambient colours (null: the default material's) become the
// current ones; one material change.
void SetMaterial(const tagMATERIAL* pMaterial);
// The default material with this diffuse colour, unless it is the last one.
void SetMaterialColor(DWORD dwColor);
void SetMaterialRGBA(float r, float g, float b, float a);

// A full stack ignores the push.
void PushLighting(DWORD bEnable);
// Returns 0 on an empty stack (nothing uploaded), else 1.
int PopLighting();
// The renderer's shut-down pops through this.
int PopLightingStack();
// Empties the stack and pushes the switch.
void ResetLightingStack(DWORD bEnable);

// Appends a point light; at most MAX_LIGHTS, further ones are ignored.
void AddLight(float x, float y, float z, float fRadius, DWORD dwColor);
void AddLightAt(const tagVECTOR3& vPosition, float fRadius, DWORD dwColor);
void ClearLights();
// While lighting is on: the list nearest first.
void SortLightsByDistance(const tagVECTOR3& vPoint);
// While lighting is on: the nearest light (the first of equal ones), else null.
tagLIGHT* FindNearestLight(const tagVECTOR3& vPoint);
// Towards the global light, w 0.
void GetLightVector(tagVECTOR4& out);
// The global light's direction, w 0.
void GetLightDirection(tagVECTOR4& out);
float DistanceSquared(const tagVECTOR3& a, const tagVECTOR3& b);
void ResetWorldMatrix();
void CountLightingChange();
