#pragma once
// The credits roller: the lines of a per-language text file scroll up the
// screen; each is opaque inside a horizontal band and fades out towards its
// edges.
#include "LinkList.h"
#include "Types.h"

struct tagFONTINFO;

class CCredits {
public:
    CCredits();
    ~CCredits();

    // The menu font and "Data/Res/Cfg/Credits.cfg.txt"; centre and range
    // become pixels of the screen height.
    void LoadConfig();
    // Whether at least one line was read.
    bool LoadText();
    // Reads the line at the cursor into the list and moves past its break.
    void AddLine(const char*& pCursor);
    void Start();
    void Update();
    void Render(DWORD dwColor);
    void Reset();

    // The band's opacity factor at a screen y, before clamping.
    float BandAlpha(float y) const;

    float fWidest;
    float fHeight;
    float fX;
    float fY;
    float fStep;
    float fStartTime;
    tagFONTINFO* pFont;
    float fScale;
    float fShift;
    float fCenter;
    float fRange;
    float fCurve;
    DWORD bRunning;
    DWORD nVisible;
    char* pText;
    DWORD dwTextSize;
    CLL<_CLLE<char*>> Lines; // each text an engine-allocator block of its own

    CCredits(const CCredits&) = delete;
    CCredits& operator=(const CCredits&) = delete;

private:
    void FreeLines();
};

extern CCredits* pCredits;

// The default text scale of the app.
float CreditsDefaultScale();
