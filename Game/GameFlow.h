#pragma once
// The game-flow state machine over OSEnv.dwState, run by the two callbacks
// the engine calls every frame.
#include "Types.h"

struct tagITEXINFO;
struct tagTEXINFO;
struct tagFONTINFO;
class CGuiDialog;


extern tagITEXINFO* pSplashTex;
extern float fSplashTime;    // GetTimeSeconds when the current logo was shown
extern char szLogos[1024];   // the manifest's "Logos", taken one name per logo
extern tagFONTINFO* pTitleFont;
extern CGuiDialog* pMainMenuDlg;

void UpdateGame();
void RenderGame();
