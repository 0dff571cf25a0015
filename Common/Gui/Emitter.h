#pragma once
// The particle emitter base: every emitter is drawn from the manager's one
// shared vertex buffer and lives in the manager's list.
#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

struct tagITEXINFO;
struct tagVTXBUFFER;
class CActor;

class CEmitter {
public:
    CEmitter() {}
    virtual ~CEmitter() {}

    virtual int CreateForActor(tagVTXBUFFER*, tagITEXINFO*, CActor*, int) { return 1; }
    virtual int CreateCustom(void*, void*, void*, void*) { return 1; }
    virtual int CreateAt(tagVTXBUFFER*, tagITEXINFO*, const tagVECTOR4&) { return 1; }
    virtual int CreateAmbient(tagVTXBUFFER*, tagITEXINFO*) { return 1; }
    virtual void Release() = 0;
    virtual int Update() = 0;
    virtual int Render(int* pCursor) = 0;

    int bActive = 1;
    int bAutoDelete = 1;
    int bScreenSpace = 0;
    int bCustomRender = 0;
    int iPass = 1;
    CEmitter* pPrev = nullptr;
    CEmitter* pNext = nullptr;
};
