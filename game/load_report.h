// The pictures and sounds that the start-up could not load, told in one line:
// the game goes on without them as before, but a player who started it from
// a folder without its data learns why the window stays black.
#pragma once

// From now on, every picture and sound file that fails to load is counted,
// once however often it is asked for (names that differ only in case are the
// same file), and the name of the first kept; counts of an earlier report are
// dropped. Noting a load allocates nothing: the names are kept in a fixed
// buffer.
void BeginLoadReport();
// Counts a picture load that answered `handle` (-1: it failed) while a
// report is open, unless a load of the same file failed before. Answers the
// handle.
int NotePictureLoad(int handle, const char* path);
// The same for a sound load.
int NoteSoundLoad(int handle, const char* path);
// Closes the report and forgets its counts. When anything could not be
// loaded, one line on stderr says how many pictures and sounds, from which
// folder, and names the first.
void EndLoadReport();
