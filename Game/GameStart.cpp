// The game's start-up as far as the engine needs it to present frames: the
// scene size and the particle manager. Save file, tuning, level table and
// scenes follow with the game.
#include "GameStart.h"

#include "Env.h"
#include "GameHooks.h"
#include "Log.h"
#include "ParticleManager.h"
#include "SceneView.h"

int InitGame()
{
    if (pLog) {
        pLog->Print(LOG_DUMP, "%s built on %s %s", OSEnv.szAppCode, __DATE__, __TIME__);
        pLog->Print(LOG_MESSAGE, "Game scene: %dx%d", (int)cv.dwWidth, (int)cv.dwHeight);
    }
    ApplySceneSize();
    if (pLog)
        pLog->Print(LOG_MESSAGE, "Menu scene: %dx%d", (int)cv.dwMenuWidth, (int)cv.dwMenuHeight);
    pParticleManager = new CParticleManager();
    return 1;
}

void ShutdownGame()
{
    delete pParticleManager;
    pParticleManager = nullptr;
}

DWORD dwLangIndex;

void LoadMenuLayout()
{
    OSEnv.bRelayout = 0;
}
