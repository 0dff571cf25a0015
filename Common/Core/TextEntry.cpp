// Text entry: typed characters collect as UTF-16 in OSEnv.wszTextInput and
// are handed on as UTF-8 in OSEnv.szTextInput after every change.
#include "StringUtil.h"
#include "TextEncoding.h"
#include "Window.h"

static constexpr int kMaxUnits = 255;
static constexpr int kWideBytes = (int)sizeof(OSEnv.wszTextInput);

void BeginTextInput()
{
    OSEnv.bTextInput = 1;
    OSEnv.nTextInput = Utf8ToUtf16(OSEnv.szTextInput, OSEnv.wszTextInput, kWideBytes);
}

void EndTextInput()
{
    OSEnv.bTextInput = 0;
}

void SetTextInput(const char* szText, DWORD bActive)
{
    StrCopy(OSEnv.szTextInput, szText ? szText : "");
    OSEnv.bTextInput = bActive;
}

static bool IsLowSurrogate(DWORD u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

static bool IsHighSurrogate(DWORD u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

// The first half of a pair waits for its second half.
static char16_t wPendingHigh;

// On this host a character arrives as one UTF-16 unit (a character beyond
// the basic plane as two).
void OnChar(DWORD dwChar)
{
    if (!OSEnv.bTextInput)
        return;
    if (IsHighSurrogate(dwChar)) {
        wPendingHigh = (char16_t)dwChar;
        return;
    }
    char16_t high = wPendingHigh;
    wPendingHigh = 0;
    int n = OSEnv.nTextInput;
    if (n < 0 || n > kMaxUnits)
        n = 0;
    if (dwChar == 13) {
        OSEnv.bTextInput = 0;
    } else if (dwChar == 8) {
        if (n > 0) {
            --n;
            // Take a whole surrogate pair, never half of one.
            if (n > 0 && IsLowSurrogate(OSEnv.wszTextInput[n]))
                --n;
            OSEnv.wszTextInput[n] = 0;
        }
    } else if (dwChar == 27) {
        // Esc changes nothing.
    } else if (IsLowSurrogate(dwChar)) {
        if (high && n + 2 <= kMaxUnits) {
            OSEnv.wszTextInput[n++] = high;
            OSEnv.wszTextInput[n++] = (char16_t)dwChar;
            OSEnv.wszTextInput[n] = 0;
        }
    } else if (dwChar >= 32 && dwChar <= 0xFFFF && n < kMaxUnits) {
        // Control characters stay out: the text ends up on one line of the save file.
        OSEnv.wszTextInput[n++] = (char16_t)dwChar;
        OSEnv.wszTextInput[n] = 0;
    }
    OSEnv.nTextInput = n;

    // The caller's capacity counts text bytes; the buffer holds at most 255
    // and a terminator. The conversion stops before a character that does
    // not fit, so the cut never splits one.
    int cap = OSEnv.nTextMax;
    if (cap <= 0 || cap > (int)sizeof(OSEnv.szTextInput) - 1)
        cap = (int)sizeof(OSEnv.szTextInput) - 1;
    Utf16ToUtf8(OSEnv.wszTextInput, OSEnv.szTextInput, cap + 1);
    OSEnv.nTextInput = Utf8ToUtf16(OSEnv.szTextInput, OSEnv.wszTextInput, kWideBytes);
    if (OSEnv.pfnTextInput)
        OSEnv.pfnTextInput(OSEnv.szTextInput);
}
