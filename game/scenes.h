// Start-up, the frame loop and the scene machine. The scene state and the
// scenes themselves come with this header for the program's callers.
#pragma once
#include "game/menu_scenes.h"
#include "game/scene_kit.h"
#include "game/stage_scenes.h"

// The program: start-up, then one frame after another until the window is
// closed or Quit is chosen. Answers -1 when closed during start-up, else 0.
int WinMain();
// Opens the window and loads settings, sounds, pictures and stage tables,
// then starts the title with its music. Answers -1 when the window was
// closed while loading, else 0.
int InitGame();
// One frame: shows the last one, polls the keys and runs the current scene.
// Answers 1 when the program should end, else 0.
int RunFrame();
