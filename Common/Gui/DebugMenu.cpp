/*
 * Runs a list of switches over the game: UpdateDebugMenu opens it, feeds it input and closes it,
 * and DrawDebugMenu paints it. Each engine row is tied to its switch by its id alone, which picks
 * the text in FormatDebugMenuLabel and the action in OnDebugMenuItem, so a new row needs an entry
 * in kEngineRows and a case in both. OpenMenu parks the game state in OSEnv.dwMenuState and
 * CloseMenu puts it back, so the two must run in pairs.
 */
#include "DebugMenu.h"

#include "CameraSet.h"
#include "CollisionManager.h"
#include "Draw2D.h"
#include "Env.h"
#include "FileLayer.h"
#include "Input.h"
#include "Lighting.h"
#include "Memory.h"
#include "MemoryManager.h"
#include "RenderState.h"
#include "Renderer.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "TableView.h"
#include "Text.h"
#include "Texture.h"
#include "Window.h"

int iDebugMenuSel = -1;
float fDebugMenuScroll = 0.0f;

namespace {

// Engine rows in the order they are added.
const DWORD kEngineRows[] = {176, 96, 192, 177, 16, 18, 19, 20, 22, 8, 12, 24, 32, 34,
                             40, 95, 162, 152, 202, 184, 204, 206, 208};
constexpr DWORD ROW_MULTISAMPLE = 34;
constexpr DWORD ROW_EXIT = 208;
constexpr DWORD ROW_SHOW_LOG = 206;
// Holds "Texture: %d\n%s" with a 259-character name.
constexpr size_t LABEL_SIZE = 32 + TEXTURE_NAME_SIZE;
constexpr int ANISOTROPY_ON = 34047; // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
DWORD dwRenderFlagsFrame; // the frame in which the render flags last changed

// n + 1 values 0..n: forwards on a right-half click, backwards on a left.
int Cycle(int iValue, int n, int iStep)
{
    // Adding count before the second remainder keeps a backward step in range, since the remainder
    // of a negative number is negative or zero in C++. With n = 3, stepping back from 0 gives -1 %
    // 4 = -1, then (-1 + 4) % 4 = 3; stepping on from 3 gives 4 % 4 = 0.
    int count = n + 1;
    return ((iValue + iStep) % count + count) % count;
}

DWORD Toggle(DWORD& dwValue)
{
    // A nonzero value of whatever size counts as on and becomes 0. The new value is returned so
    // that a caller can pass it straight on, as row 16 does.
    dwValue = dwValue ? 0 : 1;
    return dwValue;
}

int Toggle(int& iValue)
{
    iValue = iValue ? 0 : 1;
    return iValue;
}

bool OnOff(char* szOut, size_t cap, const char* szName, bool bOn)
{
    return StrFormat(szOut, cap, "%s %s", szName, bOn ? "On" : "Off");
}

void ShowLogTail()
{
    DWORD length = 0;
    char* block = pFile ? (char*)pFile->Load(OSEnv.szLogPath, &length) : nullptr;
    if (!block)
        return;
    if (length > 0) {
        // The block has no terminator: the text ends at its last byte.
        block[length - 1] = 0;
        // LastLines edits the block and returns a pointer into it, so the block is freed only
        // after this call. An empty log shows nothing but is freed as well.
        ShowSystemMessageBox(LastLines(block, DEBUG_LOG_LINES), 1, 0, nullptr);
    }
    FreeMemory(block);
}

void OpenMenu()
{
    OSEnv.bDebugMenu = 1;
    pDebugMenu = new CTableView;
    if (!pDebugMenu) {
        OSEnv.bDebugMenu = 0;
        return;
    }
    int w = (int)OSEnv.dwWidth, h = (int)OSEnv.dwHeight;
    // A row is three text lines high and the view holds four rows, 8 pixels from the left and
    // bottom edges. With a line height of 20 on a 1280x720 screen, r = 60 and the view starts at
    // 8, 472 and measures 640x240.
    int r = (int)(GetLineHeight(GetDefaultFont()) * 3.0f);
    pDebugMenu->SetRowRect(0, 0, w / 2, r);
    pDebugMenu->SetRect(8, h - 4 * r - 8, w / 2, 4 * r);
    // The callback is handed no table, so pDebugMenu must be set by now.
    if (OSEnv.pfnDebugMenuItems)
        OSEnv.pfnDebugMenuItems();
    char label[LABEL_SIZE];
    for (DWORD id : kEngineRows) {
        if (id == ROW_MULTISAMPLE && !(RenderState.dwCaps & RCAPS_FBO_MSAA))
            continue;
        FormatDebugMenuLabel(id, label, sizeof label);
        pDebugMenu->AddItem(nullptr, nullptr, label, nullptr, 0xFFFFFFFF, id, nullptr);
    }
    // Restored only after the rows are in, so that the saved position has rows to refer to.
    pDebugMenu->SetSelected(iDebugMenuSel);
    pDebugMenu->SetScroll(fDebugMenuScroll);
    OSEnv.dwMenuState = OSEnv.dwState;
    OSEnv.dwState = STATE_DEBUG_MENU;
}

void CloseMenu()
{
    OSEnv.bDebugMenu = 0;
    if (pDebugMenu) {
        // Read before the delete, because the table holds the current position and the globals are
        // only brought up to date here.
        iDebugMenuSel = pDebugMenu->GetSelected();
        fDebugMenuScroll = pDebugMenu->GetScroll();
        delete pDebugMenu;
        pDebugMenu = nullptr;
    }
    OSEnv.dwState = OSEnv.dwMenuState;
}

} // namespace

