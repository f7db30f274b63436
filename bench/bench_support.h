// Shared set-up of the benchmarks: the demo data, a headless start of the
// game, the frame at full tables, and a snapshot of the play state so that
// every timed frame starts from the same state.
#pragma once
#include <string>
#include <vector>

// The demo data folder (TINDRELLE_BENCH_DATA in the environment, else the
// build's demo-data).
std::string DemoDataDir();
// The copy of the demo data whose ending music is ten times longer.
std::string LongEndingDataDir();

// Enters `dir` and runs the game's start-up headless with no keys held.
// false when the platform could not start.
bool StartGameHeadless(const std::string& dir);

// Stage 1, area 1 straight into play, then `walkFrames` play frames holding
// Right (with a sword stroke every 40 frames): a typical frame of the demo.
void EnterTypicalArea(int walkFrames);
// Stage 1, area 1 filled to full tables around the player: 99 enemies of
// colliding move types that fire, 100 bullets, 99 beams, 70 stage objects,
// 20 attack boxes and 100 effects. Answers a short description.
std::string BuildFullTables();

// The play state (the world, the key latches and the scene globals), kept in
// one of a few numbered slots.
constexpr int SnapshotSlots = 4;
void TakeSnapshot(int slot);
void RestoreSnapshot(int slot);

// Every image path the game loaded, by handle (index = handle; empty when
// the handle was never loaded or has been released). Filled by wrapping the
// platform's image loading at link time.
const std::vector<std::string>& LoadedImagePaths();
// The paths of every successful load, in load order (repeats included).
const std::vector<std::string>& ImageLoadOrder();
void ClearImageLoadLog();

// Wall-clock seconds (steady clock).
double NowSeconds();
// Median of a list of values (the list is sorted in place).
double Median(std::vector<double>& values);
