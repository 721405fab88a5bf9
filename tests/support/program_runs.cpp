/*
 * Starts the programs under test in a forked child whose standard input, output and error come
 * from Run_Options, and resets signal dispositions, the signal mask, a file size limit and the
 * user before exec. Background threads drain standard error and collected output, and feed
 * standard input, while the program runs, so neither side blocks on a full pipe. reaped() joins
 * those threads after waitpid has returned the status, so output() and error() are complete only
 * after wait() or pause() has seen the end. run() is a start followed by a wait, and Terminal
 * provides a raw pseudo-terminal whose far end can be passed as Run_Options::output.
 */
#include "program_runs.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "test_support.h"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero so that poll gets 0 (return at once) instead of a negative timeout, which would
// wait without limit.
int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return int(std::max<long long>(left, 0));
}

// A folder of this process's on a file system where programs may run.
const Temp_Dir& folder_for_programs() {
  // Built once, on first use, from the first parent that why_no_program_runs_in accepts; when none
  // qualifies, the exception lists each parent with its reason, and because the static was never
  // initialised the next call tries again.
  static const Temp_Dir folder([] {
    std::string tried;
    for (const std::filesystem::path& parent : temp_parents()) {
      const std::string why_not = why_no_program_runs_in(parent);
      if (why_not.empty()) return parent;
      tried.append(tried.empty() ? " " : "; ").append(parent.string()).append(": ").append(why_not);
    }
    throw std::runtime_error("no folder where programs may run:" + tried);
  }());
  return folder;
}

// FD, a descriptor of the test's, moved (Owned) or copied above the three
// standard ones, so that putting the program's standard streams in place
// overwrites none of the others (a test run with standard input closed gets
// descriptor 0 for the first it opens). Closed on exec.
int above_standard(int fd, bool owned = true) {
  if (fd < 0) throw std::runtime_error("cannot open a stream for the program");
  // An owned descriptor already above 2 is kept as is; a borrowed one is always duplicated, so the
  // caller's descriptor stays the caller's.
  if (fd > 2 && owned) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  // The original is closed even when duplicating failed, so an owned descriptor is not left open.
  if (owned) ::close(fd);
  if (moved < 0) throw std::runtime_error("fcntl failed");
  return moved;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Each end is lifted on its own, because pipe2 may hand out 0 or 1 when the test runs with its
  // standard streams closed.
  return {above_standard(ends[0]), above_standard(ends[1])};
}

// Reads FD to its end and closes it; Slowly, a little at a time with pauses
// between.
std::string drain(int fd, bool slowly) {
  std::string text;
  char buffer[4096];
  for (;;) {
    // Slowly reads at most 1024 bytes at a time and then sleeps 200 microseconds, so a fast writer
    // to a non-blocking pipe keeps finding it full.
    const ssize_t got = ::read(fd, buffer, slowly ? 1024 : sizeof buffer);
    // EINTR is retried; end of file or any other error ends the read.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, std::size_t(got));
    if (slowly) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::close(fd);
  return text;
}

// The descriptor the program's standard output goes to, and the end the
// test reads when it is collected.
std::pair<int, int> standard_output_for(const Run_Options& options) {
  // A named file comes first, then a borrowed descriptor, then Output_To. Only the collected and
  // slow cases return a read end, and -1 means no output reader thread is started.
  if (!options.output_file.empty()) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (options.append ? O_APPEND : O_TRUNC);
    // A failed open passes -1 to above_standard, which throws.
    return {above_standard(::open(options.output_file.c_str(), flags, 0644)), -1};
  }
  if (options.output >= 0) return {above_standard(options.output, false), -1};
  switch (options.output_to) {
    case Output_To::full_device:
      return {above_standard(::open("/dev/full", O_WRONLY | O_CLOEXEC)), -1};
    case Output_To::closed_pipe: {
      const Pipe gone = make_pipe();
      ::close(gone.read);
      return {gone.write, -1};
    }
    case Output_To::slow_non_blocking_pipe: {
      // Only the program's end: the test reads its own end as usual.
      const Pipe slow = make_pipe();
      // O_NONBLOCK belongs to the open file description, so the program's descriptor 1, made by
      // dup2, shares it.
      if (::fcntl(slow.write, F_SETFL, ::fcntl(slow.write, F_GETFL) | O_NONBLOCK) != 0) {
        throw std::runtime_error("fcntl failed");
      }
      return {slow.write, slow.read};
    }
    case Output_To::collected:
      break;
  }
  const Pipe collected = make_pipe();
  return {collected.write, collected.read};
}

}  // namespace

