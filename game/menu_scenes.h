// The scenes that show only pictures of their own: title, options, prologue
// and ending, and the cursor of the two menus.
#pragma once
#include <cstdint>

// The title menu: start, options or quit, each after a fade. Answers 1 when
// Quit has faded out (the program ends), else 0.
int RunTitleScene();
// The music and sound volumes, kept or dropped on leaving. Answers 0.
int RunOptionsScene();
// The prologue's pictures one by one, then the first area of the first
// stage. Answers 0.
int RunPrologueScene();
// The ending's pictures one by one, then the title. Answers 0.
int RunEndingScene();
// The keys of the title and options menus over itemCount items: confirm or
// Esc starts the leaving fade (SceneTimer 1) and notes which it was; Up and
// Down move the cursor without wrapping.
void MenuInput(int32_t itemCount);
