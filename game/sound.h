// Sound tables, the volume rule, the three sound operations of play, and the
// settings file "config.cfg".
#pragma once
#include <cstdint>
#include "game/world.h"

enum SeSlot {
  SeSword = 0, SeConfirm = 1, SeSelect = 2, SeJump = 3, SeDefeat = 4,
  SeNeedle = 6, SeDamage = 7, SeBomb = 8, SeBombThrow = 9, SeCheckpoint = 10,
  SeSlotCount = 11
};
enum BgmSlot {
  BgmStage1 = 0, BgmStage2 = 1, BgmStage3 = 2, BgmTitle = 3, BgmPrologue = 4,
  BgmBoss = 5, BgmEnding = 6, BgmSlotCount = 7
};

extern int32_t SeHandles[SeSlotCount];
extern int32_t BgmHandles[BgmSlotCount];
extern Settings GameSettings;   // the settings record of the run
extern Settings EditSettings;   // the copy the options screen edits

// Option level v (0-10) to the platform's level: v*v*200/100.
int32_t VolumeLevel(int32_t optionLevel);

void LoadSettings(Settings& settings);
void CopySettings(const Settings& source, Settings& destination);
void SaveSettings(const Settings& settings);
// Fills SeHandles and BgmHandles. Answers -1 when the window was closed while
// the music loaded (the rest is not loaded), else 0.
int LoadSounds();
void ApplyVolumes(const Settings& settings);
void PlaySe(int slot);
void PlayBgmLooped(int slot);