// An empty ZARN_TEST_EMULATOR means the programs run natively.
bool programs_are_emulated() { return std::string_view(ZARN_TEST_EMULATOR).size() > 0; }

void put_on_path(const std::filesystem::path& folder, const std::string& name, const std::string& program) {
  std::filesystem::path target = program;
  if (programs_are_emulated()) {
    // The counter is shared by every call, so the third call overall with Name x writes x-3, and
    // no two scripts collide in the shared folder.
    static int scripts = 0;
    target = folder_for_programs() / (name + "-" + std::to_string(++scripts));
    // The wrapper execs the emulator with the quoted program and passes on every argument through
    // "$@".
    write_file(target,
               std::string("#!/bin/sh\nexec ") + ZARN_TEST_EMULATOR + " " + shell_quoted(program) + " \"$@\"\n");
    std::filesystem::permissions(target, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  }
  // create_symlink throws when Folder already holds Name.
  std::filesystem::create_symlink(target, folder / name);
}

Started_Program::Started_Program(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& cwd, const Run_Options& options) {
  // Every descriptor made here is above 2 and close-on-exec, so the dup2 calls in the child cannot
  // overwrite one before it is used, and only 0 to 2 survive exec.
  const Pipe error = make_pipe();
  const auto [output, output_read] = standard_output_for(options);
  // Standard input defaults to /dev/null; when there is text to feed, that descriptor is closed
  // and replaced by a pipe whose write end stays with the parent.
  Pipe input{above_standard(::open("/dev/null", O_RDONLY | O_CLOEXEC)), -1};
  if (options.standard_input) {
    ::close(input.read);
    input = make_pipe();
  }
  // Built before the fork: the child only makes system calls until it execs.
  // Cross-built programs start through the emulator that runs the tests.
  static char emulator[] = ZARN_TEST_EMULATOR;
  std::vector<char*> argv;
  if (programs_are_emulated()) argv.push_back(emulator);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(input.read, 0);
    ::dup2(output, 1);
    ::dup2(error.write, 2);
    // Ignored dispositions inherited from the test runner would survive exec, so every signal is
    // set explicitly; SIGKILL and SIGSTOP cannot be changed and are skipped.
    for (int number = 1; number < NSIG; ++number) {
      const bool ignored = std::find(options.ignored_signals.begin(), options.ignored_signals.end(), number) !=
                           options.ignored_signals.end();
      if (number != SIGKILL && number != SIGSTOP) ::signal(number, ignored ? SIG_IGN : SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // A limit of 0 is applied too, and writing past the limit raises SIGXFSZ at its default
    // action; 123 marks a failed setrlimit.
    if (options.file_size_limit >= 0) {
      const rlimit limit{rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(123);
    }
    if (options.user >= 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(options.user)) != 0 || ::setuid(uid_t(options.user)) != 0)) {
      ::_exit(124);
    }
    // chdir comes after the user change, so Cwd must be searchable by that user; 126 marks a
    // failed chdir and 127 a failed exec.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(input.read);
  ::close(output);
  ::close(error.write);
  // The parent has already closed the child's ends, so this reader sees end of file once every
  // holder of the write end is gone. The thread writes through this, so the object must stay in
  // place until reaped() joins it.
  error_reader_ = std::thread([this, fd = error.read] { error_ = drain(fd, false); });
  if (output_read >= 0) {
    const bool slowly = options.output_to == Output_To::slow_non_blocking_pipe;
    output_reader_ = std::thread([this, fd = output_read, slowly] { output_ = drain(fd, slowly); });
  }
  if (options.standard_input) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early ends no test
    // Only the pointer is captured, so the caller's string must live until the program is reaped.
    input_writer_ = std::thread([text = options.standard_input, fd = input.write] {
      const char* data = text->data();
      std::size_t left = text->size();
      while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes or an error such as EPIPE stops the feeding; closing fd then gives
        // the program end of file.
        if (written <= 0) break;  // the program has stopped reading
        data += written;
        left -= std::size_t(written);
      }
      ::close(fd);
    });
  }
}

