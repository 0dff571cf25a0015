#pragma once
// Render targets: textures with a framebuffer, bound through a small stack
// whose bottom is the window. The engine's own targets: the main target (the
// whole frame at the output size, stretched over the window at present time),
// the bloom target, and the frame copy for post-processing.
#include "LinkList.h"
#include "Types.h"

struct tagITEXINFO;

// Slot 0 stands for the window framebuffer; at most 7 targets are pushed.
constexpr int RT_STACK_SLOTS = 8;

struct tagRTSTACK {
    int iRTStackPtr;
    tagITEXINFO* Slots[RT_STACK_SLOTS];
    tagITEXINFO* pCurrent; // null: the window
};
extern tagRTSTACK RTStack;

// Every render target, in creation order (the nodes point at the records).
extern CLinkList RenderTargetList;

// Null when GL cannot make a complete framebuffer (logged).
tagITEXINFO* CreateRenderTarget(DWORD dwFormat, int iWidth, int iHeight, DWORD dwUsage, const char* szName);
// 0 for null; else deletes the framebuffer objects and releases the texture.
int DestroyRenderTarget(tagITEXINFO* pTarget);

// False (nothing changes) for null or a full stack.
bool PushRenderTarget(tagITEXINFO* pTarget);
// Pops the top when it is this target and binds the one below. Another target
// on top (its push was refused) changes nothing; an empty stack logs and falls
// back to the window.
void PopRenderTarget(tagITEXINFO* pTarget);
void ResolveRenderTarget(tagITEXINFO* pTarget);
tagITEXINFO* GetCurrentRenderTarget();
// Empties the stack and binds the window.
void ResetRenderTargetStack();

// The main target at the output size, made on first use.
tagITEXINFO* GetMainTarget();
// The bloom target at the engine-settings size, made again when the
// multisample count changed.
tagITEXINFO* GetBloomTarget();
// After an output resize: a main target that exists is made again at the new
// size, in its stack slot when it was pushed.
void ResizeMainTarget();

// While a target is pushed: the texture (null: none) as its depth attachment.
void AttachDepthTexture(tagITEXINFO* pTexture);
void DetachDepthTexture();

// The frame copy, made on first use; with iCopy 1 the bound framebuffer is
// copied into it.
tagITEXINFO* GrabFrame(int iCopy);
// The depth copy: null while none exists (nothing in this game makes one).
tagITEXINFO* GrabDepth(int iCopy);
// Draws the frame copy over the whole screen at depth z, tinted.
void DrawGrabbedFrame(float z, DWORD dwColor);

// The bloom bracket around the scene (bloom modes 1 and 2).
void BeginBloom();
void EndBloom();

// Destroys the main, bloom and third targets and releases the frame and depth copies.
void DestroyEngineTargets();
