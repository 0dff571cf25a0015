#pragma once
// The game-flow callbacks the engine runs every frame.
void UpdateGame();
void RenderGame();