Started_Program::~Started_Program() {
  // wait(0) sets its deadline to now, so a program still running is killed with SIGKILL at once
  // and reaped, which also joins the threads.
  if (!reaped_) wait(0);
}

void Started_Program::send(int signal) const {
  // Once the program is reaped its pid may belong to another process, so nothing is sent.
  if (!reaped_) ::kill(pid_, signal);
}

void Started_Program::pause() {
  send(SIGSTOP);
  int status = 0;
  // WUNTRACED makes waitpid return on the stop as well as on an end.
  while (::waitpid(pid_, &status, WUNTRACED) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // If the program exited or was killed instead, its status is recorded and the threads joined, so
  // later calls treat it as ended.
  if (!WIFSTOPPED(status)) reaped(status);  // it ended before the stop
}

void Started_Program::resume() const { send(SIGCONT); }

int Started_Program::wait(int seconds) {
  if (reaped_) return status_;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    // Forever blocks in waitpid; any other value polls every 2 ms, so wait(5) returns -9 when the
    // program is still running 5 seconds after the call.
    const pid_t done = ::waitpid(pid_, &status, seconds == forever ? 0 : WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (seconds != forever && Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    if (seconds != forever) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  reaped(status);
  return status_;
}

void Started_Program::reaped(int status) {
  reaped_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  // Each thread is joined only after the program has ended, so output_ and error_ hold everything
  // once wait() returns.
  for (std::thread* thread : {&input_writer_, &output_reader_, &error_reader_}) {
    if (thread->joinable()) thread->join();
  }
}

Run_Result run(const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& cwd, const Run_Options& options) {
  Started_Program started(program, arguments, cwd, options);
  // A timeout of 0 or less waits for ever.
  const int status = started.wait(options.timeout_seconds > 0 ? options.timeout_seconds : Started_Program::forever);
  return {started.output(), started.error(), status};
}

Run_Result run(const std::string& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& cwd, Output_To output_to, const std::string* standard_input) {
  return run(program, arguments, cwd, Run_Options{.output_to = output_to, .standard_input = standard_input});
}

Terminal::Terminal() {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  near_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (near_ < 0 || ::grantpt(near_) != 0 || ::unlockpt(near_) != 0) throw std::runtime_error("no pseudo-terminal");
  const char* name = ::ptsname(near_);
  if (!name) throw std::runtime_error("no pseudo-terminal name");
  far_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (far_ < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  termios mode{};
  if (::tcgetattr(far_, &mode) != 0) throw std::runtime_error("tcgetattr failed");
  ::cfmakeraw(&mode);
  if (::tcsetattr(far_, TCSANOW, &mode) != 0) throw std::runtime_error("tcsetattr failed");
}

Terminal::~Terminal() {
  close_far_end();
  if (near_ >= 0) ::close(near_);
}

void Terminal::close_far_end() {
  if (far_ >= 0) ::close(far_);
  far_ = -1;
}

bool Terminal::read_lines(std::size_t lines, int seconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  // Counts every newline in text_, including those read by earlier calls, since text_ is never
  // cleared.
  while (std::size_t(std::count(text_.begin(), text_.end(), '\n')) < lines) {
    pollfd ready{near_, POLLIN, 0};
    const int waited = ::poll(&ready, 1, milliseconds_left(deadline));
    if (waited < 0 && errno == EINTR) continue;
    // A timeout or a failing poll returns false, and what was read so far stays in text_.
    if (waited <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(near_, buffer, sizeof buffer);
    // Once every far end is closed, the near end reads an error.
    if (got <= 0) return false;
    text_.append(buffer, std::size_t(got));
  }
  return true;
}

// size_t(-1) is more lines than can ever arrive, so only the closed end or the deadline stops the
// reading; the false result is dropped.
void Terminal::read_to_end(int seconds) { read_lines(std::size_t(-1), seconds); }

}  // namespace test_support
