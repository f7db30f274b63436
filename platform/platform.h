// The operations the game asks of its platform: window and frame, images and
// drawing, keys, sound, and reading data files. Handles are plain ints; an
// image or sound operation answers -1 on failure, a file open answers 0.
// Game code includes this header and nothing of SDL or the decoders.
#pragma once
#include <cstdio>
#include <string>

// ---- window and frame -------------------------------------------------------

// Settings taken before InitPlatform. Each answers 0.
int ConfigureScreen(int width, int height, int colourDepth, int refreshRate);
int SetRunWhenInactive(int keepRunning);
int ChangeWindowMode(int windowed);
int EnableLogFile(int enabled);
int SetWindowIconResource(int resourceId);
int SetWindowCaption(const char* caption);

// Opens the window, the renderer and the audio device. 0, or -1 when the
// platform cannot start. The SDL settings it makes for what is drawn (no
// smoothing, a full screen letterboxed) and for the window (a full-screen
// window minimised on focus loss unless SetRunWhenInactive) are kept
// whatever SDL's environment variables say; the variables choosing the video
// driver, the renderer and the audio driver are taken.
int InitPlatform();
// Why the last InitPlatform answered -1, for the program's message; empty
// when it did not fail.
std::string PlatformStartError();
// Releases every image, sound and file and closes the window. 0.
int ShutdownPlatform();
// Handles pending window events and refreshes the key states. 0, or -1 once
// the window has been closed (and on every call after that).
int PumpWindowMessages();
// Shows the back screen and waits for the display's vertical retrace (paces to
// 60 Hz itself where there is no vsync; headless runs do not wait). 0.
int PresentFrame();
// Fills the draw target with black. 0.
int ClearDrawTarget();
// -2 selects the back screen. 0.
int SelectDrawTarget(int target);

// ---- images ------------------------------------------------------------------

// The largest picture that loads: no side above 16,384 pixels and no more
// than 32 Mi pixels in all (8192 x 4096, or 5000 x 4000 and less). A larger
// one is not loaded. Each pixel is held as 4 bytes of texture (the largest
// picture: 128 MB, and as much again for its opaque twin once drawn with
// the transparency flag off), and while it loads 4 more bytes decoded, with
// the file's own bytes.
constexpr int MaxPictureSide = 16384;
constexpr long long MaxPicturePixels = 32LL * 1024 * 1024;
// The largest picture file read: 320 MiB, above what the largest picture
// can take even stored without compression at 16 bits a channel with alpha
// (256 MiB and a little). A larger file (or anything but a plain file: a
// FIFO, a device) is not read at all, and not loaded.
constexpr long long MaxPictureFileBytes = MaxPicturePixels * 8 + 64LL * 1024 * 1024;

// Loads a PNG (with its alpha). flags: 0. The image handle, or -1.
// Only the chunks that decide the pixels are read (the critical ones, tRNS,
// gAMA, sRGB, cHRM, sBIT, the first iCCP): text, eXIf and other chunks cost
// nothing.
// A picture wider or taller than the largest texture the renderer takes
// (8192 or 4096 pixels on many graphics cards) loads too, within the sizes
// above, and every draw of it lands on the same pixels as the picture in
// one texture would: drawn at its own size
// (plain, mirrored, a part, turned by 0, an unmirrored quad on its own
// rectangle) it is the same exact copy; scaled, turned or distorted it is
// drawn in pieces that meet with neither a gap nor an overlap (no pixel
// inside is left out or blended twice, whatever the tiles' size), each
// sampled on its own, so a pixel may show its neighbour in the picture and
// an outline may lie a pixel or two over.
int LoadImageFile(const char* path, int flags);
// Writes the size of a valid handle; writes nothing and answers -1 otherwise.
int QueryImageSize(int image, int* width, int* height);
// Frees an image and its handle. 0, or -1 for an invalid handle.
int ReleaseImage(int image);

// ---- drawing -------------------------------------------------------------------
// Every draw takes a transparency flag: 1 respects the image's own alpha, 0
// overwrites what is below. A handle of 0 or -1 (or any invalid one) draws
// nothing and answers -1; a draw answers 0 otherwise. Float positions are the
// top-left corner unless said otherwise.
// Every draw lands on whole pixels: each edge of the rectangle drawn (left,
// top, right and bottom, the last two exclusive; for a quad each corner) is
// rounded down on its own, towards minus infinity, before anything is drawn,
// in the window and headless alike. So a picture at x 10.5 is drawn at 10,
// one at -0.5 at -1 (a picture moving across 0 keeps moving by one pixel each
// whole pixel), and its right edge lies where x + width rounds down to: a
// picture scaled about a centre keeps it, and a stretch that covers the
// screen covers it, however large (a stretch of thousands of pixels is cut to
// the screen first, ending on the same edges). At any fraction a picture
// drawn at its own size and unturned (plain, mirrored, a part, turned by 0,
// an unmirrored quad on its own rectangle) is then an exact copy of its
// pixels; how a scaled, turned or distorted picture is sampled (each screen
// pixel one pixel of the picture, never smoothed) is left to the renderer and
// may differ between the window and headless.

