#pragma once
// Game functions the engine calls by name: the product values of the
// manifest, the language table, the command file, the choice of the scene
// resolution and window size, full screen, the engine tuning and texts.
#include <cstddef>

#include "Types.h"

// Once per run (while OSEnv.szAppCode is empty) the "AppId" value; every call
// the "Platform" value.
void ReadAppId();
void ReadLanguages();
// The first line of the command file, or "-f=1\r\n" without one; null unless
// the platform flags ask for the file. Valid until the next call.
const char* ReadCmdFile();
void ChooseResolution(DWORD dwWidth, DWORD dwHeight, float fAspect);
void ResizeScenes(DWORD dwWidth, DWORD dwHeight, float fAspect);
// The game scene becomes the virtual screen and the chosen window size the output.
void ApplySceneSize();
void ToggleFullscreen();
// The text of the key in the current language (the key itself when missing),
// UTF-8 when bUtf8 is set, else in the language's code page. Valid until the
// next call.
const char* GetText(const char* szKey, int bUtf8);
int ConfigureApp();

// R8: truncates to an integer and raises it to the next multiple of 8.
DWORD RoundUp8(float fValue);

// The list values of the manifest and the game config: pieces separated by
// commas and blanks (a meta-file value also brings its line end).
bool IsListSeparator(char c);
// The next piece, at most cap - 1 characters of it (the rest of a longer
// piece is skipped); false at the end of the list.
bool NextPiece(const char*& p, char* szPiece, size_t cap);
