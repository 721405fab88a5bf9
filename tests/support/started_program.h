// A real program started in the background, for tests that act on it while
// it runs: stop signals, a terminal for its standard output, an output file
// under a size limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// The two ends of a pseudo-terminal, raw (line ends pass as they are): the
// program writes to Far as to a terminal, the test reads Near.
class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  int far_end() const { return far_; }
  // Closes the program's end in the test's process, once the program has it.
  void close_far_end();
  // Reads until Text holds Lines whole lines, or the program's end is closed
  // everywhere, or Seconds have passed; what was read is in text().
  bool read_lines(std::size_t lines, int seconds);
  // Reads until every program's end is closed.
  void read_to_end(int seconds);
  const std::string& text() const { return text_; }

 private:
  int near_ = -1;
  int far_ = -1;
  std::string text_;
};

struct Start_Options {
  // Standard output goes to this file (made or emptied) when one is named,
  // else to descriptor Output (a terminal's far end) when given, else to
  // /dev/null.
  std::filesystem::path output_file{};
  int output = -1;
  // The size in bytes that no file the program writes may pass, when given.
  std::int64_t file_size_limit = -1;
  // Signals the program starts with ignored, as under nohup.
  std::vector<int> ignored_signals{};
};

class Started_Program {
 public:
  // Starts Program (through the emulator when the programs are emulated) in
  // folder Cwd; its standard input is /dev/null, its standard error collected.
  Started_Program(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& cwd, const Start_Options& options = {});
  // A program still running is killed.
  ~Started_Program();
  Started_Program(const Started_Program&) = delete;
  Started_Program& operator=(const Started_Program&) = delete;

  void send(int signal) const;
  // Waits for the end, killing the program after Seconds; the status as
  // Run_Result gives it: the exit status, or minus the signal that ended it
  // (-9 when it had to be killed).
  int wait(int seconds);
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::thread error_reader_;
  std::string error_;
};

}  // namespace test_support
