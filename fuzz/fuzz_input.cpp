/*
 * Lets the readers open each fuzz input by name: one in-memory file per process is rewritten for
 * every input, and its /proc/self/fd path is returned.
 */
#include "fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzz_input {

namespace {

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

const std::string& as_file(const std::uint8_t* data, std::size_t size) {
  static const int fd = [] {
    const int made = ::memfd_create("zarn-fuzz-input", MFD_CLOEXEC);
    if (made < 0) fail("memfd_create");
    return made;
  }();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Truncating first drops any bytes that a longer earlier input left past Size.
  if (::ftruncate(fd, 0) != 0) fail("ftruncate");
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::pwrite(fd, data + done, size - done, off_t(done));
    // An interrupted write is retried; one that writes nothing would never finish, so it aborts.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) fail("pwrite");
    done += std::size_t(written);
  }
  return path;
}

}  // namespace fuzz_input