bool FormatDebugMenuLabel(DWORD dwId, char* szOut, size_t cap)
{
    tagRENDERSTATE& r = RenderState;
    switch (dwId) {
    case 176: return StrFormat(szOut, cap, "Show Info: %d", OSEnv.iShowInfo);
    case 96: return StrFormat(szOut, cap, "Sync %s", OSEnv.bFrameLimit ? "On" : "Off");
    case 192: return OnOff(szOut, cap, "Debug", OSEnv.bDebug);
    case 177: {
        // iShowTexture counts from 1, with 0 for none, while GetTextureByIndex counts from 0: a
        // value of 3 asks for index 2. Without a texture or a name the second line stays empty.
        const tagITEXINFO* t = OSEnv.iShowTexture > 0 ? GetTextureByIndex(OSEnv.iShowTexture - 1) : nullptr;
        const char* name = t ? GetTextureName(t) : "";
        return StrFormat(szOut, cap, "Texture: %d\n%s", OSEnv.iShowTexture, name ? name : "");
    }
    case 16: return OnOff(szOut, cap, "Lighting", r.bLighting);
    case 18: return StrFormat(szOut, cap, "%s", r.bPixelLighting ? "Pixel Lighting" : "Vertex Lighting");
    case 19: return OnOff(szOut, cap, "Specular", r.bSpecular);
    case 20: return OnOff(szOut, cap, "Fresnel", r.bFresnel);
    case 22: return OnOff(szOut, cap, "Alpha Test", r.bAlphaTest);
    case 8: return OnOff(szOut, cap, "Texture", r.bTexture);
    case 12: return OnOff(szOut, cap, "Compressed Only", r.bCompressedOnly);
    case 24: return OnOff(szOut, cap, "Fog", bFog);
    case 32: return StrFormat(szOut, cap, "Bloom: %d", r.iBloom);
    case 34: return OnOff(szOut, cap, "Multisample", r.dwMultisample != 0);
    case 40: return StrFormat(szOut, cap, "Blur: %d", r.iBlur);
    case 95: return StrFormat(szOut, cap, "%s", pCameraSet && pCameraSet->iCameraMode ? "Camera Mode" : "Actor Mode");
    case 162: return StrFormat(szOut, cap, "Pad Mode: 0x%08x", pInput ? pInput->Pad.dwPadFlags : 0u);
    case 152: return OnOff(szOut, cap, "CCD Optimize", bCcdOptimize);
    case 202: return StrFormat(szOut, cap, "Reload Shaders");
    case 184: return StrFormat(szOut, cap, "Dump Textures");
    case 204: return StrFormat(szOut, cap, "Dump Memory");
    case 206: return StrFormat(szOut, cap, "Show Log");
    case 208: return StrFormat(szOut, cap, "Exit Menu");
    // Ids no row carries.
    case 2: return OnOff(szOut, cap, "AA", r.iAntialias);
    case 48: return StrFormat(szOut, cap, "Mirrors: %d", r.iMirrors);
    case 56: return StrFormat(szOut, cap, "Refractions: %d", r.iRefractions);
    case 68: return OnOff(szOut, cap, "PSM", r.iPSM);
    case 70: return StrFormat(szOut, cap, "S-Flags: %08x", (unsigned)r.iSFlags);
    case 72: return StrFormat(szOut, cap, "Particles: %d", r.iParticles);
    case 84: return StrFormat(szOut, cap, "Decals: %d", r.iDecals);
    case 86: return OnOff(szOut, cap, "Lightmaps", r.iLightMaps);
    case 88: return StrFormat(szOut, cap, "Normal Maps: %d", r.iNormalMaps);
    case 89: return StrFormat(szOut, cap, "Specular Maps: %d", r.iSpecularMaps);
    case 90: return StrFormat(szOut, cap, "Env Maps: %d", r.iEnvMaps);
    case 92: return OnOff(szOut, cap, "Instancing", r.bInstancing);
    case 94: return StrFormat(szOut, cap, "%s", r.iReducedView ? "Reduced View" : "Normal View");
    case 97: return StrFormat(szOut, cap, "Render: 0x%08x", (unsigned)r.iRenderFlags);
    case 200: return OnOff(szOut, cap, "Anisotropy", OSEnv.iAnisotropy != 1);
    default: return false;
    }
}

