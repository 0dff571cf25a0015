#pragma once
// The SDL back-end: a real window under X11 or Wayland, SDL's offscreen
// driver when there is no display. GL ES 2.0 through EGL either way.
#include "ShellBackend.h"

// Null when out of memory.
CShellBackend* NewSdlBackend();
