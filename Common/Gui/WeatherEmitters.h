#pragma once
// Weather: falling snow and rain, and a drifting fog veil.
#include "Emitter.h"

class CWeatherEmitter : public CEmitter {
public:
    void Release() override {}
    int Update() override { return 1; }
    int Render(int*) override { return 1; }

    DWORD dwColor = 0xFFFFFFFF;
};

class CSnow : public CWeatherEmitter {};
class CRain : public CWeatherEmitter {};
class CFog : public CWeatherEmitter {};