// Changes the switch first and relabels the row afterwards, so that the text shows the new value.
// Cases that end in break reach the relabelling, an early return skips it. Only ROW_EXIT returns
// 0.
int OnDebugMenuItem(tagCTVITEM* pRow)
{
    if (!pRow)
        return 1;
    tagRENDERSTATE& r = RenderState;
    const int step = pRow->dwState == CTV_LEFT ? -1 : 1;
    switch (pRow->dwId) {
    case 176: OSEnv.iShowInfo = Cycle(OSEnv.iShowInfo, 3, step); break;
    // Toggle gives the new flag, so the swap interval becomes 2 when the limit goes on and 1 when
    // it goes off.
    case 96: SetSwapInterval(1 + (int)Toggle(OSEnv.bFrameLimit)); break;
    case 192: Toggle(OSEnv.bDebug); break;
    // The top value is the texture count itself, not count - 1, because 0 is taken by "no
    // texture".
    case 177: OSEnv.iShowTexture = Cycle(OSEnv.iShowTexture, GetTextureCount(), step); break;
    // The flag changes before LoadShaders runs, here and in the other rows that reload, so the
    // shaders are loaded under the new setting.
    case 16: ResetLightingStack(Toggle(r.bLighting)); LoadShaders(); break;
    case 18: r.bPixelLighting = r.bPixelLighting ? 0 : 1; LoadShaders(); break;
    case 19: Toggle(r.bSpecular); LoadShaders(); break;
    case 20: Toggle(r.bFresnel); LoadShaders(); break;
    case 22: Toggle(r.bAlphaTest); LoadShaders(); break;
    case 8: Toggle(r.bTexture); break;
    case 12: Toggle(r.bCompressedOnly); break;
    case 24: Toggle(bFog); LoadShaders(); break;
    case 32: r.iBloom = Cycle(r.iBloom, 2, step); break;
    case 34: r.dwMultisample = r.dwMultisample ? 0 : 4; break;
    case 40: r.iBlur = Cycle(r.iBlur, 4, step); break;
    case 95: if (pCameraSet) Toggle(pCameraSet->iCameraMode); break;
    case 162: if (pInput) pInput->Pad.dwPadFlags = (DWORD)Cycle((int)pInput->Pad.dwPadFlags, 3, step); break;
    case 152: Toggle(bCcdOptimize); break;
    case 202: LoadShaders(); break;
    case 184: DumpTextures(true); break;
    case 204:
        iTrackedMemory = 0;
        iTrackingMark = -1;
        ResetMemoryTracking(1, 0);
        break;
    case ROW_SHOW_LOG: ShowLogTail(); break;
    case ROW_EXIT: return 0;
    case 2: SetAntialiasing((DWORD)Toggle(r.iAntialias)); break;
    case 48: r.iMirrors = Cycle(r.iMirrors, 2, step); break;
    case 56: r.iRefractions = Cycle(r.iRefractions, 2, step); break;
    case 68: Toggle(r.iPSM); break;
    case 70: {
        DWORD flags = (DWORD)r.iSFlags;
        // Only the top two bits are cycled, the lower 30 are kept. From 0x40000005 a forward step
        // takes top from 1 to 2 and gives 0x80000005; the unsigned copy keeps the right shift from
        // dragging the sign bit in.
        DWORD top = (DWORD)Cycle((int)(flags >> 30), 3, step);
        r.iSFlags = (int)((flags & 0x3FFFFFFFu) | top << 30);
        break;
    }
    case 72: r.iParticles = Cycle(r.iParticles, 3, step); break;
    case 84: r.iDecals = Cycle(r.iDecals, 2, step); break;
    case 86: Toggle(r.iLightMaps); break;
    case 88: r.iNormalMaps = Cycle(r.iNormalMaps, 2, step); break;
    case 89: r.iSpecularMaps = Cycle(r.iSpecularMaps, 2, step); break;
    case 90: r.iEnvMaps = Cycle(r.iEnvMaps, 2, step); break;
    case 92: Toggle(r.bInstancing); LoadShaders(); break;
    case 94: Toggle(r.iReducedView); break;
    case 97:
        r.iRenderFlags = Cycle(r.iRenderFlags, 15, step);
        dwRenderFlagsFrame = OSEnv.dwFrameCount;
        break;
    case 200:
        if (!OSEnv.bAnisotropy)
            return 1;
        OSEnv.iAnisotropy = OSEnv.iAnisotropy == 1 ? ANISOTROPY_ON : 1;
        ApplyAnisotropy(OSEnv.iAnisotropy);
        break;
    default: return 1; // the game's rows and unknown ids
    }
    // Only the menu's own row is relabelled: its title is the menu's copy,
    // any other record's title is not the menu's to free.
    char label[LABEL_SIZE];
    bool bOwnRow = pDebugMenu && pDebugMenu->FindItem(pRow->dwId) == pRow;
    if (bOwnRow && FormatDebugMenuLabel(pRow->dwId, label, sizeof label))
        pDebugMenu->SetItemTitle(pRow, label);
    return 1;
}

