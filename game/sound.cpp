#include "game/sound.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/load_report.h"
#include "platform/platform.h"

int32_t SeHandles[SeSlotCount];
int32_t BgmHandles[BgmSlotCount];
Settings GameSettings;
Settings EditSettings;

namespace {

constexpr const char* SettingsFile = "config.cfg";

// Slots kept in "config.cfg", one per line in this order; slot 4 has no line.
constexpr int StoredSlots[9] = {0, 1, 2, 3, 5, 6, 7, 8, 9};
constexpr int32_t DefaultValues[9] = {30, 31, 32, 33, 5, 5, 1, 0, 0};

constexpr const char* SeFiles[SeSlotCount] = {
    "Sound/se/hair.wav",   "Sound/se/kettei.mp3",   "Sound/se/select.mp3",
    "Sound/se/jump.mp3",   "Sound/se/tekisibou.mp3", nullptr,
    "Sound/se/hari.mp3",   "Sound/se/pdamage.mp3",  "Sound/se/bomb.mp3",
    "Sound/se/bombnage.mp3", "Sound/se/middlegate.mp3",
};
// Effects load in this order.
constexpr int SeLoadOrder[10] = {1, 0, 4, 2, 3, 6, 7, 8, 9, 10};

struct MusicPiece {
  const char* path;
  int loopStartMs;
};
constexpr MusicPiece MusicFiles[BgmSlotCount] = {
    {"Sound/stage01.ogg", 35},   {"Sound/stage02.ogg", 0},     {"Sound/stage03.ogg", 26116},
    {"Sound/title.ogg", 669},    {"Sound/prologue.ogg", 50},   {"Sound/boss.ogg", 1658},
    {"Sound/ending.ogg", 128622},
};

// The error of the call that just failed; EIO when it set none.
int LastError() { return errno != 0 ? errno : EIO; }

// Writes the stored slots into `out`, one per line, each ending in CR LF,
// and closes it with its content on the disk. 0, or the error that stopped it.
int WriteSettingsLines(std::FILE* out, const Settings& settings) {
  errno = 0;
  int error = 0;
  for (int slot : StoredSlots) {
    const bool failed = std::fprintf(out, "%d\r\n", static_cast<int>(settings.slot[slot])) < 0;
    if (failed && error == 0) error = LastError();
  }
  const int closing = CloseWrittenFile(out);
  return error != 0 ? error : closing;
}

// The one line of a save that failed, with the error that stopped it.
void ReportUnsaved(int error) {
  const std::string folder = DataFolder();
  std::fprintf(stderr,
               "Tindrelle: the settings could not be saved to config.cfg in %s (%s); "
               "they hold for this run only.\n",
               folder.empty() ? "the working folder" : folder.c_str(), std::strerror(error));
}

}  // namespace

int32_t StageMusic(const GameWorld& world) {
  if (world.musicIndex < 0 || world.musicIndex >= BgmSlotCount) return -1;
  return BgmHandles[world.musicIndex];
}

int32_t VolumeLevel(int32_t optionLevel) {
  // v*v*200/100 in 64 bits, clamped to the platform's 0..255 so that values
  // far outside 0..10 in the settings file cannot overflow.
  int64_t v = optionLevel;
  if (v > 1000) v = 1000;
  if (v < -1000) v = -1000;
  int64_t level = v * v * 200 / 100;
  if (level > 255) level = 255;
  if (level < 0) level = 0;
  return static_cast<int32_t>(level);
}

void LoadSettings(Settings& settings) {
  int file = OpenDataFile(SettingsFile, 0);
  if (file == 0) {
    for (int i = 0; i < 9; ++i) settings.slot[StoredSlots[i]] = DefaultValues[i];
    return;
  }
  char line[256];
  for (int i = 0; i < 9; ++i) {
    // A file with fewer than nine lines: the missing slots take their defaults.
    if (ReadTextLine(line, 256, file) == -1) {
      settings.slot[StoredSlots[i]] = DefaultValues[i];
      continue;
    }
    settings.slot[StoredSlots[i]] = std::atoi(line);
  }
  CloseDataFile(file);
}

void CopySettings(const Settings& source, Settings& destination) {
  for (int i = 0; i < SettingsSlots; ++i) destination.slot[i] = source.slot[i];
}

void SaveSettings(const Settings& settings) {
  // Through a new file of the game's own renamed over config.cfg where that
  // changes nothing but its content, so a write that fails leaves the old
  // file whole; the folder is flushed after the rename so that it lasts.
  // Anywhere else (a link, a folder the player may not write, a file they
  // may not write, one with extended attributes...) config.cfg is written in
  // place: the settings are saved exactly when it leads to a plain file that
  // can be opened for writing. A FIFO, socket or device is left alone.
  if (MayReplaceByRename(SettingsFile)) {
    std::string newFile;
    if (std::FILE* out = CreateFileBeside(SettingsFile, newFile)) {
      const int error = WriteSettingsLines(out, settings);
      if (error == 0 && RenameOver(newFile.c_str(), SettingsFile) == 0) {
        if (const int flushError = FlushFolderOf(SettingsFile)) ReportUnsaved(flushError);
        return;
      }
      std::remove(newFile.c_str());
      // Settings that do not fit whole into a new file would not fit into
      // config.cfg either: its old content stays. A rename that failed (a
      // file mounted over config.cfg) leaves the write in place.
      if (error != 0) {
        ReportUnsaved(error);
        return;
      }
    }
  }
  errno = 0;
  std::FILE* out = OpenPlainFileForWriting(SettingsFile);
  const int error = out == nullptr ? LastError() : WriteSettingsLines(out, settings);
  if (error != 0) ReportUnsaved(error);
}

int LoadSounds() {
  for (int slot : SeLoadOrder) {
    SeHandles[slot] = NoteSoundLoad(LoadSoundFile(SeFiles[slot], 3, -1), SeFiles[slot]);
  }
  for (int slot = 0; slot < BgmSlotCount; ++slot) {
    BgmHandles[slot] = NoteSoundLoad(LoadSoundFile(MusicFiles[slot].path, 3, -1), MusicFiles[slot].path);
    SetSoundLoopStart(MusicFiles[slot].loopStartMs, BgmHandles[slot]);
    if (PumpWindowMessages() == -1 && slot < BgmSlotCount - 1) return -1;
  }
  return 0;
}

void ApplyVolumes(const Settings& settings) {
  int32_t seLevel = VolumeLevel(settings.slot[SlotSeVolume]);
  int32_t bgmLevel = VolumeLevel(settings.slot[SlotBgmVolume]);
  for (int slot = 0; slot < SeSlotCount; ++slot) SetSoundLevel(seLevel, SeHandles[slot]);
  for (int slot = 0; slot < BgmSlotCount; ++slot) SetSoundLevel(bgmLevel, BgmHandles[slot]);
}

void PlaySe(int slot) {
  if (slot < 0 || slot >= SeSlotCount) return;
  StartSound(SeHandles[slot], PlayOnce, 1);
}

void PlayBgmLooped(int slot) {
  if (slot < 0 || slot >= BgmSlotCount) return;
  if (IsSoundPlaying(BgmHandles[slot]) != 1) StartSound(BgmHandles[slot], PlayLooped, 1);
}
