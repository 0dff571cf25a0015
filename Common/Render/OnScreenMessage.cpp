#include "OnScreenMessage.h"

#include <cstdarg>

#include "Env.h"
#include "StringUtil.h"
#include "Timer.h"

tagONSCREENMESSAGE OnScreenMessage;

void ShowOnScreenMessage(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    StrFormatV(OnScreenMessage.szText, sizeof(OnScreenMessage.szText), szFormat ? szFormat : "", args);
    va_end(args);
    OnScreenMessage.bActive = 1;
    OnScreenMessage.fStart = GetTimeSeconds();
}

void DrawOnScreenMessage()
{
    if (!OnScreenMessage.bActive)
        return;
    // Drawing the text needs the text system; until then the message only expires.
    if (GetTimeSeconds() - OnScreenMessage.fStart > ONSCREEN_MESSAGE_SECONDS && !OSEnv.bTextInput)
        OnScreenMessage.bActive = 0;
}
