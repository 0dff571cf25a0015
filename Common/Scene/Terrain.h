#pragma once
// Stub: an empty object until the 3D scene is built.
class CTerrain {
public:
    CTerrain() {}
    ~CTerrain() {}
};
