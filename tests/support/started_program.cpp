/*
 * Provides a pseudo-terminal pair and a program started in the background. Its standard input is
 * always /dev/null, and its standard output goes to a named file (truncated), to a given
 * descriptor or to /dev/null. Only standard error is collected, by one reader thread. The child
 * resets signal dispositions and the signal mask, and can take a file size limit, but keeps this
 * process's user. wait() always polls, and joins the error reader once the status is known, so
 * error_ is complete only after wait() or destruction.
 */
#include "started_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "test_support.h"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because a negative poll timeout would wait without limit.
int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return int(std::max<long long>(left, 0));
}

}  // namespace

Terminal::Terminal() {
  near_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // grantpt and unlockpt must both succeed before the far end can be opened by its name.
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
  // Counts every newline read so far, including earlier calls, so Lines is a running total.
  while (std::size_t(std::count(text_.begin(), text_.end(), '\n')) < lines) {
    pollfd ready{near_, POLLIN, 0};
    const int waited = ::poll(&ready, 1, milliseconds_left(deadline));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(near_, buffer, sizeof buffer);
    // Once every far end is closed, the near end reads an error.
    if (got <= 0) return false;
    text_.append(buffer, std::size_t(got));
  }
  return true;
}

void Terminal::read_to_end(int seconds) { read_lines(std::size_t(-1), seconds); }

Started_Program::Started_Program(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& cwd, const Start_Options& options) {
  int error_pipe[2];
  if (::pipe2(error_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int output = -1;
  // A named file wins over a given descriptor, and with neither, output goes to /dev/null.
  if (!options.output_file.empty()) {
    output = ::open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } else if (options.output < 0) {
    output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  // When the file cannot be opened but a descriptor was given, that descriptor is used instead;
  // the exception is thrown only when no descriptor is given.
  if (output < 0 && options.output < 0) throw std::runtime_error("cannot open the program's standard output");
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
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
    ::dup2(input, 0);
    ::dup2(output >= 0 ? output : options.output, 1);
    ::dup2(error_pipe[1], 2);
    // Every catchable signal is set explicitly, because ignored dispositions survive exec; SIGKILL
    // and SIGSTOP cannot be changed.
    for (int number = 1; number < NSIG; ++number) {
      const bool ignored = std::find(options.ignored_signals.begin(), options.ignored_signals.end(), number) !=
                           options.ignored_signals.end();
      if (number != SIGKILL && number != SIGSTOP) ::signal(number, ignored ? SIG_IGN : SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.file_size_limit >= 0) {
      const rlimit limit{rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
      // 123 marks a failed setrlimit, as distinct from 126 for chdir and 127 for exec.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(123);
    }
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(error_pipe[1]);
  // Only the descriptor opened here is closed; a given options.output stays open for its owner.
  if (output >= 0) ::close(output);
  ::close(input);
  // Reads until end of file, retrying EINTR; end of file comes once every copy of the write end is
  // closed, normally when the program exits.
  error_reader_ = std::thread([this, fd = error_pipe[0]] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      error_.append(buffer, std::size_t(got));
    }
    ::close(fd);
  });
}

Started_Program::~Started_Program() {
  // wait(0) kills a program still running at once and reaps it, so the reader thread is joined
  // before the object goes.
  if (!reaped_) wait(0);
}

void Started_Program::send(int signal) const {
  if (!reaped_) ::kill(pid_, signal);
}

int Started_Program::wait(int seconds) {
  if (reaped_) return status_;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    // Always WNOHANG, polled every 2 ms: wait(3) on a program still running 3 seconds after the
    // call kills it with SIGKILL and returns -9.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  reaped_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  // Joined after reaping, so error_ holds all of standard error when the status is returned.
  error_reader_.join();
  return status_;
}

}  // namespace test_support
