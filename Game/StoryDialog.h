#pragma once
// The story dialogs: characters on the left or right of the screen with a
// speech bubble, one line at a time, before a level and after winning it.
// The pictures are the "Scenes" layout, the lines the per-language table
// "Data/Res/Cfg/Scenes<lang>.ini".
#include "Level2D.h"

class CIniFile;

class CDialog : public CLevel2D {
public:
    CDialog();
    ~CDialog() override;

    int Load(DWORD dwKind, const char* szPath, const char* szName) override;
    void Update() override;
    void Render() override;
    void Unload() override;
    void ReloadTexts() override;

    // Open the level's conversation before play or after a win; whether one
    // opened (the level's frame ends under a won conversation).
    int StartIntro();
    int StartWon();

    void RenderSpeaker(const tagELEMENT& e, const char* szText, float fFactor);
    // The person element of a speaker's name (ignoring case); -1 for none.
    int FindPerson(const char* szSpeaker) const;

    DWORD dwShowState; // level number of the open conversation, 0 = none
    tagRECT rcLeftBubble, rcRightBubble;
    int iLeftPos, iRightPos; // position elements; 0 (the background) = none
    float fCrossFade;
    CIniFile* pScenes;
    int iLine;
    char szSection[8];
    char szSpeaker[32];
    char szLine[1024];
    char szPrevSpeaker[32];
    char szPrevLine[1024];
    DWORD* pSides; // per element: DIALOG_LEFT or DIALOG_RIGHT for a person, else DIALOG_NOT_PERSON

private:
    int Open(bool bWon);
    void LoadScenes();
    bool ReadLine(int i, char* szKey, char* szText);
};

extern CDialog* pDialog;

// CDialog::pSides
enum : DWORD {
    DIALOG_NOT_PERSON = 0,
    DIALOG_LEFT = 1,
    DIALOG_RIGHT = 2,
};
