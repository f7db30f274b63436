// The scenes that show the stage: ready, play, pause, the area change, the
// stage clear and the boss's defeat. Each runs one frame and answers 0.
#pragma once

// The ready banner over the stage; at count 2 it moves the stage once.
int RunReadyScene();
// A frame of play, then the door, the pause key and the miss-and-clear result.
int RunPlayScene();
// The pause menu over the frozen stage: resume, retry from the checkpoint, or the title.
int RunPauseScene();
// The fade to black after a door, then the start of the next area.
int RunAreaOutScene();
// The fade from black into the new area.
int RunAreaInScene();
// The stage-clear banner and fade, then the first area of the next stage.
int RunStageClearScene();
// The fade of the picture and the boss music after the boss's defeat, then the ending.
int RunBossBeatenScene();
