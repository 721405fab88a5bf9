/*
 * Makes a private folder under /tmp and forces its mode to 0755 so that other users can enter it.
 * Programs, folders and files placed there get their modes set explicitly rather than left to the
 * umask. run_into_file forks a program whose standard output is an opened file and whose standard
 * error is read back through a pipe, optionally switching to another user first. The Open_Place
 * must outlive the runs that use it, since its destructor removes everything beneath it.
 */
#include "open_places.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test_support {

Open_Place::Open_Place() {
  // mkdtemp rewrites the six X's in place and creates the folder with mode 0700, so the change to
  // 0755 below is what lets other users in.
  std::string pattern = "/tmp/zarn-open-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in /tmp");
  path_ = pattern;
  fs::permissions(path_, fs::perms(0755), fs::perm_options::replace);
}

Open_Place::~Open_Place() {
  // Errors are swallowed because a destructor must not throw; anything that fails to be removed
  // stays behind.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string Open_Place::program(const std::string& program, std::string& why) const {
  struct statvfs mount {};
  // A failing statvfs is not taken as noexec: the copy is attempted anyway, and only ST_NOEXEC on
  // the mount is reported through Why.
  if (::statvfs(path_.c_str(), &mount) == 0 && (mount.f_flag & ST_NOEXEC) != 0) {
    why = "/tmp is mounted noexec: no copy of the program there can run as another user";
    return {};
  }
  const fs::path copy = path_ / fs::path(program).filename();
  // copy_file with default options throws when the destination exists, so two programs with the
  // same file name cannot both be copied here.
  fs::copy_file(program, copy);
  fs::permissions(copy, fs::perms(0755), fs::perm_options::replace);
  return copy.string();
}

fs::path Open_Place::folder(const std::string& name, fs::perms mode, int owner) const {
  const fs::path folder = path_ / name;
  fs::create_directory(folder);
  // Owner -1 leaves the folder owned by this process; otherwise the same number is used as user
  // and as group.
  if (owner >= 0 && ::chown(folder.c_str(), uid_t(owner), gid_t(owner)) != 0) {
    throw std::runtime_error("cannot give " + folder.string() + " away");
  }
  // After the change of owner, which clears the set-group-ID bit.
  fs::permissions(folder, mode, fs::perm_options::replace);
  return folder;
}

void Open_Place::write(const fs::path& path, const std::string& contents) {
  write_file(path, contents);
  fs::permissions(path, fs::perms(0644), fs::perm_options::replace);
}

void Open_Place::copy(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to);
  fs::permissions(to, fs::perms(0644), fs::perm_options::replace);
}

Run_Result run_into_file(const std::string& program, const std::vector<std::string>& arguments,
                         const fs::path& cwd, const fs::path& output, bool append, int user) {
  // Left open across the fork; O_CLOEXEC closes it in the child at exec, after dup2 has made
  // descriptor 1 a copy without that flag.
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (out < 0) throw std::runtime_error("cannot open " + output.string());
  int err_pipe[2];
  // These ends lack O_CLOEXEC, so the child closes both after dup2 and the parent closes the write
  // end; otherwise the read loop below would never see end of file.
  if (::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  // Built before the fork: the child only makes system calls until it execs.
  static char emulator[] = ZARN_TEST_EMULATOR;
  std::vector<char*> argv;
  if (programs_are_emulated()) argv.push_back(emulator);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out, 1);
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    // Groups are dropped before setgid, and setgid comes before setuid, since once the user is
    // changed the group can no longer be set; 124 tells a failed switch apart from 126 (chdir) and
    // 127 (exec).
    if (user >= 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(user)) != 0 || ::setuid(uid_t(user)) != 0)) {
      ::_exit(124);
    }
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(err_pipe[1]);
  Run_Result result;
  char buffer[4096];
  // Standard error is read to its end before waitpid, so a program that fills the pipe is never
  // left blocked while the parent waits; any read error, EINTR included, ends the loop.
  for (ssize_t got; (got = ::read(err_pipe[0], buffer, sizeof buffer)) > 0;) {
    result.err.append(buffer, std::size_t(got));
  }
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal end gives its exit code, and a killed program gives the negated signal: SIGKILL gives
  // -9.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return result;
}

}  // namespace test_support
