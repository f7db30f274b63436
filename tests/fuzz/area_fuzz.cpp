// An area file (Stage/stage11.txt) through StartArea, as the end of the
// prologue starts stage 1: the reader and the start of the area, nothing
// more (fuzz_play runs the frames). The demo stage tables and a picture
// under every name of play are in place, as in a real data set; afterwards
// no count, cursor or id of the play state may point outside its table.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/play_setup.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::EnterPrivateWorkDir(argc, argv);
  fuzz::SetUpPlay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetPlay(false);
  fuzz::WriteFile("Stage/stage11.txt", data, size);
  fuzz::StartPlayAt(1, 1);
  fuzz::CheckPlayState("after the area start");
  fuzz::EndPlay();
  return 0;
}
