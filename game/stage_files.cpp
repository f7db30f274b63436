#include "game/stage_files.h"

int FormatPath(char* buffer, const char* format, ...) { return -1; }
void LoadStageAssets(GameWorld& world) {}
void LoadTileTable(StageMap& map) {}
bool LoadStageFile(GameWorld& world, int stage, int area) { return false; }
void StartArea(int stage, int area, const Settings& settings, bool fromCheckpoint, bool keepLife) {}
