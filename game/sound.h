// Sound tables, the volume rule, the three sound operations of play, and the
// settings file "config.cfg".
#pragma once
#include <cstdint>
#include "game/world.h"

// The sound effects, by slot.
enum SeSlot {
  SeSword = 0, SeConfirm = 1, SeSelect = 2, SeJump = 3, SeDefeat = 4,
  SeNeedle = 6, SeDamage = 7, SeBomb = 8, SeBombThrow = 9, SeCheckpoint = 10,
  SeSlotCount = 11
};
// The music pieces, by slot.
enum BgmSlot {
  BgmStage1 = 0, BgmStage2 = 1, BgmStage3 = 2, BgmTitle = 3, BgmPrologue = 4,
  BgmBoss = 5, BgmEnding = 6, BgmSlotCount = 7
};

// The sound handle of each effect slot.
extern int32_t SeHandles[SeSlotCount];
// The sound handle of each music slot.
extern int32_t BgmHandles[BgmSlotCount];
// The settings record of the run.
extern Settings GameSettings;
// The copy the options screen edits.
extern Settings EditSettings;

// Option level v (0-10) to the platform's level: v*v*200/100.
int32_t VolumeLevel(int32_t optionLevel);

// Reads "config.cfg" (nine lines); a missing file or line takes its default.
void LoadSettings(Settings& settings);
// Copies every slot of the settings.
void CopySettings(const Settings& source, Settings& destination);
// Writes "config.cfg" when it can be opened for writing, into the file the
// name leads to; where a new file renamed over it changes nothing else, a
// failed write leaves the old file whole, and a rename that fails falls back
// to writing in place. A save that fails says why in one line on stderr.
void SaveSettings(const Settings& settings);
// Fills SeHandles and BgmHandles. Answers -1 when the window was closed while
// the music loaded (the rest is not loaded), else 0.
int LoadSounds();
// Sets every effect and music piece to the levels of the settings.
void ApplyVolumes(const Settings& settings);
// The music handle of the world's stage, or -1 when its music slot names no
// piece.
int32_t StageMusic(const GameWorld& world);
// Plays an effect slot once from its start.
void PlaySe(int slot);
// Starts a music slot looped, unless it is already playing.
void PlayBgmLooped(int slot);
