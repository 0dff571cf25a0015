#pragma once
// The on-screen message: one line any code can show for five seconds (log
// errors land here). Reached through OSEnv.pfnOnScreenMessage and
// OSEnv.pfnDrawOnScreenMessage so that the core does not depend on the renderer.
#include "Types.h"

constexpr int ONSCREEN_MESSAGE_SIZE = 1024;
constexpr float ONSCREEN_MESSAGE_SECONDS = 5.0f;

struct tagONSCREENMESSAGE {
    char szText[ONSCREEN_MESSAGE_SIZE];
    DWORD bActive;
    float fStart; // GetTimeSeconds at the last show
};
extern tagONSCREENMESSAGE OnScreenMessage;

// Replaces the message and restarts its five seconds; the text is cut to 1023 characters.
void ShowOnScreenMessage(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
// Called by the scene end every frame.
void DrawOnScreenMessage();
