// The picture families of the demo data, each drawn by code.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "tables.h"
#include "text.h"

namespace datagen {

// Start-up and menu pictures (640x480 unless said otherwise).
Canvas TitleScreen(Font& f, int selected);            // 0 start, 1 options, 2 quit
Canvas OptionsScreen(Font& f, int selectedRow);       // 0 music, 1 effects
Canvas SliderOverlay(Font& f, int row, int level);    // transparent but for the slider
Canvas PauseMenu(Font& f, int selected);              // 0 resume, 1 retry, 2 title
Canvas StoryPicture(Font& f, bool ending, int index, int count, const std::string& line1,
                    const std::string& line2);
Canvas Banner(Font& f, const std::string& top, const std::string& bottom, Colour fill,
              Colour edge);                           // 512x128, two 64-px halves
Canvas BlackScreen();

// Play pictures.
constexpr int PlayerW = 32, PlayerH = 66, Reach = 36;
std::vector<std::pair<std::string, Canvas>> PlayerFrames();   // 39, in table order
Canvas EnemyPicture(const EnemyType& e);
Canvas EnemyFrame(const EnemyType& e, int frame);            // frame 1..
Canvas BossPose(const Box& box, int pose);
Canvas ObjectPicture(int type, const Box& box);
Canvas BulletPicture(int number, int radius);
Canvas BeamPicture(int number);
Canvas GaugePicture(Font& f, int set, int step);             // set 0..2, step 1..12
Canvas FlowerPicture(int frame);                             // 1..6
Canvas DoorPicture(int stage, int frame, int frames);        // frame 1..frames
Canvas TilePicture(const TileKind& t);
Canvas GatePicture(int stage, int frame);                    // frame 1..8
Canvas BackgroundPicture(int stage, int area, int w, int h);
Canvas FrontBackgroundPicture(int stage, int area, int w, int h);

}  // namespace datagen