// mode 0: plain drawing; mode 1: alpha blending at opacity param (0..255,
// values above 255 clamp to 255, below 0 to 0) on top of the image's alpha.
int SelectBlendMode(int mode, int param);
// Multiplies the colour of later draws by (r, g, b) / 255.
int SetDrawTint(int red, int green, int blue);
int DrawImageInt(int x, int y, int image, int transparent);
int DrawImageFloat(float x, float y, int image, int transparent);
// The image stretched onto the rectangle from (x1, y1) to (x2, y2), exclusive.
int DrawImageStretchedInt(int x1, int y1, int x2, int y2, int image, int transparent);
// The image centred at (cx, cy), scaled by scale and turned by angle radians;
// a positive angle turns clockwise on screen.
int DrawImageRotated(float cx, float cy, double scale, double angle, int image, int transparent, int mirror);
// As DrawImageFloat, mirrored left to right within the same rectangle.
int DrawImageMirrored(float x, float y, int image, int transparent);
// The image's corners top-left, top-right, bottom-right, bottom-left go to the
// four points given in that order (mapped as two triangles).
int DrawImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  int image, int transparent);
// The part (srcX, srcY, width, height) of the image with its top-left at (x, y).
int DrawImagePart(float x, float y, int srcX, int srcY, int width, int height, int image,
                  int transparent, int mirror);

// ---- keys ----------------------------------------------------------------------

// Keyboard scan codes the game uses.
enum ScanCode {
  ScanEsc = 1, ScanEnter = 28, ScanZ = 44, ScanX = 45, ScanC = 46, ScanSpace = 57,
  ScanUp = 200, ScanLeft = 203, ScanRight = 205, ScanDown = 208,
};
// 1 while the key with that scan code is down as of the last pump, else 0.
int IsKeyDown(int scanCode);

// ---- sound ---------------------------------------------------------------------

enum SoundPlayType { PlayOnce = 1, PlayLooped = 3 };
// Loads a WAV, MP3 or Ogg Vorbis file. playBuffers: how many plays of the sound
// may overlap. reserved: -1. Ogg Vorbis is streamed, the rest decoded whole.
// A sound of 1 to 8 channels stored at any rate from 1,000 to 768,000 Hz
// plays for as long as it lasts at its own rate (within a frame), converted
// with no step, drift or lost tail; a looped piece's laps follow each other
// with no frame lost or doubled. More than two channels are heard in stereo
// by where their speakers are (stereo_mix.h: front left on the left, a centre on
// both sides, a rear left on the left, the LFE not at all).
// An effect (WAV, MP3) is kept decoded, at most 64 MB (over six minutes);
// loading it holds the file and the effect, never a whole copy of either.
// Refused unread (-1, from its size alone): a file that is not a plain file
// (a FIFO is not waited on), a WAV over 256 MB, an Ogg Vorbis or MP3 file
// over 32 MB. The sound handle, or -1 (also for a sound outside those rates
// and channel counts).
int LoadSoundFile(const char* path, int playBuffers, int reserved);
// Where a looped play resumes each time it reaches the end, in ms from the
// start. 0, or -1 for an invalid handle.
int SetSoundLoopStart(int milliseconds, int sound);
// 0 silent .. 255 full; 256 and above full, 0 and below silent. Holds for the
// handle until the next call, whether or not it plays.
int SetSoundLevel(int level, int sound);
// playType PlayOnce or PlayLooped; restart 1 starts from the beginning on a
// free play buffer (the oldest play when all are busy).
int StartSound(int sound, int playType, int restart);
// Stops every play of the sound. 0, or -1 for an invalid handle.
int HaltSound(int sound);
// 1 while any play of the sound runs, 0 when none, -1 for an invalid handle.
int IsSoundPlaying(int sound);

// ---- data files ------------------------------------------------------------------

