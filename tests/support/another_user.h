// A second user (nobody) for the tests where a program runs as another user
// or meets what another user left: a folder that user can reach, with
// copies of the programs it can run, whatever folder the clone sits in, the
// umask, and TMPDIR's mount flags. Only root can act as another user.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program_runs.h"

namespace test_support {

inline constexpr int nobody = 65534;  // as user and as group
// "root", "nobody", or "another user", as the goldens name them.
inline const char* user_name(int user) { return user == 0 ? "root" : user == nobody ? "nobody" : "another user"; }

// The programs are copied, mode 0755, into a fresh folder of mode 0755 that
// nobody can reach and run programs from: the first of temp_parents() where
// a probe run as that user can. When this process cannot act as another
// user, or no folder serves, unavailable() says why (for GTEST_SKIP) and no
// other member serves.
class Another_User {
 public:
  // Programs: the paths of the programs that the test runs (ZARN_BINARY...).
  explicit Another_User(const std::vector<std::string>& programs);
  ~Another_User();
  Another_User(const Another_User&) = delete;
  Another_User& operator=(const Another_User&) = delete;

  // Why programs cannot run here as the other user; empty when they can.
  const std::string& unavailable() const { return unavailable_; }
  // A folder (0755) that the other user can reach, for the test's folders
  // and files; removed with everything in it at the end of the scope.
  const std::filesystem::path& folder() const { return folder_; }
  // The copy of Program (given by its path at construction) that the other
  // user can run.
  std::string program(const std::string& original) const;
  // Runs the copy of Program as User: nobody, or root (this process).
  Run_Result run_as(int user, const std::string& program, const std::vector<std::string>& arguments,
                    const std::filesystem::path& cwd) const;

  // Adds read permission for every user to Path and all it holds, and search
  // permission to its folders, whatever the umask left them (nothing is
  // taken away: a shared folder keeps its write and sticky bits).
  static void let_read(const std::filesystem::path& path);

 private:
  std::string settle_in(const std::filesystem::path& parent, const std::vector<std::string>& programs);

  std::string unavailable_;
  std::filesystem::path folder_;
  std::vector<std::pair<std::string, std::string>> copies_;  // original, copy
};

// A symbolic link that one user plants at an output name in a folder that
// another user may write into, and the user who then runs the program there.
struct Planted_Link {
  const char* folder;  // whose folder, as the goldens say: "everybody's"...
  std::filesystem::perms mode;  // the folder's
  int folder_owner;
  int runner;
  int planter;
  // The case as the goldens tell it: "== in everybody's folder, run by
  // root, <Output> a link of nobody's".
  std::string told(const std::string& output) const;
};

// A folder at Path with exactly Mode (special bits included, whatever the
// umask), owned by Owner (as user and group) when given.
void make_folder(const std::filesystem::path& path, std::filesystem::perms mode, int owner = -1);

// "kept\n" in a file Precious of Owner's that every user may read, and a
// symbolic link to it at Link owned by Link_Owner: what a user other than
// the one running the program may plant at an output name.
void plant_link(const std::filesystem::path& precious, int owner, const std::filesystem::path& link,
                int link_owner);

}  // namespace test_support
