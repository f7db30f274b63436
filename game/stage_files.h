// The data files of play in one include: the stage tables read at start-up,
// the area file with the area start, and the file names they are read by.
#pragma once
#include "game/area.h"
#include "game/picture_files.h"
#include "game/stage_tables.h"
