/*
 * Holds the game's view and two tables of layout resolutions: a constant one, and a writable copy
 * that starts equal to it and that ResetResolutions restores.
 */
#include "SceneView.h"

#include <cstring>

tagVIEW cv;

static constexpr tagRESOLUTION kResolutions[NUM_RESOLUTIONS] = {
    {0, 856, 480, "0480"},   {1, 1136, 640, "0640"},  {0, 1280, 720, "0720"}, {0, 1368, 768, "0768"},
    {0, 1600, 900, "0900"},  {0, 1920, 1080, "1080"}, {0, 2728, 1536, "1536"},
};

tagRESOLUTION Resolutions[NUM_RESOLUTIONS] = {
    kResolutions[0], kResolutions[1], kResolutions[2], kResolutions[3],
    kResolutions[4], kResolutions[5], kResolutions[6],
};

void ResetResolutions()
{
    memcpy(Resolutions, kResolutions, sizeof(Resolutions));
}
