// Files made to hurt a reader, and how a test watches one being read: a
// sparse file of any size (it costs no disk), a call that must not wait on a
// FIFO, and the peak memory a call takes. Shared by the data-file and the
// picture tests.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

// Writes `start` at the beginning of `path` and sets its size to `size`
// bytes; what lies past `start` reads as zeros and takes no disk. false when
// the file cannot be made.
inline bool WriteSparseFile(const std::string& path, const std::string& start, long long size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, start.data(), start.size()) == static_cast<ssize_t>(start.size()) &&
                  ftruncate(fd, static_cast<off_t>(size)) == 0;
  return close(fd) == 0 && ok;
}

// Makes a FIFO at `path` (nothing else may be there) and runs `call`, which
// opens it, on a thread of its own. Answers whether `call` came back within
// ten seconds, with its answer in `answer`. When it did not (it waits for a
// writer), the FIFO is opened for writing once to let it go, so the test
// fails instead of hanging.
inline bool AnswersWithoutWaitingOnFifo(const std::string& path, const std::function<int()>& call, int& answer) {
  if (mkfifo(path.c_str(), 0644) != 0) return false;
  std::packaged_task<int()> task(call);
  std::future<int> result = task.get_future();
  std::thread caller(std::move(task));
  const bool answered = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!answered) {
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
  }
  caller.join();
  answer = result.get();
  return answered;
}

// How far the process's peak resident memory rose above what it held before
// `run`, in bytes: the peak (VmHWM) is reset first through
// /proc/self/clear_refs. -1 when it cannot be told.
inline long long PeakMemoryGrowth(const std::function<void()>& run) {
  auto statusKb = [](const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
    }
    return -1LL;
  };
  {
    std::ofstream clear("/proc/self/clear_refs");
    if (!(clear << "5" << std::flush)) return -1;
  }
  const long long before = statusKb("VmRSS:");
  run();
  const long long peak = statusKb("VmHWM:");
  if (before < 0 || peak < 0) return -1;
  return (peak - before) * 1024;
}
