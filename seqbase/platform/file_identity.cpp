/*
 * Names files by device and inode, so that two paths can be compared by the file they reach rather
 * than by their text.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace platform {

std::optional<File_Identity> file_identity(std::string_view name) {
  const std::string path(name);
  struct stat status;
  int result;
  do {
    // stat follows symbolic links, so the identity is that of the file a link leads to; a missing
    // file or a broken link gives none.
    result = ::stat(path.c_str(), &status);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::nullopt;
  return File_Identity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

bool is_symbolic_link(std::string_view name) {
  const std::string path(name);
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::optional<File_Identity> standard_output_file() {
  struct stat status;
  // Only a regular file on descriptor 1 has an identity; a terminal or a pipe gives none.
  if (::fstat(1, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return File_Identity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

bool same_file(std::string_view a, std::string_view b) {
  const std::optional<File_Identity> first = file_identity(a);
  if (!first) return false;
  const std::optional<File_Identity> second = file_identity(b);
  // A name that does not resolve matches nothing.
  return second && *first == *second;
}

}  // namespace platform
