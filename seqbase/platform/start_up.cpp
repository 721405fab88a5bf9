#include "platform/start_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/command_line.h"
#include "platform/stop_signals.h"
#include "platform/text_io.h"

namespace platform {

namespace {

// Enough to raise the failure and write the report.
constexpr std::size_t reserve_size = std::size_t(64) << 10;

void* reserve = nullptr;

// Descriptor 1 was closed when the program started: what stands in its place
// takes standard output's text to nowhere, as the user asked, and a failed
// write there is no failure.
bool standard_output_stand_in = false;
// A report, or the text written directly, went to standard error.
bool reported_on_error = false;

// The error that standard output met, unless it is only a stand-in.
int standard_output_failure(const Output_File& out) {
  return standard_output_stand_in ? 0 : out.failure();
}

void give_back_reserve() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

bool is_open(int fd) noexcept { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

void open_standard_descriptors() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (is_open(fd)) continue;
    if (fd == 1) standard_output_stand_in = true;
    // The lowest free descriptor is FD itself, those below it being open.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Without /dev/null, a folder holds the place: writes to it fail, which
    // standard output takes as a reader gone.
    if (opened < 0) opened = ::open("/", O_RDONLY | O_DIRECTORY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool keep_memory_reserve() noexcept {
  if (reserve) return true;
  reserve = std::malloc(reserve_size);
  if (!reserve) return false;
  std::set_new_handler(give_back_reserve);
  return true;
}

bool start_up(int argc, const char* const* argv) noexcept {
  open_standard_descriptors();
  set_command_line(argc, argv);
  ignore_failed_write_signals();
  catch_stop_signals();
  return keep_memory_reserve();
}

void put_report(std::string_view text) noexcept {
  try {
    Output_File& out = standard_output();
    out.put(text);
    out.flush();
    if (standard_output_failure(out) == 0) return;
  } catch (...) {
    // No memory left to put it: as before, there is nobody left to tell.
    return;
  }
  write_all(2, text.data(), text.size());
  reported_on_error = true;
}

int finish_standard_output() noexcept {
  Output_File& out = standard_output();
  try {
    out.flush();
  } catch (...) {
  }
  // A reader that went away (a pipe or a connection closed) wanted no more.
  const int failure = standard_output_failure(out);
  if (failure == 0 || failure == EPIPE || failure == ECONNRESET) return reported_on_error ? 1 : 0;
  try {
    std::string program = command_name();
    program.erase(0, program.rfind('/') + 1);
    const std::string line =
        (program.empty() ? "" : program + ": ") + "standard output: " + std::strerror(failure) + "\n";
    write_all(2, line.data(), line.size());
  } catch (...) {
  }
  return 1;
}

void write_standard_output_directly(std::string_view text) noexcept {
  if (!reported_on_error && (write_all(1, text.data(), text.size()) || standard_output_stand_in)) return;
  write_all(2, text.data(), text.size());
  reported_on_error = true;
}

}  // namespace platform
