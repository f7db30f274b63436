// What every scene shares: the scene state, the pictures of the scenes, the
// full-screen fades and the changes of scene.
#pragma once
#include <cstdint>

// The scenes, by the numbers CurrentScene holds.
enum Scene {
  SceneTitle = 1, SceneReady = 9, ScenePlay = 10, ScenePause = 20, SceneAreaOut = 23,
  SceneAreaIn = 24, SceneStageClear = 40, SceneOptions = 50, ScenePrologue = 100,
  SceneEnding = 110, SceneBossBeaten = 140,
};

// A full-screen fade, out to black or in from it, takes 60 frames.
constexpr int32_t FadeFrames = 60;

// The scene the frame loop runs.
extern int32_t CurrentScene;
// The frame count of the current scene; each scene steps it its own way.
extern int32_t SceneTimer;
// The step of a fade that a key started (the menus, the pause, the pictures); -1 when none runs.
extern int32_t FadeTimer;
// The picture shown by the prologue or the ending.
extern int32_t PictureIndex;
// The chosen item of the title, options or pause menu.
extern int32_t MenuCursor;
// 1 when the title or options menu was left with Esc, 0 when it was confirmed.
extern uint8_t OptionsCancelled;

// How many pictures each scene has.
constexpr int TitlePictureCount = 5;
constexpr int PauseMenuPictureCount = 3;
constexpr int VolumeLevelCount = 11;  // the option levels 0 to 10
constexpr int ProloguePictureCount = 12;
constexpr int EndingPictureCount = 8;

// The title's three menu pictures, then the options screen with each of its two items chosen.
extern int32_t TitleImages[TitlePictureCount];
// The pause menu with each of its three items chosen.
extern int32_t PauseMenuImages[PauseMenuPictureCount];
// The music slider of the options screen at each option level.
extern int32_t BgmLevelImages[VolumeLevelCount];
// The sound-effect slider of the options screen at each option level.
extern int32_t SeLevelImages[VolumeLevelCount];
// The pictures of the prologue, in their order.
extern int32_t PrologueImages[ProloguePictureCount];
// The pictures of the ending, in their order.
extern int32_t EndingImages[EndingPictureCount];
// The ready banner: two 512x64 halves, one above the other.
extern int32_t ReadyBanner;
// The stage-clear banner, made as the ready banner.
extern int32_t StageClearBanner;
// The black picture the fades draw over the screen.
extern int32_t BlackImage;

// Step t of a fade to black: draws the black picture at opacity t/60 and
// answers true for t in 1..60; draws nothing and answers false otherwise.
bool FadeOutStep(int32_t t);
// Step t of a fade from black: draws the black picture at opacity (60-t)/60
// and answers true for any t up to 60; draws nothing and answers false above.
bool FadeInStep(int32_t t);

// The black picture over the whole screen at opacity 0..255.
void DrawBlackOver(int opacity);

// Changes to the scene `next`, whose count starts at firstTimer, with no fade
// running and the first picture chosen.
void EnterScene(Scene next, int32_t firstTimer);
// Plays the title music, puts the cursor on the first item and changes to the
// title with its count at firstTimer. The caller stops the music it leaves.
void ReturnToTitle(int32_t firstTimer);
// After a StartArea: when the area file could not be used, says so on the
// standard error, stops every music piece and goes back to the title; answers
// true then, and the caller leaves its scene change undone.
bool BackToTitleIfAreaFailed();
