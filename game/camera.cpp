#include "game/camera.h"

void UpdateCamera(StageMap& map, float centreX, float centreY) {}
bool InViewMargin(float x, float y, float cameraX, float cameraY) { return false; }
void DrawBackground(const StageMap& map) {}
void DrawFrontBackground(const StageMap& map) {}
void DrawMap(StageMap& map) {}