// The largest data file opened: 32 MiB. The largest area the game holds
// (4,000,000 cells) is 12 MB written as the area files are, three bytes a
// cell; tables and config.cfg are a few KB.
constexpr long long MaxDataFileBytes = 32LL * 1024 * 1024;
// Opens a file for reading (flags 0), read whole into memory. When the exact
// path does not exist the name is looked up case-insensitively, folder by
// folder. The file handle, or 0 when it cannot be opened, is not a plain file
// (a FIFO or a device is never waited on) or is larger than MaxDataFileBytes
// (judged before anything is read).
int OpenDataFile(const char* path, int flags);
// Reads one line. A line ends only at CR LF (a lone LF or CR is part of the
// line); the CR LF is consumed and not stored; the last line of a file needs
// none. Stores at most capacity - 1 bytes and a terminating NUL: a longer line
// is cut there and its rest is read as the next line (with capacity 1 nothing
// fits, so the whole line is skipped and 0 answered). Answers the stored
// length, or -1 at the end of the file (leaving the buffer untouched); -1 also
// for an invalid handle, a null buffer or a capacity below 1.
int ReadTextLine(char* buffer, int capacity, int file);
// Reads values by a scanf-like format of "%d" conversions and literal text.
// "%d" skips spaces, CR and LF (not tabs) and reads an optional minus sign
// and decimal digits (a plus sign cannot start a value); a value beyond the
// int range is clamped to INT_MIN/INT_MAX.
// A space in the format skips the same characters; any other character must
// come next in the file. Answers the number of values stored; -1 when the end
// of the file came before the first one. When the next character cannot start
// a value (a tab, a letter, a plus sign, a lone minus) the answer is the count
// stored so far (0 for the first) and that character is left unread, so a loop
// that reads until -1 must also stop at a short count or it would never end.
// Shares the read position with ReadTextLine: after a value, ReadTextLine
// reads the rest of its line.
int ReadFormatted(int file, const char* format, ...);
// Closes the file. 0, or -1 for an invalid handle.
int CloseDataFile(int file);
// The folder data files are found in (the working folder), as an absolute
// path; empty when it cannot be told (the folder was removed).
std::string DataFolder();

// ---- writing a file whole ----------------------------------------------------------
// A file the game writes whole may go to a new file beside it that is then
// renamed over it, so that a write that fails leaves the old content.
// These tell where that changes nothing but the content, make that new file
// and do the rename; elsewhere the file is written in place, into a plain
// file only. A write that must outlast a power cut ends with
// CloseWrittenFile, before the rename, and flushes the folder after it.

// 1 when a new file made beside `path` and renamed over it ends as writing
// `path` in place would: the folder may be written, and `path` names nothing,
// or a plain file (not a symbolic link) that the program may write, that has
// no other name (hard link), no extended attributes (an ACL is one; a new
// file would not get them), and whose owner and group a new file in that
// folder gets too. 0 otherwise, for a null path, and when the attributes
// cannot be listed (other than on a file system that has none).
int MayReplaceByRename(const char* path);
// Makes a new, empty plain file in the folder of `path`, named `path` and a
// dot and six letters or digits, under a name that named nothing before: it is
// created exclusively, so no file, link or FIFO already there is opened,
// followed or changed. It has the permission bits of `path` when that is a
// plain file, else those a new file gets (the process's umask applies).
// Answers the file open for writing and sets `name` to its name; or nullptr
// with errno telling why (EEXIST when 100 names in a row were taken, EINVAL
// for a null path), `name` empty and nothing left behind.
std::FILE* CreateFileBeside(const char* path, std::string& name);
// Renames `from` over `to`. 0, or the errno of the failure (EBUSY when `to`
// has something mounted on it); `from` is then left where it is.
int RenameOver(const char* from, const char* to);
// Opens the file `path` leads to (through links) for writing in place,
// emptied, only when that is a plain file, or nothing yet (a plain file is
// then created, with the bits a new file gets). Never waits: anything else
// is neither emptied nor written, and not opened when it is there before
// the call. Answers the file open for writing; or nullptr with errno telling
// why: EISDIR for a folder, ENOTSUP for a FIFO (with or without a reader), a
// socket or a device, EINVAL for a null path, else the error of the open
// (EACCES for a file the program may not write, ENOENT for a missing folder).
std::FILE* OpenPlainFileForWriting(const char* path);
// Writes out what `file` holds back, flushes its content to the disk
// (fsync) and closes it, also after a failure. 0, or the errno of the first
// step that failed (EIO, ENOSPC, EDQUOT...; EINVAL for a null file). A file
// system that cannot flush the file (EINVAL, EROFS, ENOTSUP, ENOSYS) loses
// nothing written by it: that counts as flushed.
int CloseWrittenFile(std::FILE* file);
// Flushes to the disk the folder `path` names its file in, so that a rename
// in it lasts. 0 when flushed, also when the folder cannot be opened for
// reading or its file system cannot flush a folder (EINVAL, EROFS, ENOTSUP,
// ENOSYS); else the errno of the flush (EIO); EINVAL for a null path.
int FlushFolderOf(const char* path);
