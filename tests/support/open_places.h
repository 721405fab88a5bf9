// Places that every user may reach, and runs whose standard output is a
// file: for the tests where a program runs as another user, or writes where
// other users may. Nothing here depends on TMPDIR, the umask or the folder
// the clone sits in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace test_support {

// The second user of the tests that need one (only root can act as them).
inline constexpr int nobody = 65534;
// "root", "nobody", or "another user", as the goldens name them.
inline const char* user_name(int user) { return user == 0 ? "root" : user == nobody ? "nobody" : "another user"; }

// A fresh folder in /tmp that every user may enter, removed with everything
// in it at the end of the scope. Whatever is put here gets its mode set
// explicitly, never left to the umask.
class Open_Place {
 public:
  Open_Place();
  ~Open_Place();
  Open_Place(const Open_Place&) = delete;
  Open_Place& operator=(const Open_Place&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // A copy of Program here that every user may run; empty, with the reason
  // in Why, when /tmp does not let programs run.
  std::string program(const std::string& program, std::string& why) const;
  // A folder here with exactly Mode (special bits included), owned by Owner
  // when given.
  std::filesystem::path folder(const std::string& name, std::filesystem::perms mode, int owner = -1) const;
  // A file with Contents, or a copy of From, that every user may read.
  static void write(const std::filesystem::path& path, const std::string& contents);
  static void copy(const std::filesystem::path& from, const std::filesystem::path& to);

 private:
  std::filesystem::path path_;
};

// Runs Program with Arguments in folder Cwd, as User when given, its
// standard output going into the file Output: written from its start, or
// appended to when Append. Out is left empty; Err is what it wrote to
// standard error.
Run_Result run_into_file(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& cwd, const std::filesystem::path& output, bool append,
                         int user = -1);

}  // namespace test_support
