/*
 * Sets up a private folder of program copies that user id nobody can reach and execute, so tests
 * can run those copies under another user. The constructor tries each temp parent in turn, and
 * settle_in creates the folder and checks it from a forked child that has switched to that user.
 * When the process is not root, or no parent works, unavailable_ holds the reasons and program()
 * reports them on lookup. The free functions set the modes and owners of fixtures, such as a file
 * reached through a link owned by someone else.
 */
#include "another_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "test_support.h"

namespace fs = std::filesystem;

namespace test_support {

Another_User::Another_User(const std::vector<std::string>& programs) {
  // Only root can switch user ids and chown, so any other user gets a reason instead of a folder.
  if (::geteuid() != 0) {
    unavailable_ = "only root can run a program as another user";
    return;
  }
  std::string tried;
  for (const fs::path& parent : temp_parents()) {
    const std::string why_not = settle_in(parent, programs);
    if (why_not.empty()) return;
    // Reasons accumulate as "parent: why"; the first follows a space and each later one follows ";
    // ".
    tried.append(tried.empty() ? " " : "; ").append(parent.string()).append(": ").append(why_not);
  }
  unavailable_ = "no folder that user " + std::to_string(nobody) + " can reach and run programs from:" + tried;
}

Another_User::~Another_User() {
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

// Makes the folder and the copies in Parent, with their modes set whatever
// the umask, and probes them as the other user; on failure removes them and
// says why.
std::string Another_User::settle_in(const fs::path& parent, const std::vector<std::string>& programs) {
  const std::string why_not = why_no_program_runs_in(parent);
  if (!why_not.empty()) return why_not;
  std::string pattern = (parent / "zarn-test-XXXXXX").string();
  // mkdtemp fills in the X's in place and creates the folder with mode 0700, hence the explicit
  // permissions set afterwards.
  if (!::mkdtemp(pattern.data())) return std::strerror(errno);
  folder_ = pattern;
  constexpr fs::perms reachable = fs::perms(0755);
  std::string why;
  try {
    const fs::path bin = folder_ / "bin";
    make_folder(bin, reachable);
    fs::permissions(folder_, reachable);
    for (const std::string& original : programs) {
      const fs::path copy = bin / fs::path(original).filename();
      fs::copy_file(original, copy);
      fs::permissions(copy, reachable);
      copies_.emplace_back(original, copy.string());
    }
    // Built before the fork: the child only makes system calls.
    std::vector<const char*> runnable;
    for (const auto& copy : copies_) runnable.push_back(copy.second.c_str());
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      // Supplementary groups and the group are dropped before the user, because after setuid the
      // process can no longer change them. Each exit code marks the step that failed.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(nobody)) != 0 || ::setuid(uid_t(nobody)) != 0) ::_exit(1);
      if (::access(folder_.c_str(), R_OK | X_OK) != 0) ::_exit(2);
      for (const char* copy : runnable) {
        if (::access(copy, X_OK) != 0) ::_exit(3);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A nonzero exit, or death by a signal, counts as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = "user " + std::to_string(nobody) + " can neither reach it nor run programs there";
    }
  } catch (const std::exception& e) {
    why = e.what();
  }
  // Removing everything on failure lets the next parent start clean and leaves the destructor
  // nothing to remove.
  if (!why.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    folder_.clear();
    copies_.clear();
  }
  return why;
}

// The lookup matches the exact original path string, and the error carries unavailable_ when it is
// set.
std::string Another_User::program(const std::string& original) const {
  for (const auto& [from, copy] : copies_) {
    if (from == original) return copy;
  }
  throw std::logic_error("no copy of " + original + " for another user" +
                         (unavailable_.empty() ? "" : ": " + unavailable_));
}

Run_Result Another_User::run_as(int user, const std::string& program, const std::vector<std::string>& arguments,
                                const fs::path& cwd) const {
  return test_support::run(this->program(program), arguments, cwd, {.user = user});
}

void Another_User::let_read(const fs::path& path) {
  const auto open_up = [](const fs::path& p) {
    const fs::file_status status = fs::symlink_status(p);
    // Changing the permissions of a link would change its target instead.
    if (fs::is_symlink(status)) return;  // a link has no permissions of its own
    fs::perms more = fs::perms::group_read | fs::perms::others_read;
    // Directories also get execute, so the other user can enter them.
    if (fs::is_directory(status)) more |= fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(p, more, fs::perm_options::add);
  };
  open_up(path);
  if (!fs::is_directory(fs::symlink_status(path))) return;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) open_up(entry.path());
}

std::string Planted_Link::told(const std::string& output) const {
  return std::string("== in ") + folder + " folder, run by " + user_name(runner) + ", " + output + " a link of " +
         user_name(planter) + "'s";
}

void make_folder(const fs::path& path, fs::perms mode, int owner) {
  fs::create_directory(path);
  // A negative owner keeps the current owner; otherwise the group is set to the same number as the
  // user.
  if (owner >= 0 && ::chown(path.c_str(), uid_t(owner), gid_t(owner)) != 0) {
    throw std::runtime_error("cannot give " + path.string() + " away");
  }
  // After the change of owner, which clears the set-group-ID bit.
  fs::permissions(path, mode, fs::perm_options::replace);
}

void plant_link(const fs::path& precious, int owner, const fs::path& link, int link_owner) {
  // The file is written and made readable before either it or the link changes hands. lchown then
  // changes the link itself, not its target.
  write_file(precious, "kept\n");
  Another_User::let_read(precious);
  fs::create_symlink(precious, link);
  if (::chown(precious.c_str(), uid_t(owner), gid_t(owner)) != 0 ||
      ::lchown(link.c_str(), uid_t(link_owner), gid_t(link_owner)) != 0) {
    throw std::runtime_error("cannot give " + precious.string() + " or the link to it away");
  }
}

}  // namespace test_support
