#pragma once
// Hands the renderer the text entry points its start, frame and shut-down
// call (the renderer sits below the text library and cannot call it directly).
void InstallRendererHooks();
