// Quiet probing: while SDL tries its video and audio drivers, the libraries
// under it (ALSA, libwayland, ...) report every failed attempt on stderr
// themselves. The platform mutes stderr for the length of the attempt and
// says in one line of its own what could not be opened.
#pragma once

// Sends stderr to /dev/null for its lifetime and puts it back after.
class MutedStderr {
 public:
  MutedStderr();
  ~MutedStderr();
  MutedStderr(const MutedStderr&) = delete;
  MutedStderr& operator=(const MutedStderr&) = delete;

 private:
  int saved_ = -1;  // the real stderr while muted; -1 when it could not be muted
};
