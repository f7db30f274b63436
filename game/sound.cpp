#include "game/sound.h"

int32_t VolumeLevel(int32_t optionLevel) { return 0; }
void LoadSettings(Settings& settings) {}
void CopySettings(const Settings& source, Settings& destination) {}
void SaveSettings(const Settings& settings) {}
int LoadSounds() { return 0; }
void ApplyVolumes(const Settings& settings) {}
void PlaySe(int slot) {}
void PlayBgmLooped(int slot) {}

int32_t SeHandles[SeSlotCount];
int32_t BgmHandles[BgmSlotCount];
Settings GameSettings;
Settings EditSettings;
