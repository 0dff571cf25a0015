#pragma once
// Stand-in until the sky is built: only the water texture slots that ".msh"
// water surfaces bind (empty slots bind as White).
struct tagITEXINFO;

class CSky {
public:
    static constexpr int MAX_WATER_TEXTURES = 32;

    CSky() {}
    ~CSky() {}

    tagITEXINFO* pWaterTextures[MAX_WATER_TEXTURES] = {};
    int nWaterTextures = 1; // at least 1
};
