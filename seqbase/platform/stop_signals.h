// A run stopped by a signal (Ctrl-C, a time limit, a scheduler's kill, a
// hang-up): what its output files keep, and how it still ends by that signal.
#pragma once

#include <atomic>
#include <cstddef>

namespace platform {

// What one output leaves behind when a stop signal ends the run: Size bytes
// at Whole written to descriptor FD (the whole pieces it was given and has
// not written yet); or, for an output that is worth nothing unfinished, the
// regular file at FD emptied (Empty_File) and the file that the run made
// removed (Made). Besides, whatever FD, the Ahead_Count files at Made_Ahead
// are removed: files made before the run began to write them. Changed only
// while a Stop_Held is alive.
struct Stop_Record {
  std::atomic<int> fd{-1};
  std::atomic<const char*> whole{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> empty_file{false};
  std::atomic<const char*> made{nullptr};
  std::atomic<const char* const*> made_ahead{nullptr};
  std::atomic<std::size_t> ahead_count{0};
};

// SIGINT, SIGTERM and SIGHUP, unless the program was started with one
// ignored (nohup, a shell's background job), no longer end the process
// straight away: the watched records are carried out first, then the
// signal's own action ends it, so that whoever started the run sees it was
// stopped. A second stop signal while the first is carried out, or while it
// waits for a Stop_Held, ends the run at once.
void catch_stop_signals() noexcept;

// Records carried out at a stop, at most a few at a time; false when there
// is no room (the output then ends as the signal leaves it).
bool watch_at_stop(Stop_Record& record) noexcept;
void forget_at_stop(Stop_Record& record) noexcept;

// While one is alive the watched records may be half changed: a stop signal
// that comes meanwhile waits until the last one goes.
class Stop_Held {
 public:
  Stop_Held() noexcept;
  ~Stop_Held();
  Stop_Held(const Stop_Held&) = delete;
  Stop_Held& operator=(const Stop_Held&) = delete;
};

}  // namespace platform
