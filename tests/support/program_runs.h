// Running the real programs: to their end with their output collected, or in
// the background for tests that act on them while they run (stop signals, a
// terminal for standard output); and by name from a script.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Whether the programs run through an emulator (a cross build's tests).
bool programs_are_emulated();

// Puts in Folder a Name that runs Program (through the emulator when the
// programs are emulated), for scripts that call it by its name: a symbolic
// link to Program, or to a script kept where programs may run, so that it
// runs even where Folder's file system forbids it (TMPDIR mounted noexec).
void put_on_path(const std::filesystem::path& folder, const std::string& name, const std::string& program);

struct Run_Result {
  std::string out;  // standard output, when collected
  std::string err;  // standard error
  int status = -1;  // exit status, or -signal when killed
};

// Where the program's standard output goes: a pipe read to the end, a pipe
// whose reader is gone before the program starts, or a full device; or a
// pipe left non-blocking (as some job runners leave it) and read slowly, so
// that writes to it are refused for the moment again and again.
enum class Output_To { collected, closed_pipe, full_device, slow_non_blocking_pipe };

// How a program is started, besides its arguments and folder.
struct Run_Options {
  Output_To output_to = Output_To::collected;
  // Standard output goes into this file instead, when one is named: made or
  // emptied, or appended to when Append. Nothing is collected.
  std::filesystem::path output_file{};
  bool append = false;
  // Or to this descriptor of the test's (a terminal's far end), when given.
  int output = -1;
  // Read by the program from a pipe when given; else it reads /dev/null.
  const std::string* standard_input = nullptr;
  // The size in bytes that no file the program writes may pass, when given.
  std::int64_t file_size_limit = -1;
  // The user (and group) the program runs as, when given; only root can.
  int user = -1;
  // Signals the program starts with ignored, as under nohup; every other
  // signal starts with its default action, as from a shell.
  std::vector<int> ignored_signals{};
  // For run(): a program still running after this many seconds is killed
  // (status -9), so that a run that would wait for ever fails its test.
  int timeout_seconds = 0;
};

// A program started in folder Cwd with Arguments (through the emulator when
// the programs are emulated); its standard error, and its standard output
// when collected, are read as it runs.
class Started_Program {
 public:
  static constexpr int forever = -1;

  Started_Program(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& cwd, const Run_Options& options = {});
  // A program still running is killed.
  ~Started_Program();
  Started_Program(const Started_Program&) = delete;
  Started_Program& operator=(const Started_Program&) = delete;

  void send(int signal) const;
  // Stops the program where it is, and lets it go on.
  void pause();
  void resume() const;
  // Waits for the end, killing the program after Seconds (Forever: never);
  // the status as Run_Result gives it: the exit status, or minus the signal
  // that ended it (-9 when it had to be killed).
  int wait(int seconds);
  // Once the program has ended: what it wrote.
  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }

 private:
  void reaped(int status);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::thread input_writer_;
  std::thread output_reader_;
  std::thread error_reader_;
  std::string output_;
  std::string error_;
};

// Runs Program with Arguments in folder Cwd to its end.
Run_Result run(const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& cwd, const Run_Options& options);
Run_Result run(const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& cwd, Output_To output_to = Output_To::collected,
               const std::string* standard_input = nullptr);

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

}  // namespace test_support