void UpdateDebugMenu()
{
    // The key is cleared as soon as it is seen, so one press acts once. Closing comes before the
    // DIP switch test, so an open menu can still be closed when the bit is off.
    if (OSEnv.dwSelectKey == 1) {
        OSEnv.dwSelectKey = 0;
        if (pDebugMenu) {
            // A pending back press is dropped too, so that nothing acts on it once the menu is
            // gone.
            OSEnv.dwBackKey = 0;
            CloseMenu();
            return;
        }
        if (!(OSEnv.dwDipSwitch & DIPSW_DEBUG_MENU))
            return;
        OpenMenu();
    }
    if (!pDebugMenu)
        return;
    // A menu opened just above already takes input in the same frame.
    tagCTVITEM* row = pDebugMenu->HandleInput();
    // The action runs before the flag is read, so it can also close the menu by clearing
    // OSEnv.bDebugMenu. The table is deleted in CloseMenu, so row must not be used after it.
    if (row && !(OnDebugMenuItem(row) && OSEnv.bDebugMenu))
        CloseMenu();
}

void DrawDebugMenu()
{
    if (!pDebugMenu)
        return;
    tagRENDERSTATE saved;
    BeginOverlayState(&saved);
    // The view spans the screen in pixels, the unit in which OpenMenu placed the table.
    Begin2D(0.0f, (float)OSEnv.dwWidth, 0.0f, (float)OSEnv.dwHeight);
    tagFONTINFO* font = pCurFont;
    SelectFont(nullptr);
    pDebugMenu->Render(nullptr, true, false);
    SelectFont(font);
    End2D();
    EndOverlayState(&saved);
}

// The text can be packed over itself because out never runs ahead of in. The walk back then counts
// newlines: "a\r\nb\r\nc" becomes "a\nb\nc", and with nLines = 2 the newline before c is the first
// and the one before b the second, so "b\nc" is returned. With too few newlines the whole text
// comes back. A newline at the very end counts as well; ShowLogTail overwrites the last byte of
// the log, and with it such a newline.
char* LastLines(char* szText, int nLines)
{
    char* out = szText;
    for (const char* in = szText; *in; ++in)
        if (*in != '\r')
            *out++ = *in;
    *out = 0;
    int seen = 0;
    for (char* p = out; p > szText; --p) {
        if (p[-1] == '\n' && ++seen == nLines)
            return p;
    }
    return szText;
}
