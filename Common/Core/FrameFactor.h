#pragma once
// The frame factor: nominal frame rate over the measured one (1.0 at the
// nominal rate). Per-frame motion is scaled by it; the renderer's frame end
// measures it.
extern float fFI;
